// Finding the main film: the title set whose first program chain plays longest.
#include "disc/scan.h"

#include <cstdlib>

#include "ifo/files.h"
#include "ifo/ifo.h"
#include "platform/platform.h"
#include "report/report.h"

bool IsTitleSetFileName(const std::string& name) {
  return name.size() >= 8 && platform::EqualIgnoringAsciiCase(name.substr(0, 4), "VTS_") &&
         platform::EqualIgnoringAsciiCase(name.substr(name.size() - 4), ".IFO");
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

// The reader reads through the view for as long as the scan runs.
struct ReadingThrough {
  explicit ReadingThrough(const DiscView& view) { ifo::SetFileAccess(ViewFileAccess(view)); }
  ~ReadingThrough() { ifo::SetFileAccess(ifo::PlainFiles()); }
  ReadingThrough(const ReadingThrough&) = delete;
  ReadingThrough& operator=(const ReadingThrough&) = delete;
};

}  // namespace

void ScanTitleSets(const DiscView& view, const SettingsList& settings, std::vector<std::string>& report_lines) {
  const ReadingThrough reading(view);
  const std::int32_t open_flags = OpenFlagsFromSetting(LookupInteger(settings, "IFO_OPEN_MOD", 0));
  std::int32_t longest_minutes = -1;
  IfoHandle longest = 0;
  std::string path = view.title_set_folder;
  for (const std::string& name : TitleSetFiles(view)) {
    path.resize(view.title_set_folder.size());
    path += name;
    const IfoHandle handle = ifoOpen(path.c_str(), open_flags);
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
  FillReportLines(longest, DiskTag(view), settings, report_lines);
}
