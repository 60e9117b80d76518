// Test helper: builds small valid title-set IFO images with chosen attributes,
// for the parser and library tests to read and to damage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/vtsi.h"

namespace ifo_test {

// Where the pieces of an image from MakeVtsiImage lie.
inline constexpr std::size_t kImagePgcit = 2048;         // sector 1
inline constexpr std::size_t kImageFirstPointer = 2056;  // first search pointer

struct ImageSpec {
  std::uint16_t video = 0x5300;  // MPEG-2, PAL, 4:3
  std::vector<ifo::AudioAttributes> audio;
  std::vector<ifo::SubpictureAttributes> subpictures;
  // Playback time bytes (hh mm ss ff, BCD) of each chain, in table order.
  std::vector<std::array<std::uint8_t, 4>> chain_times = {{0x01, 0x31, 0x00, 0x40}};
};

// VTSI_MAT in sector 0, VTS_PGCIT in sector 1 with one search pointer and one
// bare chain header per chain, padded to whole sectors.
std::vector<std::uint8_t> MakeVtsiImage(const ImageSpec& spec);

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value);

}  // namespace ifo_test
