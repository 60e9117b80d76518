// Test helper: the fixture images on disk, and where the structures of a
// good image lie, so that the damage tests can break one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace image_test {

// Folder of the images tools/make-fixture-images.sh made for this build
// (LEMEZOLV_IMAGE_DIR); empty when the test was started without it.
std::string ImageFolder();

// Whether that folder is named but holds no images: the script that makes
// them skips, making none, where genisoimage or xorriso is missing. The tests
// that read them are then skipped with kNoImages.
bool ImagesMissing();
inline constexpr const char* kNoImages = "no fixture images (the image_fixture_images test makes them)";

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

// Byte offsets in the image of the UDF structures on the path to the first
// title set, as genisoimage lays them out.
struct UdfLayout {
  std::size_t anchor = 0;
  std::size_t partition_descriptor = 0;
  std::size_t logical_volume = 0;
  std::size_t partition_start = 0;
  std::size_t file_set = 0;
  std::size_t root_entry = 0;
  std::size_t root_data = 0;
  std::size_t video_ts_identifier = 0;  // its file identifier descriptor in the root's data
  std::size_t video_ts_entry = 0;
  std::size_t video_ts_data = 0;
  std::size_t title_set_entry = 0;  // file entry of VTS_01_0.IFO
};
UdfLayout LocateUdf(const std::vector<std::uint8_t>& image);

// Byte offsets of the ISO 9660 (primary tree) structures on the same path.
struct IsoLayout {
  std::size_t primary = 0;
  std::size_t root_data = 0;
  std::size_t video_ts_record = 0;
  std::size_t video_ts_data = 0;
  std::size_t title_set_record = 0;  // VTS_01_0.IFO;1
};
IsoLayout LocateIso(const std::vector<std::uint8_t>& image);

// Grows VIDEO_TS by `count` files: copies of VTS_01_0.BUP's entry (the same
// data) named X0000001.BUP, X0000002.BUP and on, the grown directory written
// anew at the image's end. AddUdfFiles grows the UDF tree of a genisoimage
// bridge image (its partition made long enough to hold the new end),
// AddIsoFiles the tree of an ISO 9660 image made by xorriso.
void AddUdfFiles(std::vector<std::uint8_t>& image, std::size_t count);
void AddIsoFiles(std::vector<std::uint8_t>& image, std::size_t count);

// Writes the descriptor tag at `offset` again after its descriptor changed:
// CRC over its CRC length, then the checksum.
void Retag(std::vector<std::uint8_t>& image, std::size_t offset);

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value);

}  // namespace image_test
