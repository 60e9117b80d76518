// The title-set scan: every title set of the folder measured, the longest
// one reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"

// Open flags from the IFO_OPEN_MOD setting: 0 gives 4 (use backup), 1 gives
// 132 (strict, use backup), any other value 0.
std::int32_t OpenFlagsFromSetting(std::int32_t mode);

// Opens every VTS_*.IFO of the folder and fills `report_lines` with the
// report of the first title set among the longest.
void ScanTitleSets(const std::string& title_set_folder, const SettingsList& settings,
                   std::vector<std::string>& report_lines);
