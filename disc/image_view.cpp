// The image view: the image is opened once and its descriptors are read
// once, with the file entries of the title-set files; a title-set file is
// then its VIDEO_TS entry, found by name in the sorted listing, read as the
// run of the open image's bytes kept for it.
#include <string_view>
#include <utility>

#include "disc/scan.h"
#include "disc/view.h"
#include "image/limits.h"
#include "report/volume.h"

namespace disc {

namespace {

// The title-set files (VTS_*.IFO) of the listing, in its order.
std::vector<const image::Entry*> TitleSetEntries(const image::Disc& disc) {
  std::vector<const image::Entry*> files;
  for (const image::Entry& entry : disc.entries) {
    if (!entry.is_folder && IsTitleSetFileName(entry.name)) files.push_back(&entry);
  }
  return files;
}

// The runs of the title-set files, their file entries read now in the order
// of the disc: a title set then costs reads at its .IFO only, and at its .BUP
// (file entry and bytes) only when the .IFO fails.
std::vector<std::pair<bool, std::optional<image::Extent>>> ReadTitleSetRuns(const platform::ByteSource& source,
                                                                            const image::Disc& disc) {
  const std::vector<const image::Entry*> files = TitleSetEntries(disc);
  std::vector<std::pair<bool, std::optional<image::Extent>>> runs(disc.entries.size());
  const std::vector<std::optional<image::Extent>> found = image::ReadFileRuns(source, disc, files);
  for (std::size_t i = 0; i < files.size(); ++i)
    runs[static_cast<std::size_t>(files[i] - disc.entries.data())] = {true, found[i]};
  return runs;
}

}  // namespace

OpenedView OpenImageView(const std::string& path) {
  OpenedView opened;
  auto file = image::OpenImageFile(path);
  if (!file) {
    // A file or device that is there but does not open is refused; a path
    // that names nothing, a folder or a FIFO is simply no disc.
    const platform::Result<platform::EntryKind> kind = platform::KindOfEntry(path);
    if (kind && (*kind == platform::EntryKind::File || *kind == platform::EntryKind::Device)) {
      opened.refusal =
          platform::Error{platform::ErrorKind::FileOpen,
                          platform::CannotMessage("open file", path, platform::SystemErrorText(file.error))};
    }
    return opened;
  }
  DiscView view;  // closes the image on every way out below
  view.kind = ViewKind::Image;
  view.file = std::move(*file.value);
  const platform::ByteSource source = view.file.Bytes();
  view.disc = image::ReadDisc(source);
  if (view.disc.status != image::Status::Found) {
    // Unreadable, not merely no image: the user can act on an I/O error, and
    // on a listing larger than the reader reads.
    std::optional<std::string> reason;
    if (view.disc.read_error) {
      reason = platform::SystemErrorText(*view.disc.read_error);
    } else if (view.disc.status == image::Status::TooLarge) {
      static_assert(image::kMaxDirectoryBytes % (1024 * 1024) == 0, "the limit is named in whole MiB");
      reason = "Its root or VIDEO_TS folder takes more than " +
               std::to_string(image::kMaxDirectoryBytes / (1024 * 1024)) + " MiB, the most the tool reads of a folder";
    }
    if (reason) {
      opened.refusal = platform::Error{platform::ErrorKind::InOut, platform::CannotMessage("read file", path, *reason)};
    }
    return opened;
  }
  const image::Entry* first = image::FindEntry(view.disc, "VTS_01_0.IFO");
  if (first == nullptr || first->is_folder) return opened;
  view.runs = ReadTitleSetRuns(source, view.disc);
  view.title_set_folder = path + platform::kPathSeparator + "VIDEO_TS" + platform::kPathSeparator;
  opened.view = std::move(view);
  return opened;
}

std::vector<std::string> ImageTitleSetFiles(const DiscView& view) {
  std::vector<std::string> names;
  for (const image::Entry* entry : TitleSetEntries(view.disc)) names.push_back(entry->name);
  return names;
}

namespace {

// A file of the view is a run of the image's bytes.
std::optional<platform::ByteSource> OpenInImage(const void* context, const std::string& path) {
  const DiscView& view = *static_cast<const DiscView*>(context);
  const std::string& folder = view.title_set_folder;
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  const image::Entry* entry = image::FindEntry(view.disc, std::string_view(path).substr(folder.size()));
  if (entry == nullptr) return std::nullopt;
  const auto index = static_cast<std::size_t>(entry - view.disc.entries.data());
  if (index >= view.runs.size() || !view.runs[index].first)
    return image::OpenFile(view.file.Bytes(), view.disc, *entry);
  const std::optional<image::Extent>& run = view.runs[index].second;
  if (!run) return std::nullopt;
  return platform::SubRange(view.file.Bytes(), run->offset, run->length);
}

// The image stays open as long as the view.
void CloseInImage(const void*, const platform::ByteSource&) {}

}  // namespace

ifo::FileAccess ImageFileAccess(const DiscView& view) { return ifo::FileAccess{OpenInImage, CloseInImage, &view}; }

std::optional<std::string> ImageDiskTag(const DiscView& view) { return report::StoredLabelTag(view.disc.label); }

}  // namespace disc
