// A run that prints one line and then faults on purpose: the end-to-end tests
// use it to show that a processor fault ends in the failure report.
#include "app/console.h"
#include "app/entry.h"

namespace {

int FaultingRun(int, const char* const*) {
  app::ConsoleLine("before the fault");
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  app::ConsoleLine("after the fault");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return app::RunProcess(argc, argv, FaultingRun); }
