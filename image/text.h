// Names and labels as the file systems store them, turned into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/fields.h"

namespace image {

// One byte a character (ISO 9660 names, OSTA compression 8): Latin-1.
std::string Latin1ToUtf8(platform::Bytes bytes);

// A label stored one byte a character (the ISO 9660 primary descriptor's
// volume identifier, OSTA compression 8): its bytes as they are when they are
// valid UTF-8, which mastering tools on today's systems copy from the label
// they are given, else Latin-1.
std::string ByteLabelToUtf8(platform::Bytes bytes);

// Two bytes a character, big-endian (Joliet, OSTA compression 16). Surrogate
// pairs are joined; a lone surrogate becomes U+FFFD; an odd last byte is left out.
std::string Ucs2ToUtf8(platform::Bytes bytes);

// OSTA compressed Unicode: a compression byte (8 or 16), then the characters.
// Nothing for another compression byte; "" for no bytes at all.
std::optional<std::string> OstaToUtf8(platform::Bytes bytes);

// The same for a label: compression 8 as ByteLabelToUtf8.
std::optional<std::string> OstaLabelToUtf8(platform::Bytes bytes);

// A volume label as the reader gives it, from its decoded UTF-8 text:
// without trailing blanks and the NUL bytes that pad some labels, and with
// every other control character as "_" (platform::ReplaceControlCharacters),
// so that no label can break the line it is written into.
std::string LabelFromText(std::string text);

}  // namespace image
