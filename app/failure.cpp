// Writing the failure report to standard error.
#include "app/failure.h"

#include <cstdio>

#include "app/console.h"
#include "platform/platform.h"

std::string FailureReportText(const std::string& kind, const std::string& module_name, std::uintptr_t offset,
                              const std::string& message) {
  char position[16];
  std::snprintf(position, sizeof position, "%08llX", static_cast<unsigned long long>(offset & 0xFFFFFFFFu));
  std::string text = "Exception " + kind + " in module " + module_name + " at " + position + ".\r\n" + message;
  if (!message.empty() && message.back() != '.') text += '.';
  text += "\r\n";
  return text;
}

void WriteFailureReport(const std::string& kind, const std::string& message, const void* where) {
  // What was printed before the error comes before the report.
  FlushConsole(false);
  std::string module_name;
  std::uintptr_t offset = 0;
  platform::ModuleOfAddress(where, module_name, offset);
  platform::WriteStandardErrorOem(FailureReportText(kind, module_name, offset, message) + "\r\n");
}
