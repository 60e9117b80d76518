// The title-set scan: every title set of the folder measured, the longest
// one reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disc/view.h"
#include "settings/settings.h"

namespace disc {

// Whether a file name matches "VTS_*.IFO": "*" any run of characters, none
// included, letters without regard to case. Only the long name counts; the
// Windows search of the pattern would also match a long name through its
// 8.3 short name (VTS_01_0.IFOX through VTS_01~1.IFO), which no disc means.
bool IsTitleSetFileName(std::string_view name);

// Open flags from the IFO_OPEN_MOD setting: 0 gives 4 (use backup), 1 gives
// 132 (strict, use backup), any other value 0.
std::int32_t OpenFlagsFromSetting(std::int32_t mode);

// Opens every VTS_*.IFO of the view, through the view, and fills
// `report_lines` with the report of the first title set among the longest.
void ScanTitleSets(const DiscView& view, const settings::SettingsList& settings,
                   std::vector<std::string>& report_lines);

}  // namespace disc
