// The failure report: how an unexpected error or a processor fault ends the
// run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace app {

// The kind's name as the failure report shows it ("EFCreateError", ...): the
// one table of them.
const char* ErrorKindName(platform::ErrorKind kind);

// "Exception KIND in module MODULE at OFFSET.", the message with a full stop,
// each line ended as console lines are (platform::kConsoleLineEnd); OFFSET as
// eight hexadecimal digits.
std::string FailureReportText(platform::ErrorKind kind, const std::string& module_name, std::uintptr_t offset,
                              const std::string& message);

// The kind of error and the message a processor fault is reported with.
struct FaultDescription {
  platform::ErrorKind kind = platform::ErrorKind::ExternalException;
  std::string message;
};
FaultDescription DescribeFault(const platform::Fault& fault);

// Flushes standard output, then writes the report (and one more line end) to
// standard error. `where` is the code position where the error arose.
void WriteFailureReport(platform::ErrorKind kind, const std::string& message, const void* where);

}  // namespace app
