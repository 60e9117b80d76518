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
platform::CodeModule ModuleOf(const void* where) {
  platform::Result<platform::CodeModule> module = platform::ModuleOfAddress(where);
  const std::uintptr_t offset = module ? module.value->offset : reinterpret_cast<std::uintptr_t>(where);
  if (!module) module = platform::ModuleOfAddress(reinterpret_cast<const void*>(&WriteFailureReport));
  std::string name = module ? module.value->path : std::string("lemezolv");
  name.erase(0, platform::LastNameAt(name));
  return {name, offset};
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

platform::Error ErrorOfFault(const platform::Fault& fault) {
  const std::uintptr_t code = reinterpret_cast<std::uintptr_t>(fault.code);
  platform::Error error{fault.kind, "", fault.code};
  switch (fault.kind) {
    case platform::ErrorKind::AccessViolation:
      error.message = "Access violation at address " + Hex(code) + ". " + AccessVerb(fault.access) + " of address " +
                      Hex(fault.target);
      break;
    case platform::ErrorKind::DivideByZero: error.message = "Division by zero"; break;
    case platform::ErrorKind::MathError: error.message = "Floating point fault"; break;
    case platform::ErrorKind::StackOverflow: error.message = "Stack overflow"; break;
    case platform::ErrorKind::Privilege: error.message = "Illegal instruction at address " + Hex(code); break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "External exception %08lX", fault.system_code);
      error.kind = platform::ErrorKind::ExternalException;
      error.message = text;
      break;
    }
  }
  return error;
}

void WriteFailureReport(const platform::Error& error) {
  // What was printed before the error comes before the report.
  FlushConsole(false);
  const platform::CodeModule module = ModuleOf(error.where);
  platform::WriteStandardError(platform::ToOemCodePage(
      FailureReportText(error.kind, module.path, module.offset, error.message) + platform::kConsoleLineEnd));
}

}  // namespace app
