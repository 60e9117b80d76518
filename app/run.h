// The run sequence: banner, argument, title-set folder, settings, scan,
// result file and echo.
#pragma once

#include <optional>
#include <string>

// The folder that holds the title-set files, ending in a separator: the
// VIDEO_TS sub-folder of `argument` or `argument` itself; else, when
// `argument` names a disc image (or a block device) whose VIDEO_TS holds
// VTS_01_0.IFO, that VIDEO_TS as a path into the image (image/paths.h);
// nothing otherwise.
std::optional<std::string> FindTitleSetFolder(const std::string& argument);

// One whole run; gives the exit code. Raises on unexpected errors.
int RunSequence(int argc, const char* const* argv);
