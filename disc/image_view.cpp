// The image view: the image is opened once and its descriptors are read
// once; a title-set file is then its VIDEO_TS entry, found by name in the
// sorted listing, read as a run of the open image's bytes.
#include <algorithm>

#include "disc/scan.h"
#include "disc/view.h"
#include "report/volume.h"

namespace disc {

std::optional<DiscView> OpenImageView(const std::string& path) {
  const auto file = image::OpenImageFile(path);
  if (!file) return std::nullopt;
  DiscView view;  // closes the image on every way out below
  view.kind = ViewKind::Image;
  view.file = *file;
  view.disc = image::ReadDisc(image::FileSource(*view.file));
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

// A file of the view is a run of the image: `id` is where it starts.
std::optional<ifo::File> OpenInImage(void* context, const std::string& path) {
  const DiscView& view = *static_cast<const DiscView*>(context);
  const std::string_view wanted(path);
  const std::string& folder = view.title_set_folder;
  if (wanted.size() <= folder.size() || wanted.compare(0, folder.size(), folder) != 0) return std::nullopt;
  const image::Entry* entry = image::FindEntry(view.disc, wanted.substr(folder.size()));
  if (entry == nullptr) return std::nullopt;
  const auto run = image::OpenFile(image::FileSource(*view.file), view.disc, *entry);
  if (!run) return std::nullopt;
  return ifo::File{run->offset, run->size};
}

std::optional<std::size_t> ReadInImage(void* context, const ifo::File& file, std::uint64_t offset,
                                       std::span<std::uint8_t> buffer) {
  const DiscView& view = *static_cast<const DiscView*>(context);
  if (offset >= file.size) return 0;
  const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), file.size - offset));
  const auto got = platform::ReadAt(view.file->handle, file.id + offset, buffer.data(), part);
  if (!got) return std::nullopt;
  return *got;
}

// The image stays open as long as the view.
void CloseInImage(void*, const ifo::File&) {}

}  // namespace

ifo::FileAccess ImageFileAccess(const DiscView& view) {
  return ifo::FileAccess{OpenInImage, ReadInImage, CloseInImage, const_cast<DiscView*>(&view)};
}

std::optional<std::string> ImageDiskTag(const DiscView& view) { return report::StoredLabelTag(view.disc.label); }

}  // namespace disc
