// Volume labels of drives, and the table of mounted volumes.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// --- volumes ------------------------------------------------------------
// Label of the volume in the drive with this letter, in the ANSI code page.
// Shows no system message box for an empty drive and leaves the process's
// error mode as it found it.
Result<std::string> VolumeLabel(unsigned char drive_letter);

// The system's table of mounted file systems as it stands: on Linux the text
// of /proc/self/mountinfo (fails where /proc is not mounted). Windows, whose
// volumes are its drive letters, keeps none: it fails.
Result<std::string> MountTable();

// A name the system gives a volume by its label, and the device it leads to.
struct LabelLink {
  std::string name;    // as the system writes it: udev writes a byte it deems unsafe as \xNN
  std::string device;  // RealPath of where the link leads ("/dev/sr0")
};

// The system's names of volumes by label: on Linux the links that udev makes
// in /dev/disk/by-label, in byte order of their names; a link that leads
// nowhere is left out. Fails where there is no such folder (no udev, as in a
// container), and on Windows, which keeps none.
Result<std::vector<LabelLink>> LabelLinks();

// Built on ListFolder and RealPath (files.cpp): the links in `folder`
// (ending in a separator) with where each leads; what LabelLinks gives where
// the system has such a folder.
Result<std::vector<LabelLink>> LabelLinksIn(const std::string& folder);

}  // namespace platform
