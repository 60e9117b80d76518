// The process around a run: start-up, failure report, shut-down, exit code.
#pragma once

namespace app {

// Runs `run` between start-up and shut-down and turns every unexpected error
// or processor fault into the failure report; gives the exit code.
int RunProcess(int argc, char** argv, int (*run)(int, const char* const*));

}  // namespace app
