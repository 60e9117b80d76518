// The image view: the image is opened once and its descriptors are read
// once; a title-set file is then its VIDEO_TS entry, found by name in the
// sorted listing, read as a run of the open image's bytes.
#include <string_view>
#include <utility>

#include "disc/scan.h"
#include "disc/view.h"
#include "report/volume.h"

namespace disc {

std::optional<DiscView> OpenImageView(const std::string& path) {
  auto file = image::OpenImageFile(path);
  if (!file) return std::nullopt;
  DiscView view;  // closes the image on every way out below
  view.kind = ViewKind::Image;
  view.file = std::move(*file.value);
  view.disc = image::ReadDisc(view.file.Bytes());
  if (view.disc.status != image::Status::Found) return std::nullopt;
  const image::Entry* first = image::FindEntry(view.disc, "VTS_01_0.IFO");
  if (first == nullptr || first->is_folder) return std::nullopt;
  view.title_set_folder.reserve(path.size() + 10);
  view.title_set_folder.append(path)
      .append(1, platform::kPathSeparator)
      .append("VIDEO_TS")
      .append(1, platform::kPathSeparator);
  return view;
}

std::vector<std::string> ImageTitleSetFiles(const DiscView& view) {
  std::vector<std::string> names;
  names.reserve(view.disc.entries.size());
  for (const image::Entry& entry : view.disc.entries) {
    if (!entry.is_folder && IsTitleSetFileName(entry.name)) names.push_back(entry.name);
  }
  return names;
}

namespace {

// A file of the view is a run of the image's bytes.
std::optional<platform::ByteSource> OpenInImage(const void* context, std::string_view path) {
  const DiscView& view = *static_cast<const DiscView*>(context);
  const std::string& folder = view.title_set_folder;
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  const image::Entry* entry = image::FindEntry(view.disc, path.substr(folder.size()));
  if (entry == nullptr) return std::nullopt;
  return image::OpenFile(view.file.Bytes(), view.disc, *entry);
}

// The image stays open as long as the view.
void CloseInImage(const void*, const platform::ByteSource&) {}

}  // namespace

ifo::FileAccess ImageFileAccess(const DiscView& view) { return ifo::FileAccess{OpenInImage, CloseInImage, &view}; }

std::optional<std::string> ImageDiskTag(const DiscView& view) { return report::StoredLabelTag(view.disc.label); }

}  // namespace disc
