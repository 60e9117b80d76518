// The folder view: the title-set files are files of the file system, read
// through the IFO reader's plain file access; the label is the drive's.
#include "disc/scan.h"
#include "disc/view.h"
#include "report/volume.h"

namespace disc {

OpenedView OpenFolderView(const std::string& folder) {
  OpenedView opened;
  if (!platform::FilePresent(folder + platform::ResolveName(folder, "VTS_01_0.IFO"))) return opened;
  platform::Result<std::vector<platform::FolderEntry>> entries = platform::ListFolder(folder, IsTitleSetFileName);
  if (!entries) {
    // Its first title set is there, but which others are cannot be told: an
    // empty report would pass for a disc with nothing on it.
    opened.refusal = Refusal{platform::ErrorKind::FileOpen, "Cannot open folder \"" + platform::FullPathOrName(folder) +
                                                                "\". " + platform::SystemErrorText(entries.error)};
    return opened;
  }
  DiscView& view = opened.view.emplace();
  view.kind = ViewKind::Folder;
  view.title_set_folder = folder;
  const unsigned passed_over =
      platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeVolumeLabel;
  view.folder_files.reserve(entries.value->size());
  for (platform::FolderEntry& entry : *entries.value) {
    if (entry.kind != platform::EntryKind::File || (entry.attributes & passed_over) != 0) continue;
    view.folder_files.push_back(std::move(entry.name));
  }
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

std::optional<std::string> FolderDiskTag(const DiscView& view) {
  const std::string& folder = view.title_set_folder;
  if (!FolderOnDriveLetter(folder)) return std::nullopt;
  return VolumeTag(static_cast<unsigned char>(folder[0]));
}

}  // namespace disc
