// Name and label decoding (see text.h).
#include "image/text.h"

#include "platform/unicode.h"

namespace image {

namespace {

using platform::AppendUtf8;

constexpr std::uint32_t kReplacement = 0xFFFD;

}  // namespace

std::string Latin1ToUtf8(Bytes bytes) {
  // Most names are ASCII: they are taken whole.
  std::size_t ascii = 0;
  while (ascii < bytes.size() && bytes[ascii] < 0x80) ++ascii;
  std::string out(reinterpret_cast<const char*>(bytes.data()), ascii);
  for (const std::uint8_t byte : bytes.subspan(ascii)) AppendUtf8(out, byte);
  return out;
}

std::string Ucs2ToUtf8(Bytes bytes) {
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const std::uint32_t unit = read_be16(bytes, i).value_or(0);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const std::uint32_t next = read_be16(bytes, i + 2).value_or(0);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
      AppendUtf8(out, kReplacement);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::optional<std::string> OstaToUtf8(Bytes bytes) {
  if (bytes.empty()) return std::string();
  if (bytes[0] == 8) return Latin1ToUtf8(bytes.subspan(1));
  if (bytes[0] == 16) return Ucs2ToUtf8(bytes.subspan(1));
  return std::nullopt;
}

std::string LabelFromText(std::string text) {
  // NUL padding is no character of the label, so it goes before the
  // replacement, which would keep it as "_"; for every other character the
  // order makes no difference.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return platform::ReplaceControlCharacters(text);
}

}  // namespace image
