// Finding the main film: the title set whose first program chain plays longest.
#include "disc/scan.h"

#include <cstdlib>

#include "ifo/files.h"
#include "ifo/ifo.h"
#include "platform/platform.h"
#include "report/report.h"

namespace disc {

bool IsTitleSetFileName(std::string_view name) {
  // Every name of the folder passes here: the last byte first, which sets
  // the .VOB and .BUP files apart at once.
  // A letter in either case, with 0x20 set, is its lower case: no other
  // byte gives that.
  const auto is = [](char c, char lower) { return (c | 0x20) == lower; };
  const std::size_t n = name.size();
  return n >= 8 && is(name[n - 1], 'o') && is(name[n - 2], 'f') && is(name[n - 3], 'i') && name[n - 4] == '.' &&
         is(name[0], 'v') && is(name[1], 't') && is(name[2], 's') && name[3] == '_';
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
  ~ReadingThrough() { ifo::ResetFileAccess(); }
  ReadingThrough(const ReadingThrough&) = delete;
  ReadingThrough& operator=(const ReadingThrough&) = delete;
};

}  // namespace

void ScanTitleSets(const DiscView& view, const settings::SettingsList& settings,
                   std::vector<std::string>& report_lines) {
  const ReadingThrough reading(view);
  const std::int32_t open_flags = OpenFlagsFromSetting(settings::LookupInteger(settings, "IFO_OPEN_MOD", 0));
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
  report::FillReportLines(longest, DiskTag(view), settings, report_lines);
}

}  // namespace disc
