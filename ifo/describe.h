// The description texts the reader gives for the video, audio and
// subpicture streams: blank-separated fields, none of which holds a blank.
#pragma once

#include <cstdint>
#include <string>

#include "ifo/vtsi.h"

namespace ifo {

// "STANDARD WIDTHxHEIGHT ASPECT CODING RATE[ letterbox]",
// e.g. "PAL 720x576 4:3 MPEG-2 25fps".
std::string VideoDescription(std::uint16_t video);

// "LANGUAGE FORMAT CHANNELSch SAMPLERATE CONTENT", e.g. "en AC3 6ch 48kHz normal".
std::string AudioDescription(const AudioAttributes& audio);

// "LANGUAGE CONTENT", e.g. "de forced".
std::string SubpictureDescription(const SubpictureAttributes& subpicture);

// The two stored bytes when `code_present` and both are ASCII letters,
// otherwise "xx".
std::string LanguageCode(bool code_present, std::uint8_t first, std::uint8_t second);

}  // namespace ifo
