// Writing the failure report to standard error.
#include "app/failure.h"

#include <cstdio>

#include "app/console.h"

namespace app {

namespace {

std::string Hex(std::uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

const char* AccessVerb(platform::AccessKind access) {
  switch (access) {
    case platform::AccessKind::Read: return "Read";
    case platform::AccessKind::Write: return "Write";
    case platform::AccessKind::Execute: return "Execution";
    default: return "Access";
  }
}

// The file name, without folder, of the program or library that holds
// `where`, and the offset of `where` in it. Where the system cannot tell,
// the program's own file and the plain address.
void ModuleOf(const void* where, std::string& name, std::uintptr_t& offset) {
  platform::Result<platform::CodeModule> module = platform::ModuleOfAddress(where);
  offset = module ? module.value->offset : reinterpret_cast<std::uintptr_t>(where);
  if (!module) module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&WriteFailureReport));
  name = module ? module.value->path : std::string("lemezolv");
  name.erase(0, platform::LastNameAt(name));
}

}  // namespace

const char* ErrorKindName(platform::ErrorKind kind) {
  switch (kind) {
    case platform::ErrorKind::FileCreate: return "EFCreateError";
    case platform::ErrorKind::FileOpen: return "EFOpenError";
    case platform::ErrorKind::InOut: return "EInOutError";
    case platform::ErrorKind::StreamWrite: return "EWriteError";
    case platform::ErrorKind::OutOfMemory: return "EOutOfMemory";
    case platform::ErrorKind::AccessViolation: return "EAccessViolation";
    case platform::ErrorKind::DivideByZero: return "EDivByZero";
    case platform::ErrorKind::MathError: return "EMathError";
    case platform::ErrorKind::StackOverflow: return "EStackOverflow";
    case platform::ErrorKind::Privilege: return "EPrivilege";
    case platform::ErrorKind::ExternalException: return "EExternalException";
    case platform::ErrorKind::Other: break;
  }
  return "Exception";
}

std::string FailureReportText(platform::ErrorKind kind, const std::string& module_name, std::uintptr_t offset,
                              const std::string& message) {
  char position[16];
  std::snprintf(position, sizeof position, "%08llX", static_cast<unsigned long long>(offset & 0xFFFFFFFFu));
  std::string text = std::string("Exception ") + ErrorKindName(kind) + " in module " + module_name + " at " + position +
                     "." + platform::kConsoleLineEnd + message;
  if (!message.empty() && message.back() != '.') text += '.';
  text += platform::kConsoleLineEnd;
  return text;
}

FaultDescription DescribeFault(const platform::Fault& fault) {
  const std::uintptr_t code = reinterpret_cast<std::uintptr_t>(fault.code);
  switch (fault.kind) {
    case platform::ErrorKind::AccessViolation:
      return {platform::ErrorKind::AccessViolation, "Access violation at address " + Hex(code) + ". " +
                                                        AccessVerb(fault.access) + " of address " + Hex(fault.target)};
    case platform::ErrorKind::DivideByZero: return {platform::ErrorKind::DivideByZero, "Division by zero"};
    case platform::ErrorKind::MathError: return {platform::ErrorKind::MathError, "Floating point fault"};
    case platform::ErrorKind::StackOverflow: return {platform::ErrorKind::StackOverflow, "Stack overflow"};
    case platform::ErrorKind::Privilege:
      return {platform::ErrorKind::Privilege, "Illegal instruction at address " + Hex(code)};
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "External exception %08lX", fault.system_code);
      return {platform::ErrorKind::ExternalException, text};
    }
  }
}

void WriteFailureReport(platform::ErrorKind kind, const std::string& message, const void* where) {
  // What was printed before the error comes before the report.
  FlushConsole(false);
  std::string module_name;
  std::uintptr_t offset = 0;
  ModuleOf(where, module_name, offset);
  platform::WriteStandardError(
      platform::ToOemCodePage(FailureReportText(kind, module_name, offset, message) + platform::kConsoleLineEnd));
}

}  // namespace app
