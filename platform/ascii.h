// ASCII letters and their case, the same on every system: names on discs,
// picture letters and language codes compare only these.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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

// The first 16 bytes of a name as two big-endian numbers, zeros past its
// end; with `fold`, ASCII letters in lower case. Names in byte order have
// keys in the same order, so a sort or search compares two numbers and only
// names whose first 16 bytes agree need a whole comparison.
struct NameKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const NameKey&, const NameKey&) = default;
  friend bool operator<(const NameKey& a, const NameKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

inline NameKey NameKeyOf(std::string_view name, bool fold = false) {
  // The first bytes, up to 16, copied in two overlapping fixed-size pieces
  // (no call, whatever the length); the rest of `head` stays zero.
  unsigned char head[16] = {};
  const std::size_t n = name.size() < sizeof head ? name.size() : sizeof head;
  const char* text = name.data();
  if (n >= 8) {
    std::memcpy(head, text, 8);
    std::memcpy(head + n - 8, text + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(head, text, 4);
    std::memcpy(head + n - 4, text + n - 4, 4);
  } else if (n > 0) {
    head[0] = static_cast<unsigned char>(text[0]);
    head[n / 2] = static_cast<unsigned char>(text[n / 2]);
    head[n - 1] = static_cast<unsigned char>(text[n - 1]);
  }
  NameKey key;
  std::memcpy(&key.high, head, 8);
  std::memcpy(&key.low, head + 8, 8);
  if (fold) {
    // LowerAscii on eight bytes at once: a byte below 0x80 that is at least
    // 'A' and at most 'Z' gets 0x20 added; no byte carries into the next.
    const auto lower = [](std::uint64_t bytes) {
      constexpr std::uint64_t kOnes = 0x0101010101010101u;
      const std::uint64_t seven_bits = bytes & (0x7F * kOnes);
      const std::uint64_t from_a = seven_bits + (0x80 - 'A') * kOnes;      // top bit: at least 'A'
      const std::uint64_t past_z = seven_bits + (0x80 - 'Z' - 1) * kOnes;  // top bit: past 'Z'
      const std::uint64_t upper = from_a & ~past_z & ~bytes & (0x80 * kOnes);
      return bytes + (upper >> 2);
    };
    key.high = lower(key.high);
    key.low = lower(key.low);
  }
  if constexpr (std::endian::native == std::endian::little) {
    key.high = __builtin_bswap64(key.high);
    key.low = __builtin_bswap64(key.low);
  }
  return key;
}

}  // namespace platform
