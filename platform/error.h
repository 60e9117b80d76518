// The tool's one error type: a message text plus the kind of error and the
// code position where it arose, for the failure report.
#pragma once

#include <string>

struct Error {
  std::string kind;
  std::string message;
  const void* where = nullptr;
};

// Raises an Error whose position is the code that called Raise.
[[noreturn]] void Raise(const std::string& kind, const std::string& message);

// The system's description of an error number, with trailing blanks, control
// characters and full stops removed.
std::string TrimmedSystemMessage(const std::string& text);
