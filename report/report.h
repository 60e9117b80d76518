// The result lines after the length line, built from the stream descriptions
// of the title set that has just become the longest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ifo/ifo.h"
#include "settings/settings.h"

namespace report {

using ReportLines = std::vector<std::string>;

// Appends VideoFormat, Resolution, Languages, Subtitles, Comments, DATE,
// TIME, VER and, when the disc has a tag (a folder on a drive letter, a disc
// image), DISK_NAME to `lines`.
void FillReportLines(IfoHandle handle, const std::optional<std::string>& disk_tag,
                     const settings::SettingsList& settings, ReportLines& lines);

}  // namespace report
