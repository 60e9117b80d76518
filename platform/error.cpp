// The tool's one error type: the names of its kinds, raising it, and tidying
// system error texts for it.
#include "platform/error.h"

namespace platform {

#if defined(__GNUC__)
#define LEMEZOLV_NOINLINE __attribute__((noinline))
#else
#define LEMEZOLV_NOINLINE
#endif

const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::FileCreate: return "EFCreateError";
    case ErrorKind::FileOpen: return "EFOpenError";
    case ErrorKind::InOut: return "EInOutError";
    case ErrorKind::StreamWrite: return "EWriteError";
    case ErrorKind::OutOfMemory: return "EOutOfMemory";
    case ErrorKind::AccessViolation: return "EAccessViolation";
    case ErrorKind::DivideByZero: return "EDivByZero";
    case ErrorKind::MathError: return "EMathError";
    case ErrorKind::StackOverflow: return "EStackOverflow";
    case ErrorKind::Privilege: return "EPrivilege";
    case ErrorKind::ExternalException: return "EExternalException";
    case ErrorKind::Other: break;
  }
  return "Exception";
}

LEMEZOLV_NOINLINE void Raise(ErrorKind kind, const std::string& message) {
  Error error;
  error.kind = kind;
  error.message = message;
  error.where = __builtin_return_address(0);
  throw error;
}

std::string TrimmedSystemMessage(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0) {
    const unsigned char c = static_cast<unsigned char>(text[end - 1]);
    if (c > 32 && c != '.') break;
    --end;
  }
  return text.substr(0, end);
}

}  // namespace platform
