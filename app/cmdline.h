// The command line: splitting it into arguments and picking argument 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Splits a command line given as one text: blanks and control bytes separate
// arguments, double quotes group without being kept, a backslash is an
// ordinary character. `is_lead_byte` tells double-byte lead bytes.
std::vector<std::string> SplitCommandLine(const std::string& line, bool (*is_lead_byte)(unsigned char));

// Argument 1, or nothing when the command line has none. `raw` is the whole
// command line where the system hands it over as one text; otherwise the
// first non-empty element of argv after the program name is taken.
std::optional<std::string> ArgumentOne(const std::optional<std::string>& raw, int argc, const char* const* argv,
                                       bool (*is_lead_byte)(unsigned char));

// Whether argument 1 asks for the usage text: "/?", "-h" or "--help", exactly.
bool IsHelpSwitch(const std::string& argument);

// `text` written `count` times; empty for a count of 0 or less.
std::string RepeatText(const std::string& text, std::int32_t count);
