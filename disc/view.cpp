// What is asked of a disc view, answered by its kind; and the view's
// lifetime, which is that of its open image.
#include "disc/view.h"

#include <utility>

namespace disc {

DiscView::DiscView(DiscView&& other) noexcept
    : kind(other.kind),
      title_set_folder(std::move(other.title_set_folder)),
      file(std::exchange(other.file, std::nullopt)),
      disc(std::move(other.disc)) {}

DiscView& DiscView::operator=(DiscView&& other) noexcept {
  if (this == &other) return *this;
  if (file) image::CloseImageFile(*file);
  kind = other.kind;
  title_set_folder = std::move(other.title_set_folder);
  file = std::exchange(other.file, std::nullopt);
  disc = std::move(other.disc);
  return *this;
}

DiscView::~DiscView() {
  if (file) image::CloseImageFile(*file);
}

std::vector<std::string> TitleSetFiles(const DiscView& view) {
  return view.kind == ViewKind::Folder ? FolderTitleSetFiles(view) : ImageTitleSetFiles(view);
}

ifo::FileAccess ViewFileAccess(const DiscView& view) {
  return view.kind == ViewKind::Folder ? ifo::PlainFiles() : ImageFileAccess(view);
}

std::optional<std::string> DiskTag(const DiscView& view) {
  return view.kind == ViewKind::Folder ? FolderDiskTag(view) : ImageDiskTag(view);
}

}  // namespace disc
