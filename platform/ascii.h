// ASCII letters and their case, the same on every system: names on discs,
// picture letters and language codes compare only these.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Equal without regard to the case of the ASCII letters.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

inline std::string LowerAsciiText(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

inline std::string UpperAsciiText(std::string text) {
  for (char& c : text) c = UpperAscii(c);
  return text;
}

}  // namespace platform
