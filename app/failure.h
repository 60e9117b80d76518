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

// The error a processor fault is reported as: its kind, its message, and
// the code where it arose.
platform::Error ErrorOfFault(const platform::Fault& fault);

// Flushes standard output, then writes the report of `error` (and one more
// line end) to standard error.
void WriteFailureReport(const platform::Error& error);

}  // namespace app
