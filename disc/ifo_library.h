// Start-up and shut-down of the IFO reader library around the whole run.
#pragma once

namespace disc {

// Starts the library and remembers whether it came up.
void StartIfoLibrary();

// Shuts the library down if it came up; called once at every end of the run.
void StopIfoLibrary();

}  // namespace disc
