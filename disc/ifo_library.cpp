// The start-up flag of the IFO reader library.
#include "disc/ifo_library.h"

#include "ifo/ifo.h"

namespace disc {

namespace {
bool g_library_started = false;
}

void StartIfoLibrary() { g_library_started = aspi_Init(); }

void StopIfoLibrary() {
  if (g_library_started) aspi_Done();
  g_library_started = false;
}

}  // namespace disc
