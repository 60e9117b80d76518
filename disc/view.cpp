// What is asked of a disc view, answered by its kind.
#include "disc/view.h"

namespace disc {

std::vector<std::string> TitleSetFiles(const DiscView& view) {
  if (const FolderView* folder = std::get_if<FolderView>(&view.kind)) return folder->title_set_files;
  return ImageTitleSetFiles(std::get<ImageView>(view.kind));
}

ifo::FileAccess ViewFileAccess(const DiscView& view) {
  if (std::holds_alternative<FolderView>(view.kind)) return ifo::PlainFiles();
  return ImageFileAccess(view.title_set_folder, std::get<ImageView>(view.kind));
}

std::optional<std::string> DiskTag(const DiscView& view) {
  if (const FolderView* folder = std::get_if<FolderView>(&view.kind)) {
    return FolderDiskTag(view.title_set_folder, *folder);
  }
  return ImageDiskTag(std::get<ImageView>(view.kind));
}

}  // namespace disc
