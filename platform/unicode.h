// UTF-8 and UTF-16 for Windows paths: inside the tool a path is UTF-8 text,
// the system's wide calls take UTF-16 units; for settings files that editors
// save in either; and the one cleaning of text that comes from a disc. Pure
// functions, built on every system so that the tests run everywhere.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Appends the UTF-8 bytes of one code point (a lone surrogate's too).
void AppendUtf8(std::string& text, char32_t code);

// UTF-16 units as UTF-8. A surrogate without its partner, which Windows
// allows in file names, is written as the three bytes of its code point, so
// that every name the system gives comes back unchanged from Utf16FromUtf8.
std::string Utf8FromUtf16(const std::u16string& units);

// UTF-8 (with lone surrogates as Utf8FromUtf16 writes them) as UTF-16 units;
// a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);

// UTF-16 units from bytes, two a unit in the given byte order; an odd last
// byte is left out.
std::u16string Utf16FromBytes(const unsigned char* bytes, std::size_t size, bool big_endian);

// UTF-16 units of a text file as UTF-8: as Utf8FromUtf16, except that a
// surrogate without its partner, which no editor writes, becomes U+FFFD.
std::string Utf8FromUtf16Text(const std::u16string& units);

// Whether `text` is valid UTF-8 throughout: every sequence complete and in
// its shortest form, no surrogate code point, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text);

// Whether a path is already in the \\?\ form or names a device (\\.\): the
// system takes such paths as they are.
bool IsExtendedOrDevicePath(const std::u16string& path);

// The \\?\ form of an absolute path, which lifts the limit of MAX_PATH
// characters: C:\x gives \\?\C:\x, \\server\share\x gives
// \\?\UNC\server\share\x; \\?\ and \\.\ paths stay as they are.
std::u16string ExtendedLengthPath(const std::u16string& full_path);

// The form in which a path goes to the wide calls, from the path as the user
// gave it and its absolute form (GetFullPathNameW; empty when there is none):
// as given while both are shorter than MAX_PATH (260 characters), which keeps
// every short path exactly as before; else the \\?\ form of the absolute one.
// \\?\ and \\.\ paths stay as they are.
std::u16string PathForWideCalls(const std::u16string& given, const std::u16string& full_path);

// Text from a disc (a volume label) with each control character, U+0000 to
// U+001F and U+007F to U+009F, as "_", the character disc-mastering tools put
// in its place: the result file is read line by line, so a CR or LF in a
// label would end its line and start a field of the disc's choosing. Every
// other byte stays as it is, invalid UTF-8 too.
std::string ReplaceControlCharacters(const std::string& utf8);

}  // namespace platform
