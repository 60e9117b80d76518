// The title-set scan: every title set of the folder measured, the longest
// one reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"

// Whether a file name matches "VTS_*.IFO": "*" any run of characters, none
// included, letters without regard to case. Only the long name counts; the
// Windows search of the pattern would also match a long name through its
// 8.3 short name (VTS_01_0.IFOX through VTS_01~1.IFO), which no disc means.
bool IsTitleSetFileName(const std::string& name);

// Names of the title-set files of the folder (ending in a separator), in the
// order of the system's directory search: files only, hidden, system and
// volume-label entries left out. For the VIDEO_TS folder of a disc image
// (image/paths.h) the image's files in the order of their names. None when
// the folder cannot be searched.
std::vector<std::string> TitleSetFiles(const std::string& title_set_folder);

// Open flags from the IFO_OPEN_MOD setting: 0 gives 4 (use backup), 1 gives
// 132 (strict, use backup), any other value 0.
std::int32_t OpenFlagsFromSetting(std::int32_t mode);

// Opens every VTS_*.IFO of the folder and fills `report_lines` with the
// report of the first title set among the longest.
void ScanTitleSets(const std::string& title_set_folder, const SettingsList& settings,
                   std::vector<std::string>& report_lines);
