// The tool's one error type: raising it, and tidying system error texts for
// it.
#include "platform/error.h"

namespace platform {

#if defined(__GNUC__)
#define LEMEZOLV_NOINLINE __attribute__((noinline))
#else
#define LEMEZOLV_NOINLINE
#endif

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
