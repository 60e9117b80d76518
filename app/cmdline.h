// The command line: splitting it into arguments and picking argument 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Splits a command line given as one text: blanks and control characters
// separate arguments, double quotes group without being kept, a backslash is
// an ordinary character. The byte form steps over double-byte characters of
// the ANSI code page (`is_lead_byte` tells their lead bytes); the UTF-16 form,
// the one the tool reads on Windows, has no such characters to step over.
std::vector<std::string> SplitCommandLine(const std::string& line, bool (*is_lead_byte)(unsigned char));
std::vector<std::u16string> SplitCommandLine(const std::u16string& line);

// Argument 1 as UTF-8, or nothing when the command line has none. `wide_line`
// is the whole command line where the system hands it over as one text;
// otherwise the first non-empty element of argv after the program name is
// taken as it stands.
std::optional<std::string> ArgumentOne(const std::optional<std::u16string>& wide_line, int argc,
                                       const char* const* argv);

// What argument 1 asks for when it is a switch: the usage text ("/?", "-h"
// or "--help") or the banner alone, which names the version ("--version" or
// "-V"); exactly these spellings. Any other argument is a disc path.
enum class Switch { None, Usage, Version };
Switch SwitchOf(const std::string& argument);

}  // namespace app
