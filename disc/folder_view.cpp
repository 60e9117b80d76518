// The folder view: the title-set files are files of the file system, read
// through the IFO reader's plain file access; the label is the drive's.
#include "disc/scan.h"
#include "disc/view.h"
#include "report/lines.h"
#include "report/volume.h"

namespace disc {

std::optional<DiscView> OpenFolderView(const std::string& folder) {
  if (!platform::FilePresent(folder + platform::ResolveName(folder, "VTS_01_0.IFO"))) return std::nullopt;
  DiscView view;
  view.kind = ViewKind::Folder;
  view.title_set_folder = folder;
  return view;
}

std::vector<std::string> FolderTitleSetFiles(const DiscView& view) {
  std::vector<std::string> names;
  platform::Result<std::vector<platform::FolderEntry>> entries =
      platform::ListFolder(view.title_set_folder, IsTitleSetFileName);
  if (!entries) return names;
  const unsigned passed_over =
      platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeVolumeLabel;
  names.reserve(entries.value->size());
  for (platform::FolderEntry& entry : *entries.value) {
    if (entry.kind != platform::EntryKind::File || (entry.attributes & passed_over) != 0) continue;
    names.push_back(std::move(entry.name));
  }
  return names;
}

std::optional<std::string> FolderDiskTag(const DiscView& view) {
  const std::string& folder = view.title_set_folder;
  if (!report::FolderOnDriveLetter(folder)) return std::nullopt;
  return report::VolumeTag(static_cast<unsigned char>(folder[0]));
}

}  // namespace disc
