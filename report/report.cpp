// The whole report: the date and time texts made once from the run's clock
// reading, then every line from values.
#include "report/report.h"

namespace report {

ReportLines BuildReport(const MainTitleSet& title_set, const std::optional<std::string>& disk_tag,
                        const RunValues& run) {
  const std::string date_text = FormatDateTime(run.formats.short_date, run.now, run.formats.texts);
  const std::string time_text = FormatDateTime(run.formats.long_time, run.now, run.formats.texts);
  ReportLines lines;
  AppendReportLines(title_set.minutes, title_set.streams, run.settings, date_text, time_text, disk_tag, lines);
  return lines;
}

}  // namespace report
