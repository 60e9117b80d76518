// Start-up, the failure report and shut-down, the same for every run.
#include "app/entry.h"

#include <exception>
#include <new>

#include "app/console.h"
#include "app/failure.h"
#include "platform/platform.h"

namespace app {

namespace {

// A processor fault anywhere, in the tool or in the IFO reader, ends the run
// like any other unexpected error. The process is past saving, so the reader's
// session is not stopped; the system takes back what it held.
void ReportFault(const platform::Fault& fault) { WriteFailureReport(ErrorOfFault(fault)); }

}  // namespace

int RunProcess(int argc, char** argv, int (*run)(int, const char* const*)) {
  platform::InstallFaultHandler(ReportFault);
  StartConsole();
  int exit_code = 0;
  const void* run_code = reinterpret_cast<const void*>(run);
  try {
    exit_code = run(argc, argv);
  } catch (const platform::Error& error) {
    WriteFailureReport(error);
    exit_code = 1;
  } catch (const std::bad_alloc&) {
    WriteFailureReport({platform::ErrorKind::OutOfMemory, "Out of memory", run_code});
    exit_code = 1;
  } catch (const std::exception& error) {
    WriteFailureReport({platform::ErrorKind::Other, error.what(), run_code});
    exit_code = 1;
  }
  // Output held back for a file or pipe goes out now; if it cannot, the run
  // has failed after all.
  try {
    FlushConsole(true);
  } catch (const platform::Error& error) {
    WriteFailureReport(error);
    exit_code = 1;
  }
  return exit_code;
}

}  // namespace app
