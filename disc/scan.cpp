// Finding the main film: the title set whose first program chain plays longest.
#include "disc/scan.h"

#include <cstdlib>

#include "ifo/ifo.h"
#include "image/paths.h"
#include "platform/platform.h"
#include "report/report.h"

bool IsTitleSetFileName(const std::string& name) {
  return name.size() >= 8 && platform::EqualIgnoringAsciiCase(name.substr(0, 4), "VTS_") &&
         platform::EqualIgnoringAsciiCase(name.substr(name.size() - 4), ".IFO");
}

std::vector<std::string> TitleSetFiles(const std::string& title_set_folder) {
  std::vector<std::string> names;
  const platform::Result<std::vector<platform::FolderEntry>> entries = platform::ListFolder(title_set_folder);
  if (!entries) {
    // Not a folder of the file system: perhaps the VIDEO_TS of an image.
    const auto image_files = image::ImageFolderFiles(title_set_folder);
    if (!image_files) return names;
    for (const std::string& name : *image_files) {
      if (IsTitleSetFileName(name)) names.push_back(name);
    }
    return names;
  }
  const unsigned passed_over =
      platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeVolumeLabel;
  for (const platform::FolderEntry& entry : *entries.value) {
    if (entry.kind != platform::EntryKind::File || (entry.attributes & passed_over) != 0) continue;
    if (IsTitleSetFileName(entry.name)) names.push_back(entry.name);
  }
  return names;
}

std::int32_t OpenFlagsFromSetting(std::int32_t mode) {
  switch (mode) {
    case 0: return IFO_USE_BACKUP;
    case 1: return IFO_USE_BACKUP | IFO_STRICT;
    default: return 0;
  }
}

namespace {

// Minutes of the first program chain; 0 when the title set has none.
std::int32_t TitleMinutes(IfoHandle handle) {
  if (ifoGetNumPGCI(handle) < 1) return 0;
  PgcTime time{};
  ifoGetPGCIInfo(handle, 0, &time);
  const std::int32_t minutes = time.hours * 60 + time.minutes;
  std::free(time.block);
  return minutes;
}

}  // namespace

void ScanTitleSets(const std::string& title_set_folder, const SettingsList& settings,
                   std::vector<std::string>& report_lines) {
  const std::int32_t open_flags = OpenFlagsFromSetting(LookupInteger(settings, "IFO_OPEN_MOD", 0));
  std::int32_t longest_minutes = -1;
  IfoHandle longest = 0;
  for (const std::string& name : TitleSetFiles(title_set_folder)) {
    const IfoHandle handle = ifoOpen((title_set_folder + name).c_str(), open_flags);
    if (handle == 0) continue;
    const std::int32_t minutes = TitleMinutes(handle);
    // Of equally long title sets the one visited first keeps the report.
    if (minutes <= longest_minutes) continue;
    longest_minutes = minutes;
    longest = handle;
  }
  // Handles stay open to the end of the run, so the report is filled once,
  // from the longest title set, after all of them have been timed.
  if (longest == 0) return;
  report_lines.clear();
  report_lines.push_back("Length=" + std::to_string(longest_minutes));
  FillReportLines(longest, title_set_folder, settings, report_lines);
}
