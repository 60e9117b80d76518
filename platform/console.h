// The process's own command line, standard output and standard error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/result.h"

namespace platform {

// --- command line -------------------------------------------------------
// The command line as one text in UTF-16 units when the system hands it over
// that way (Windows); nothing where the system has already split it (POSIX).
std::optional<std::u16string> WideCommandLine();

// --- console ------------------------------------------------------------
// The end of every console line, on standard output and on standard error:
// CR LF on Windows, as its console programs end theirs; LF on POSIX, as every
// tool there does (a CR would show as ^M in a pipe). The result file ends its
// lines with CR LF on every system.
extern const char kConsoleLineEnd[];

// Missing: the process has no standard output at all.
enum class OutputKind { Missing, CharacterDevice, DiskFile, Pipe };

// Kind of the process's standard output; an error when it exists but is of
// no kind that can be written.
Result<OutputKind> StandardOutputKind();

// Writes bytes to standard output; the value is how many were taken (a short
// write is no failure).
Result<std::size_t> WriteStandardOutput(const std::string& bytes);

// Writes bytes to standard error as they stand; failures are not reported,
// there being nowhere left to report them.
void WriteStandardError(const std::string& bytes);

// Plain console writes for small helper programs: false (with the system's
// error number) when the write fails; standard error in the OEM code page.
bool WriteStandardOutput(const std::string& bytes, int& error);
void WriteStandardErrorOem(const std::string& text);

}  // namespace platform
