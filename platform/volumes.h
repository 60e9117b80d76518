// Volume labels of drives.
#pragma once

#include <string>

#include "platform/result.h"

namespace platform {

// --- volumes ------------------------------------------------------------
// Label of the volume in the drive with this letter, in the ANSI code page.
// Shows no system message box for an empty drive and leaves the process's
// error mode as it found it.
Result<std::string> VolumeLabel(unsigned char drive_letter);

}  // namespace platform
