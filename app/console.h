// Console lines on standard output: every line ends as the system's console
// lines do (platform::kConsoleLineEnd); output is held in a buffer and passed
// on at once only to a console.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Forgets what an earlier run of the process left: the buffer and the kind
// of standard output. The entry point calls it before anything is printed.
void StartConsole();

// Writes `text` and the line end; does nothing when the process has no standard
// output at all. Raises an I/O error naming the system's error number when
// standard output exists but cannot be used or written.
void ConsoleLine(const std::string& text);

// Passes on what the buffer still holds; `raise_on_failure` false for the
// last flush before a failure report or at the end of the process.
void FlushConsole(bool raise_on_failure);

// `text` written `count` times, for the rules of the console's texts; empty
// for a count of 0 or less.
std::string RepeatText(const std::string& text, std::int32_t count);

}  // namespace app
