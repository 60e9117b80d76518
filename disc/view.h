// A disc view: where the run reads the disc from, chosen once by the
// title-set search and asked by every later step. Either a folder of the
// file system (the title-set files are its files), or a disc image: a
// regular file, or on POSIX a block device (/dev/sr0), opened once, its
// volume descriptors checked once and its VIDEO_TS listing kept sorted by
// name. The scan lists the title-set files from the view, the IFO reader
// opens them through it (ViewFileAccess), and the DISK_NAME line takes its
// label from it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ifo/files.h"
#include "image/image.h"
#include "platform/platform.h"

namespace disc {

// What a folder of the file system needs.
struct FolderView {
  // Its title-set files, listed once when the view opened.
  std::vector<std::string> title_set_files;
  // On a mounted disc: the disc's label, as the system names its device
  // (Linux's links by label); nothing where none is known.
  std::optional<std::string> disc_label;
};

// What a disc image needs.
struct ImageView {
  image::ImageFile file;  // open; closed when the view goes
  image::Disc disc;       // what its descriptors said, its VIDEO_TS listing sorted
  // By index in disc.entries, the runs of the title-set files, read with the
  // listing (ReadFileRuns) so that the scan then reads forward through the
  // disc; nothing for one that does not open. Any other file's run (a
  // .BUP's) is read when the file is opened.
  std::vector<std::optional<image::Extent>> title_set_runs;
};

struct DiscView {
  // Where the title-set files lie, ending in a separator: for a folder its
  // path as the argument spelled it; for an image, the image's path followed
  // by VIDEO_TS, under which its files' paths are resolved by the view.
  std::string title_set_folder;
  std::variant<FolderView, ImageView> kind;
};

// What opening a view found: the view; or none, and then either nothing
// there is a disc, or `refusal` is the error the run ends with: a disc the
// system would not let it read (its kind and message; the run raises it).
struct OpenedView {
  std::optional<DiscView> view;
  std::optional<platform::Error> refusal;

  explicit operator bool() const { return view.has_value(); }
  const DiscView& operator*() const { return *view; }
  const DiscView* operator->() const { return &*view; }
};

// --- the folder view (disc/folder_view.cpp) -------------------------------

// The view of `folder` (ending in a separator) when VTS_01_0.IFO lies in it
// (its letter case as the system finds it), its title-set files listed and
// looked up in the scan's order; nothing otherwise. A refusal when the folder
// cannot be listed. A folder on a mounted disc (Linux), whose device
// `disc_device` names, keeps the disc's label as the system names that
// device (disc/mounted_disc.h); empty for a folder on no disc.
OpenedView OpenFolderView(const std::string& folder, const std::string& disc_device = {});
std::optional<std::string> FolderDiskTag(const std::string& title_set_folder, const FolderView& folder);

// Whether a title-set folder gets a DISK_NAME line: its second character is ":".
bool FolderOnDriveLetter(const std::string& title_set_folder);

// The tag of the volume in the drive; "[]" when its label cannot be read.
std::string VolumeTag(unsigned char drive_letter);

// --- the image view (disc/image_view.cpp) ---------------------------------

// The view of the image at `path` when it holds a VIDEO_TS listing with the
// file VTS_01_0.IFO (ASCII case ignored); nothing for a path that names no
// file or device, a folder, or a file that is no image. A refusal when the
// file or device is there but cannot be opened (no permission, no disc in
// the drive), or a read fails before its VIDEO_TS is found (an I/O error).
// The image stays open as long as the view.
OpenedView OpenImageView(const std::string& path);
std::vector<std::string> ImageTitleSetFiles(const ImageView& image);
ifo::FileAccess ImageFileAccess(const std::string& title_set_folder, const ImageView& image);
std::optional<std::string> ImageDiskTag(const ImageView& image);

// --- asked of either (disc/view.cpp) ---------------------------------------

// The title-set files (VTS_*.IFO) of the view by name. A folder: its files in
// the order of the system's directory search, hidden, system and
// volume-label entries left out. An image: its files in the byte order of
// their names.
std::vector<std::string> TitleSetFiles(const DiscView& view);

// The file access through which the IFO reader reads the view's files: for a
// folder the plain files of the file system; for an image, a path made of
// its title_set_folder and a name opens that file of its VIDEO_TS (case of
// the name ignored) as a run of the open image's bytes, and no other path
// opens. `view` must outlive every use of the access.
ifo::FileAccess ViewFileAccess(const DiscView& view);

// The tag of the DISK_NAME line: an image's stored label in square brackets;
// for a folder on a drive letter, that drive's volume tag; for a folder on a
// mounted disc, the disc's label where the system names one, in square
// brackets; nothing for any other folder.
std::optional<std::string> DiskTag(const DiscView& view);

}  // namespace disc
