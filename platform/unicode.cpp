// UTF-8 and UTF-16 for Windows paths, written out by hand: the system's own
// converters would replace a lone surrogate, and a file whose name holds one
// could then not be opened again. Settings files and the names and labels of
// disc images use the same code, with lone surrogates replaced.
#include "platform/unicode.h"

#include <cstdint>

namespace platform {

namespace {

const char32_t kReplacement = 0xFFFD;

// MAX_PATH: the longest path the system takes in the ordinary form, with its
// final zero.
const std::size_t kMaxPath = 260;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf16(std::u16string& units, char32_t code) {
  if (code < 0x10000) {
    units += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    units += static_cast<char16_t>(0xD800 | (code >> 10));
    units += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
  }
}

// The code point of the sequence at `pos` and its length in bytes; the
// replacement character and length 1 for a byte that starts no valid one.
// Second bytes are limited so that no code point has two spellings.
char32_t DecodeAt(const std::string& text, std::size_t pos, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char first = byte(0);
  length = 1;
  if (first < 0x80) return first;
  std::size_t count = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t code = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    count = 2;
    code = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    count = 3;
    code = first & 0x0F;
    if (first == 0xE0) low = 0xA0;
  } else if (first >= 0xF0 && first <= 0xF4) {
    count = 4;
    code = first & 0x07;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return kReplacement;
  }
  if (pos + count > text.size()) return kReplacement;
  for (std::size_t i = 1; i < count; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return kReplacement;
    code = (code << 6) | (next & 0x3F);
  }
  length = count;
  return code;
}

bool StartsWith(const std::u16string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || text[i] != static_cast<char16_t>(prefix[i])) return false;
  }
  return true;
}

// Lone surrogates as their own code points (`keep_lone`) or as U+FFFD.
std::string Utf8FromUnits(const std::u16string& units, bool keep_lone) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (!keep_lone && (IsHighSurrogate(unit) || IsLowSurrogate(unit))) {
      AppendUtf8(text, kReplacement);
    } else {
      AppendUtf8(text, unit);
    }
  }
  return text;
}

std::u16string Units(const char* ascii) {
  std::u16string units;
  for (; *ascii != '\0'; ++ascii) units += static_cast<char16_t>(*ascii);
  return units;
}

}  // namespace

void AppendUtf8(std::string& text, char32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Utf8FromUtf16(const std::u16string& units) { return Utf8FromUnits(units, true); }

std::string Utf8FromUtf16Text(const std::u16string& units) { return Utf8FromUnits(units, false); }

std::u16string Utf16FromBytes(const unsigned char* bytes, std::size_t size, bool big_endian) {
  std::u16string units;
  units.reserve(size / 2 + 1);
  for (std::size_t pos = 0; pos + 1 < size; pos += 2) {
    const unsigned first = bytes[pos];
    const unsigned second = bytes[pos + 1];
    units += static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
  }
  return units;
}

std::u16string Utf16FromUtf8(const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = 1;
    AppendUtf16(units, DecodeAt(text, pos, length));
    pos += length;
  }
  return units;
}

bool IsValidUtf8(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = 1;
    const char32_t code = DecodeAt(text, pos, length);
    // DecodeAt lets surrogates through for names; a length of 1 on a byte
    // from 0x80 up means it started no valid sequence.
    if (IsHighSurrogate(code) || IsLowSurrogate(code)) return false;
    if (length == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) return false;
    pos += length;
  }
  return true;
}

bool IsExtendedOrDevicePath(const std::u16string& path) {
  return StartsWith(path, "\\\\?\\") || StartsWith(path, "\\\\.\\");
}

std::u16string ExtendedLengthPath(const std::u16string& full_path) {
  if (IsExtendedOrDevicePath(full_path)) return full_path;
  if (StartsWith(full_path, "\\\\")) return Units("\\\\?\\UNC\\") + full_path.substr(2);
  return Units("\\\\?\\") + full_path;
}

std::u16string PathForWideCalls(const std::u16string& given, const std::u16string& full_path) {
  if (IsExtendedOrDevicePath(given)) return given;
  if (full_path.empty() || (given.size() < kMaxPath && full_path.size() < kMaxPath)) return given;
  return ExtendedLengthPath(full_path);
}

std::string ReplaceControlCharacters(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // In UTF-8 the bytes below 0x80 are always whole characters, and U+0080
    // to U+009F are exactly the pairs C2 80 to C2 9F.
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80;
    if (byte < 0x20 || byte == 0x7F || c1) {
      out += '_';
      if (c1) ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

}  // namespace platform
