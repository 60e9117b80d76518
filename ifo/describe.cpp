// The description texts of the video, audio and subpicture streams, made
// from their attribute bits. An attribute value the format leaves reserved
// reads as "?".
#include "ifo/describe.h"

#include <array>
#include <string_view>

#include "platform/ascii.h"

namespace ifo {

namespace {

constexpr std::string_view kUnknown = "?";

// One name per value of a bit field; an empty name marks a reserved value.
template <std::size_t N>
std::string Name(const std::array<std::string_view, N>& names, unsigned value) {
  if (value >= N || names[value].empty()) return std::string(kUnknown);
  return std::string(names[value]);
}

// VTS_V_ATR, bits 15-14, 13-12 and 11-10.
constexpr std::array<std::string_view, 4> kVideoCoding = {"MPEG-1", "MPEG-2", "", ""};
constexpr std::array<std::string_view, 4> kVideoStandard = {"NTSC", "PAL", "", ""};
constexpr std::array<std::string_view, 4> kVideoAspect = {"4:3", "", "", "16:9"};
constexpr std::array<std::string_view, 4> kVideoRate = {"29.97fps", "25fps", "", ""};
constexpr std::array<unsigned, 4> kVideoWidth = {720, 704, 352, 352};
constexpr std::array<unsigned, 4> kNtscHeight = {480, 480, 480, 240};
constexpr std::array<unsigned, 4> kPalHeight = {576, 576, 576, 288};

// Audio attributes byte 0 bits 7-5, byte 1 bits 5-4, byte 5.
constexpr std::array<std::string_view, 8> kAudioFormat = {"AC3", "", "MPEG1", "MPEG2", "LPCM", "", "DTS", "SDDS"};
constexpr std::array<std::string_view, 4> kAudioRate = {"48kHz", "96kHz", "", ""};
constexpr std::array<std::string_view, 5> kAudioContent = {"undefined", "normal", "impaired", "comments",
                                                           "alt-comments"};

// Subpicture attributes byte 5.
constexpr std::array<std::string_view, 16> kSubpictureContent = {
    "undefined", "normal", "large", "children", "", "cc-normal", "cc-large",       "cc-children",
    "",          "forced", "",      "",         "", "comments",  "comments-large", "comments-children"};

}  // namespace

std::string LanguageCode(bool code_present, std::uint8_t first, std::uint8_t second) {
  if (!code_present || !platform::IsAsciiLetter(static_cast<char>(first)) ||
      !platform::IsAsciiLetter(static_cast<char>(second)))
    return "xx";
  return std::string{static_cast<char>(first), static_cast<char>(second)};
}

std::string VideoDescription(std::uint16_t video) {
  const unsigned coding = (video >> 14) & 3;
  const unsigned standard = (video >> 12) & 3;
  const unsigned aspect = (video >> 10) & 3;
  // Bits 4-3 give the resolution. Bit 5 is left out: some authoring tools
  // use it as a constant-bit-rate flag, and their discs would read as "?".
  const unsigned resolution = (video >> 3) & 3;
  const bool letterbox = (video >> 2) & 1;

  std::string size(kUnknown);
  if (standard == 0 || standard == 1) {
    const unsigned height = standard == 0 ? kNtscHeight[resolution] : kPalHeight[resolution];
    size = std::to_string(kVideoWidth[resolution]) + "x" + std::to_string(height);
  }
  std::string text = Name(kVideoStandard, standard) + " " + size + " " + Name(kVideoAspect, aspect) + " " +
                     Name(kVideoCoding, coding) + " " + Name(kVideoRate, standard);
  if (letterbox) text += " letterbox";
  return text;
}

std::string AudioDescription(const AudioAttributes& audio) {
  const unsigned format = audio[0] >> 5;
  const bool code_present = ((audio[0] >> 2) & 3) == 1;
  const unsigned rate = (audio[1] >> 4) & 3;
  const unsigned channels = (audio[1] & 7) + 1;
  return LanguageCode(code_present, audio[2], audio[3]) + " " + Name(kAudioFormat, format) + " " +
         std::to_string(channels) + "ch " + Name(kAudioRate, rate) + " " + Name(kAudioContent, audio[5]);
}

std::string SubpictureDescription(const SubpictureAttributes& subpicture) {
  const bool code_present = (subpicture[0] & 3) == 1;
  return LanguageCode(code_present, subpicture[2], subpicture[3]) + " " + Name(kSubpictureContent, subpicture[5]);
}

}  // namespace ifo
