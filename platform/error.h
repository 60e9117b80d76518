// The tool's one error type: a kind, a message text and the code position
// where it arose, for the failure report. The names the report shows for the
// kinds stand in one table, with the report (ErrorKindName, app/failure.cpp).
#pragma once

#include <string>

namespace platform {

enum class ErrorKind {
  FileCreate,       // the result file cannot be created
  FileOpen,         // the settings file cannot be opened
  InOut,            // a file or standard output cannot be read or written
  StreamWrite,      // not all of the result could be written
  OutOfMemory,      // memory ran out
  AccessViolation,  // processor faults, by kind
  DivideByZero,
  MathError,
  StackOverflow,
  Privilege,
  ExternalException,  // any other processor fault
  Other,              // any other exception
};

struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string message;
  const void* where = nullptr;
};

// Raises an Error whose position is the code that called Raise.
[[noreturn]] void Raise(ErrorKind kind, const std::string& message);

// The system's description of an error number, with trailing blanks, control
// characters and full stops removed.
std::string TrimmedSystemMessage(const std::string& text);

}  // namespace platform
