// Name and label decoding (see text.h).
#include "image/text.h"

#include "platform/unicode.h"

namespace image {

std::string Latin1ToUtf8(platform::Bytes bytes) {
  // Most names are ASCII: they are taken whole. A byte at a time would do;
  // this stays only for the image run's instruction bound
  // (docs/performance.md, "Special paths, one by one").
  std::size_t ascii = 0;
  while (ascii < bytes.size() && bytes[ascii] < 0x80) ++ascii;
  std::string out(reinterpret_cast<const char*>(bytes.data()), ascii);
  for (const std::uint8_t byte : bytes.subspan(ascii)) platform::AppendUtf8(out, byte);
  return out;
}

std::string ByteLabelToUtf8(platform::Bytes bytes) {
  // Text that is all ASCII reads the same either way; Latin-1 text with an
  // accented letter is practically never valid UTF-8 (the settings file is
  // told apart by the same check).
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return platform::IsValidUtf8(text) ? text : Latin1ToUtf8(bytes);
}

std::string Ucs2ToUtf8(platform::Bytes bytes) {
  return platform::Utf8FromUtf16Text(platform::Utf16FromBytes(bytes.data(), bytes.size(), true));
}

std::optional<std::string> OstaToUtf8(platform::Bytes bytes) {
  if (bytes.empty()) return std::string();
  if (bytes[0] == 8) return Latin1ToUtf8(bytes.subspan(1));
  if (bytes[0] == 16) return Ucs2ToUtf8(bytes.subspan(1));
  return std::nullopt;
}

std::optional<std::string> OstaLabelToUtf8(platform::Bytes bytes) {
  if (!bytes.empty() && bytes[0] == 8) return ByteLabelToUtf8(bytes.subspan(1));
  return OstaToUtf8(bytes);
}

std::string LabelFromText(std::string text) {
  // NUL padding is no character of the label, so it goes before the
  // replacement, which would keep it as "_"; for every other character the
  // order makes no difference.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return platform::ReplaceControlCharacters(text);
}

}  // namespace image
