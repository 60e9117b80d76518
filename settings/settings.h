// The settings list: the lines of "Lemezolv.ini" in file order, and the
// lookups of values by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace settings {

using SettingsList = std::vector<std::string>;

// Splits settings file content into lines: CR, LF or CR LF end a line, an LF
// followed by a CR ends two, a NUL ends the line it stands in and the content.
SettingsList SplitSettingsLines(const std::string& content);

// The text of a settings file's bytes. A file that starts with the UTF-8
// byte-order mark, or has none and is valid UTF-8 with at least one byte from
// 0x80 up, is converted by `from_utf8` (the mark left out); one that starts
// with the UTF-16 little- or big-endian mark is decoded to UTF-8 first. Any
// other file is taken byte for byte, as text in the ANSI code page.
std::string SettingsText(const std::string& file_bytes, std::string (*from_utf8)(const std::string&));

// Fills the (empty) list from "Lemezolv.ini" in the current folder when that
// file is present. Raises when it exists but cannot be opened or read.
void LoadSettings(SettingsList& settings);

// Text after the first "=" of the first line whose name part equals `name`
// without regard to letter case; empty when no line matches.
std::string LookupValue(const SettingsList& settings, const std::string& name);

// Reads `text` by the number rule (decimal or $/x/0x hexadecimal, optional
// leading blanks and sign); false when it is no number.
bool ParseSettingsNumber(const std::string& text, std::int32_t& value);

// LookupValue read by the number rule, or `fallback` when it is no number.
std::int32_t LookupInteger(const SettingsList& settings, const std::string& name, std::int32_t fallback);

}  // namespace settings
