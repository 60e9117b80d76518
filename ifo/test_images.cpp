// Test helper: builds small valid title-set IFO images (see test_images.h).
#include "ifo/test_images.h"

#include <algorithm>
#include <cstring>

namespace ifo_test {

// Writes big-endian, as IFO fields are stored. at() throws when the offset lies outside the image.
void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
  image.at(offset) = static_cast<std::uint8_t>(value >> 8);
  image.at(offset + 1) = static_cast<std::uint8_t>(value);
}

// High half first, so the four bytes come out most significant first.
void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
  Put16(image, offset, static_cast<std::uint16_t>(value >> 16));
  Put16(image, offset + 2, static_cast<std::uint16_t>(value));
}

std::vector<std::uint8_t> MakeVtsiImage(const ImageSpec& spec) {
  const std::size_t chains = spec.chain_times.size();
  // The table is an 8-byte header, then an 8-byte search pointer per chain, then a chain header
  // per chain. The file has one sector for VTSI_MAT plus the table rounded up to whole sectors, so
  // one short chain gives 2 sectors.
  const std::size_t table_size = 8 + 8 * chains + ifo::PgcGi::kSize * chains;
  const std::size_t sectors = 1 + (table_size + ifo::kSectorSize - 1) / ifo::kSectorSize;
  std::vector<std::uint8_t> image(sectors * ifo::kSectorSize, 0);

  std::memcpy(image.data(), "DVDVIDEO-VTS", 12);
  Put32(image, 0x1C, static_cast<std::uint32_t>(sectors - 1));  // last sector of the IFO
  Put16(image, 0x20, 0x0011);                                   // version 1.1
  Put32(image, 0x80, 0x7FF);                                    // last byte of VTSI_MAT
  // Sector 1 is where the table is written below, at kImagePgcit.
  Put32(image, ifo::VtsiMat::kVtsPgcitAt, 1);
  Put16(image, ifo::VtsiMat::kVideoAttributesAt, spec.video);
  Put16(image, ifo::VtsiMat::kAudioCountAt, static_cast<std::uint16_t>(spec.audio.size()));
  // The count is written as given, but records past the limit are not, so a spec with too many
  // streams yields an out-of-limit count.
  for (std::size_t i = 0; i < spec.audio.size() && i < ifo::kMaxAudioStreams; ++i) {
    std::copy(spec.audio[i].begin(), spec.audio[i].end(),
              image.begin() + static_cast<std::ptrdiff_t>(ifo::VtsiMat::kAudioAttributesAt + i * 8));
  }
  Put16(image, ifo::VtsiMat::kSubpictureCountAt, static_cast<std::uint16_t>(spec.subpictures.size()));
  for (std::size_t i = 0; i < spec.subpictures.size() && i < ifo::kMaxSubpictureStreams; ++i) {
    std::copy(spec.subpictures[i].begin(), spec.subpictures[i].end(),
              image.begin() + static_cast<std::ptrdiff_t>(ifo::VtsiMat::kSubpictureAttributesAt + i * 6));
  }

  Put16(image, kImagePgcit, static_cast<std::uint16_t>(chains));
  // The end address is the table's last byte, table_size - 1. ParseVtsPgcit needs this to reach
  // past the search pointers.
  Put32(image, kImagePgcit + 4, static_cast<std::uint32_t>(table_size - 1));
  for (std::size_t i = 0; i < chains; ++i) {
    const std::size_t pointer = kImagePgcit + 8 + 8 * i;
    image[pointer] = static_cast<std::uint8_t>(0x80 | (i + 1));  // entry chain of title i + 1
    const std::size_t chain = 8 + 8 * chains + ifo::PgcGi::kSize * i;
    // Chain headers follow all the pointers, and their offsets count from the start of the table.
    Put32(image, pointer + 4, static_cast<std::uint32_t>(chain));
    std::copy(spec.chain_times[i].begin(), spec.chain_times[i].end(),
              image.begin() + static_cast<std::ptrdiff_t>(kImagePgcit + chain + ifo::PgcGi::kPlaybackTimeAt));
  }
  return image;
}

}  // namespace ifo_test
