// What a call of the operating-system boundary gives: a value, or the
// system's error number and its own text.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

// --- results ------------------------------------------------------------
// A failure as the system reports it: its error number and its own text
// (as the system gives it, trailing full stop and line end included; empty
// when the system has none).
struct SystemError {
  long code = 0;
  std::string text;
  // Another program holds the file for a moment (a virus scanner, the
  // search indexer, a backup agent): trying again shortly may succeed.
  // Only Windows says so; a read-only file or a folder in the way never is.
  bool busy = false;
  // Something has the name a new file or a new name was to get.
  bool taken = false;
};

// What a platform call gives: a value, or the system's error.
template <typename T>
struct Result {
  std::optional<T> value;
  SystemError error;
  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
};

// A result that holds the system's error.
template <typename T>
Result<T> Failed(SystemError error) {
  Result<T> result;
  result.error = std::move(error);
  return result;
}

// A result that holds a value.
template <typename T>
Result<T> Succeeded(T value) {
  Result<T> result;
  result.value = std::move(value);
  return result;
}

// The value of a call that gives nothing but success.
struct Done {};

// The system's description of an error for a message: its text with
// trailing blanks, control characters and full stops removed, or "System
// error N" when the system has no text for it.
std::string SystemErrorText(const SystemError& error);

}  // namespace platform
