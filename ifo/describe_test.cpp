// Tests of the description texts: attribute bytes in, texts out.
#include "ifo/describe.h"

#include <gtest/gtest.h>

namespace {

TEST(DescribeTest, Video) {
  const struct {
    std::uint16_t video;
    const char* text;
  } rows[] = {
      {0x5300, "PAL 720x576 4:3 MPEG-2 25fps"},  // the real PAL disc; bits 9-8 are display modes
      {0x4C00, "NTSC 720x480 16:9 MPEG-2 29.97fps"},
      {0x0000, "NTSC 720x480 4:3 MPEG-1 29.97fps"},
      {0x4008, "NTSC 704x480 4:3 MPEG-2 29.97fps"},
      {0x5010, "PAL 352x576 4:3 MPEG-2 25fps"},
      {0x4018, "NTSC 352x240 4:3 MPEG-2 29.97fps"},
      {0x1018, "PAL 352x288 4:3 MPEG-1 25fps"},
      {0x5C04, "PAL 720x576 16:9 MPEG-2 25fps letterbox"},
      {0x5320, "PAL 720x576 4:3 MPEG-2 25fps"},  // bit 5 (constant bit rate) is not part of the size
      {0x5400, "PAL 720x576 ? MPEG-2 25fps"},    // aspect value 1 is reserved
      {0xFB00, "? ? ? ? ?"},                     // reserved coding, standard and aspect
  };
  for (const auto& row : rows) EXPECT_EQ(ifo::VideoDescription(row.video), row.text) << std::hex << row.video;
}

TEST(DescribeTest, Audio) {
  const struct {
    ifo::AudioAttributes audio;
    const char* text;
  } rows[] = {
      {{0x04, 0x05, 'e', 'n', 0, 1, 0, 0}, "en AC3 6ch 48kHz normal"},
      {{0x84, 0x01, 0, 0, 0, 0, 0, 0}, "xx LPCM 2ch 48kHz undefined"},  // the real PAL disc
      {{0x44, 0x01, 'h', 'u', 0, 0, 0, 0}, "hu MPEG1 2ch 48kHz undefined"},
      {{0x64, 0x07, 'd', 'e', 0, 3, 0, 0}, "de MPEG2 8ch 48kHz comments"},
      {{0xC4, 0x05, 'f', 'r', 0, 2, 0, 0}, "fr DTS 6ch 48kHz impaired"},
      {{0xE4, 0x15, 'j', 'a', 0, 4, 0, 0}, "ja SDDS 6ch 96kHz alt-comments"},
      {{0x94, 0x01, 'i', 't', 0, 0, 0, 0}, "it LPCM 2ch 48kHz undefined"},  // multichannel extension bit
      {{0x24, 0x20, 'E', 'N', 0, 7, 0, 0}, "EN ? 1ch ? ?"},                 // reserved values, code as stored
      {{0xA4, 0x00, 'e', 'n', 0, 0, 0, 0}, "en ? 1ch 48kHz undefined"},     // coding mode 5 is reserved
      {{0x00, 0x01, 'e', 'n', 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},   // language type: none
      {{0x08, 0x01, 'e', 'n', 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},   // language type 2 is reserved
      {{0x04, 0x01, 'e', '1', 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},
      {{0x04, 0x01, 0xE9, 'n', 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},
      // Control bytes in the code never reach the result file's lines.
      {{0x04, 0x01, 'e', 0x0A, 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},
      {{0x04, 0x01, 0x0D, 0x0A, 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},
      {{0x04, 0x01, 'e', 0x00, 0, 0, 0, 0}, "xx AC3 2ch 48kHz undefined"},
  };
  for (const auto& row : rows) EXPECT_EQ(ifo::AudioDescription(row.audio), row.text);
}

TEST(DescribeTest, Subpicture) {
  const struct {
    ifo::SubpictureAttributes subpicture;
    const char* text;
  } rows[] = {
      {{0x01, 0, 'd', 'e', 0, 9}, "de forced"},    {{0x01, 0, 'e', 'n', 0, 1}, "en normal"},
      {{0x01, 0, 'h', 'u', 0, 13}, "hu comments"}, {{0x01, 0, 'e', 'n', 0, 7}, "en cc-children"},
      {{0x00, 0, 'd', 'e', 0, 0}, "xx undefined"},  // language type: none
      {{0x03, 0, 'e', 'n', 0, 1}, "xx normal"},     // language type 3 is reserved
      {{0x01, 0, 'e', 0x0A, 0, 1}, "xx normal"},    // control bytes in the code
      {{0x01, 0, 0x00, 'n', 0, 1}, "xx normal"},   {{0x01, 0, 0x7F, 0x7F, 0, 1}, "xx normal"},
      {{0x01, 0, 'e', 'n', 0, 4}, "en ?"},         {{0x01, 0, 'e', 'n', 0, 200}, "en ?"},
  };
  for (const auto& row : rows) EXPECT_EQ(ifo::SubpictureDescription(row.subpicture), row.text);
}

}  // namespace
