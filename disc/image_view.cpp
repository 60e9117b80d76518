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

bool IsTitleSetEntry(const image::Entry& entry) { return !entry.is_folder && IsTitleSetFileName(entry.name); }

// The title-set files (VTS_*.IFO) of the listing, in its order.
std::vector<const image::Entry*> TitleSetEntries(const image::Disc& disc) {
  std::vector<const image::Entry*> files;
  for (const image::Entry& entry : disc.entries) {
    if (IsTitleSetEntry(entry)) files.push_back(&entry);
  }
  return files;
}

// The runs of the title-set files, by index in the listing, their file
// entries read now in the order of the disc: a title set then costs reads at
// its .IFO only, and at its .BUP (file entry and bytes) only when the .IFO
// fails.
std::vector<std::optional<image::Extent>> ReadTitleSetRuns(const platform::ByteSource& source,
                                                           const image::Disc& disc) {
  const std::vector<const image::Entry*> files = TitleSetEntries(disc);
  const std::vector<std::optional<image::Extent>> found = image::ReadFileRuns(source, disc, files);
  std::vector<std::optional<image::Extent>> runs(disc.entries.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    runs[static_cast<std::size_t>(files[i] - disc.entries.data())] = found[i];
  return runs;
}

// A file of the image's VIDEO_TS, as a run of the image's bytes: a title-set
// file's as read with the listing, any other file's read now.
std::optional<platform::ByteSource> OpenInImage(const std::string& title_set_folder, const ImageView& image,
                                                const std::string& path) {
  const std::string& folder = title_set_folder;
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  const image::Entry* entry = image::FindEntry(image.disc, std::string_view(path).substr(folder.size()));
  if (entry == nullptr) return std::nullopt;
  if (!IsTitleSetEntry(*entry)) return image::OpenFile(image.file.Bytes(), image.disc, *entry);
  const std::optional<image::Extent>& run =
      image.title_set_runs[static_cast<std::size_t>(entry - image.disc.entries.data())];
  if (!run) return std::nullopt;
  return platform::SubRange(image.file.Bytes(), run->offset, run->length);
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
  ImageView image;  // closes the image on every way out below
  image.file = std::move(*file.value);
  const platform::ByteSource source = image.file.Bytes();
  image.disc = image::ReadDisc(source);
  if (image.disc.status != image::Status::Found) {
    // Unreadable, not merely no image: the user can act on an I/O error, and
    // on a listing larger than the reader reads.
    std::optional<std::string> reason;
    if (image.disc.read_error) {
      reason = platform::SystemErrorText(*image.disc.read_error);
    } else if (image.disc.status == image::Status::TooLarge) {
      static_assert(image::kMaxDirectoryBytes % (1024 * 1024) == 0, "the limit is named in whole MiB");
      reason = "Its root or VIDEO_TS folder takes more than " +
               std::to_string(image::kMaxDirectoryBytes / (1024 * 1024)) + " MiB, the most the tool reads of a folder";
    }
    if (reason) {
      opened.refusal = platform::Error{platform::ErrorKind::InOut, platform::CannotMessage("read file", path, *reason)};
    }
    return opened;
  }
  const image::Entry* first = image::FindEntry(image.disc, "VTS_01_0.IFO");
  if (first == nullptr || first->is_folder) return opened;
  image.title_set_runs = ReadTitleSetRuns(source, image.disc);
  opened.view = DiscView{path + platform::kPathSeparator + "VIDEO_TS" + platform::kPathSeparator, std::move(image)};
  return opened;
}

std::vector<std::string> ImageTitleSetFiles(const ImageView& image) {
  std::vector<std::string> names;
  for (const image::Entry* entry : TitleSetEntries(image.disc)) names.push_back(entry->name);
  return names;
}

// The access holds the view's folder and image by reference: the view must
// outlive it. The image stays open as long as the view, so a file gives
// nothing back.
ifo::FileAccess ImageFileAccess(const std::string& title_set_folder, const ImageView& image) {
  return ifo::FileAccess{
      [&title_set_folder, &image](const std::string& path) { return OpenInImage(title_set_folder, image, path); },
      [](const platform::ByteSource&) {}};
}

std::optional<std::string> ImageDiskTag(const ImageView& image) { return report::StoredLabelTag(image.disc.label); }

}  // namespace disc
