// One run's report from plain values: the main title set as the scan found
// it, the disc's tag, and what the run fixed once (the settings, the date and
// time formats, the one clock reading). report/ builds text: it asks nothing
// of the IFO reader and reads no clock or drive. Of the system it asks text
// rules only, through the platform layer: how the locale compares settings
// names (settings/) and a label's case and code page (volume.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/locale.h"
#include "report/datetime.h"
#include "report/lines.h"
#include "settings/settings.h"

namespace report {

// What a run takes once and hands to the scan and the report as values.
struct RunValues {
  settings::SettingsList settings;
  DateTimeFormats formats;  // the short date and long time formats of the user's locale
  platform::LocalTime now;  // the run's one clock reading
};

// The title set whose first program chain plays longest.
struct MainTitleSet {
  std::int32_t minutes = 0;  // of its first program chain
  StreamDescriptions streams;
};

// Every line of the result file, Length= first: the comment and the DATE and
// TIME lines all name the run's one clock reading.
ReportLines BuildReport(const MainTitleSet& title_set, const std::optional<std::string>& disk_tag,
                        const RunValues& run);

}  // namespace report
