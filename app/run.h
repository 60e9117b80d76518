// The run sequence: banner, argument, title-set folder, settings, scan,
// result file and echo.
#pragma once

#include <optional>
#include <string>

#include "disc/view.h"

namespace app {

// The title-set search: what the argument is, decided once. A file is read
// as a disc image, and nothing else is tried. A folder that is the root or
// the VIDEO_TS of a disc mounted on Linux is read through the disc's device
// where that can be read. Otherwise the view of the VIDEO_TS sub-folder of
// `argument`, or of `argument` itself, when VTS_01_0.IFO lies in it; else,
// when `argument` names a disc image (or a block device) whose VIDEO_TS
// holds VTS_01_0.IFO, the view of that image; nothing otherwise, or the
// refusal of a folder, file or device the system would not let the run read.
disc::OpenedView FindDiscView(const std::string& argument);

// One whole run; gives the exit code. Raises on unexpected errors.
int RunSequence(int argc, const char* const* argv);

}  // namespace app
