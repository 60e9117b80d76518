// The title-set scan: one session of the IFO reader, from its start to its
// stop, in which every title set of the view is measured and the longest one
// reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disc/view.h"
#include "report/report.h"
#include "settings/settings.h"

namespace disc {

// Whether a file name matches "VTS_*.IFO": "*" any run of characters, none
// included, letters without regard to case. Only the long name counts; the
// Windows search of the pattern would also match a long name through its
// 8.3 short name (VTS_01_0.IFOX through VTS_01~1.IFO), which no disc means.
bool IsTitleSetFileName(std::string_view name);

// Open flags from the IFO_OPEN_MOD setting, as the table in ifo/README.md
// ("Open flags") gives them.
std::int32_t OpenFlagsFromSetting(std::int32_t mode);

// Starts the IFO reader and points it at the view, opens every VTS_*.IFO of
// the view and times its first chain, reads the streams of the first title
// set among the longest and stops the reader (on every way out): the report
// of that title set, built from `run`'s values; no lines when no title set
// opens.
report::ReportLines ScanTitleSets(const DiscView& view, const report::RunValues& run);

}  // namespace disc
