// The folder view: the title-set files are files of the file system, read
// through the IFO reader's plain file access; the label is the drive's, or
// on Linux the mounted disc's (disc/mounted_disc.h).
#include "disc/mounted_disc.h"
#include "disc/scan.h"
#include "disc/view.h"
#include "report/volume.h"

namespace disc {

OpenedView OpenFolderView(const std::string& folder, const std::string& disc_device) {
  OpenedView opened;
  if (!platform::FilePresent(folder + platform::ResolveName(folder, "VTS_01_0.IFO"))) return opened;
  platform::Result<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder, IsTitleSetFileName);
  if (!entries) {
    // Its first title set is there, but which others are cannot be told: an
    // empty report would pass for a disc with nothing on it.
    opened.refusal =
        platform::Error{platform::ErrorKind::FileOpen,
                        platform::CannotMessage("open folder", folder, platform::SystemErrorText(entries.error))};
    return opened;
  }
  FolderView view;
  const unsigned passed_over =
      platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeVolumeLabel;
  for (platform::FolderEntry& entry : *entries.value) {
    if (entry.kind != platform::EntryKind::File || (entry.attributes & passed_over) != 0) continue;
    view.title_set_files.push_back(std::move(entry.name));
  }
  // A drive's seek costs about 100 ms, and the file entries of a disc lie
  // together near its start, far from most .IFO files. The system reads a
  // file's entry when the file is first looked up, so every title-set file is
  // looked up here, in the order the scan reads them, before the scan reads
  // any: the drive reads the entries in one pass, then goes forward from one
  // .IFO to the next, instead of going back to the entries for each title
  // set. A listing without kinds (Linux's UDF and ISO 9660 drivers) has
  // looked them up already; then these cost the system's cache only.
  for (const std::string& name : view.title_set_files) platform::KindOfEntry(folder + name);
  // A folder on a mounted disc (Linux) takes the disc's label as the
  // system names its device; the disc's own folder came here only where the
  // device could not be read as the disc (app/run.cpp, FindDiscView).
  if (!disc_device.empty()) view.disc_label = SystemLabelOf(disc_device);
  opened.view = DiscView{folder, std::move(view)};
  return opened;
}

bool FolderOnDriveLetter(const std::string& title_set_folder) {
  return title_set_folder.size() >= 2 && title_set_folder[1] == ':';
}

std::string VolumeTag(unsigned char drive_letter) {
  // An empty drive or a letter that names none gives the empty label; the
  // platform layer keeps the system quiet about empty drives.
  const platform::Result<std::string> label = platform::VolumeLabel(drive_letter);
  return report::BracketedLabel(drive_letter, label ? *label : std::string());
}

std::optional<std::string> FolderDiskTag(const std::string& title_set_folder, const FolderView& folder) {
  if (FolderOnDriveLetter(title_set_folder)) return VolumeTag(static_cast<unsigned char>(title_set_folder[0]));
  if (folder.disc_label) return report::StoredLabelTag(*folder.disc_label);
  return std::nullopt;
}

}  // namespace disc
