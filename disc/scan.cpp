// Finding the main film: the title set whose first program chain plays longest.
#include "disc/scan.h"

#include <cstdlib>

#include "ifo/ifo.h"
#include "platform/platform.h"
#include "report/report.h"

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
  for (const std::string& name : platform::ListTitleSetFiles(title_set_folder)) {
    const IfoHandle handle = ifoOpen((title_set_folder + name).c_str(), open_flags);
    if (handle == 0) continue;
    const std::int32_t minutes = TitleMinutes(handle);
    // Of equally long title sets the one visited first keeps the report.
    if (minutes <= longest_minutes) continue;
    longest_minutes = minutes;
    report_lines.clear();
    report_lines.push_back("Length=" + std::to_string(minutes));
    FillReportLines(handle, title_set_folder, settings, report_lines);
  }
}
