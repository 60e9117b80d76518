// Reading "Lemezolv.ini" into its lines and looking values up by name.
#include "settings/settings.h"

#include <cstdint>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace settings {

namespace {
const char kSettingsFileName[] = "Lemezolv.ini";
}

SettingsList SplitSettingsLines(const std::string& content) {
  SettingsList lines;
  std::size_t pos = 0;
  const std::size_t size = content.size();
  while (pos < size) {
    std::size_t end = pos;
    while (end < size && content[end] != '\r' && content[end] != '\n' && content[end] != '\0') ++end;
    lines.push_back(content.substr(pos, end - pos));
    pos = end;
    if (pos < size && content[pos] == '\0') break;
    if (pos < size && content[pos] == '\r') ++pos;
    if (pos < size && content[pos] == '\n') ++pos;
  }
  return lines;
}

namespace {

bool StartsWith(const std::string& bytes, const char* mark) { return bytes.rfind(mark, 0) == 0; }

bool HasByteFrom0x80(const std::string& bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return true;
  }
  return false;
}

// UTF-16 bytes after the mark as UTF-8; an odd last byte is half a character
// and becomes U+FFFD.
std::string Utf8FromUtf16Bytes(const std::string& bytes, bool big_endian) {
  std::u16string units =
      platform::Utf16FromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), big_endian);
  if (bytes.size() % 2 != 0) units += u'\uFFFD';
  return platform::Utf8FromUtf16Text(units);
}

}  // namespace

std::string SettingsText(const std::string& file_bytes, std::string (*from_utf8)(const std::string&)) {
  // Notepad saves "UTF-8 with BOM", "UTF-16 LE" and "UTF-16 BE" with these
  // marks, and plain "UTF-8" without one.
  if (StartsWith(file_bytes, "\xEF\xBB\xBF")) return from_utf8(file_bytes.substr(3));
  if (StartsWith(file_bytes, "\xFF\xFE")) return from_utf8(Utf8FromUtf16Bytes(file_bytes.substr(2), false));
  if (StartsWith(file_bytes, "\xFE\xFF")) return from_utf8(Utf8FromUtf16Bytes(file_bytes.substr(2), true));
  // ANSI text with accented letters is practically never valid UTF-8: an
  // accented letter would have to be followed by just the right symbols.
  if (HasByteFrom0x80(file_bytes) && platform::IsValidUtf8(file_bytes)) return from_utf8(file_bytes);
  return file_bytes;
}

void LoadSettings(SettingsList& settings) {
  if (!platform::FilePresent(kSettingsFileName)) return;
  // Shared with other readers, not with writers: a file being written is no
  // settings file to go by.
  const platform::Result<platform::FileHandle> file =
      platform::OpenForReading(kSettingsFileName, platform::Sharing::ReadersOnly);
  if (!file) {
    platform::Raise(platform::ErrorKind::FileOpen,
                    platform::CannotMessage("open file", kSettingsFileName, platform::SystemErrorText(file.error)));
  }
  const platform::Result<std::string> content = platform::ReadToEnd(*file);
  platform::CloseFile(*file);
  if (!content) {
    platform::Raise(platform::ErrorKind::InOut,
                    platform::CannotMessage("read file", kSettingsFileName, platform::SystemErrorText(content.error)));
  }
  settings = SplitSettingsLines(SettingsText(*content, platform::AnsiFromUtf8));
}

std::string LookupValue(const SettingsList& settings, const std::string& name) {
  for (const std::string& line : settings) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (platform::NamesEqualIgnoreCase(line.substr(0, equals), name)) return line.substr(equals + 1);
  }
  return {};
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseSettingsNumber(const std::string& text, std::int32_t& value) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  bool hex = false;
  if (pos < size && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
    hex = true;
    ++pos;
  } else if (pos + 1 < size && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    hex = true;
    pos += 2;
  }
  if (pos >= size) return false;
  if (hex) {
    std::uint32_t bits = 0;
    int significant = 0;
    for (; pos < size; ++pos) {
      const int digit = HexDigit(text[pos]);
      if (digit < 0) return false;
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return false;
      bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
    // Eight-digit values from 80000000 up are negative; "-" negates in 32 bits.
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  std::int64_t magnitude = 0;
  for (; pos < size; ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return false;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > 2147483648LL) return false;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > 2147483647LL) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

std::int32_t LookupInteger(const SettingsList& settings, const std::string& name, std::int32_t fallback) {
  std::int32_t value = 0;
  return ParseSettingsNumber(LookupValue(settings, name), value) ? value : fallback;
}

}  // namespace settings
