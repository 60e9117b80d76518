// Test helper: finds the structures of a good fixture image (see test_layout.h).
#include "image/test_layout.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

#include "image/iso9660.h"
#include "image/text.h"
#include "image/udf.h"
#include "platform/fields.h"

namespace image_test {

namespace {

constexpr std::size_t kSector = 2048;

std::size_t Le32(const std::vector<std::uint8_t>& image, std::size_t offset) {
  return platform::read_le32(image, offset).value_or(0);
}

// The first short_ad of the file entry at `entry`, as an image offset.
std::size_t FirstExtent(const std::vector<std::uint8_t>& image, std::size_t partition_start, std::size_t entry) {
  const auto parsed = image::udf::ParseFileEntry(platform::Bytes(image).subspan(entry, kSector),
                                                 platform::read_le16(image, entry).value_or(0));
  if (!parsed) return 0;
  return partition_start + Le32(image, entry + parsed->ads_offset + 4) * kSector;
}

// Offset of the file identifier named `name` in the directory data at `data`,
// and the image offset of its ICB.
std::pair<std::size_t, std::size_t> FindIdentifier(const std::vector<std::uint8_t>& image, std::size_t partition_start,
                                                   std::size_t data, std::string_view name) {
  const platform::Bytes bytes = platform::Bytes(image).subspan(data, kSector);
  for (std::size_t at = 0; at < bytes.size();) {
    const auto fid = image::udf::ParseFileIdentifier(bytes, at);
    if (!fid) break;
    if (image::OstaToUtf8(fid->identifier) == std::string(name)) {
      return {data + at, partition_start + fid->icb.location.block * kSector};
    }
    at += fid->size;
  }
  return {0, 0};
}

// Offset of the record named `name` in the directory at `data`.
std::size_t FindRecord(const std::vector<std::uint8_t>& image, std::size_t data, std::string_view name) {
  const platform::Bytes bytes = platform::Bytes(image).subspan(data, kSector);
  for (std::size_t at = 0; at < bytes.size() && bytes[at] != 0;) {
    const auto record = image::iso9660::ParseDirectoryRecord(bytes, at);
    if (!record) break;
    if (std::string_view(reinterpret_cast<const char*>(record->name.data()), record->name.size()) == name) {
      return data + at;
    }
    at += record->length;
  }
  return 0;
}

}  // namespace

std::string ImageFolder() {
  const char* folder = std::getenv("LEMEZOLV_IMAGE_DIR");
  return folder == nullptr ? std::string() : std::string(folder);
}

bool ImagesMissing() { return !ImageFolder().empty() && !std::ifstream(ImageFolder() + "/sample-udf.iso"); }

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

UdfLayout LocateUdf(const std::vector<std::uint8_t>& image) {
  UdfLayout at;
  at.anchor = 256 * kSector;
  const std::size_t main = Le32(image, at.anchor + 20) * kSector;
  for (std::size_t sector = main; sector < main + 16 * kSector; sector += kSector) {
    const auto id = platform::read_le16(image, sector).value_or(0);
    if (id == image::udf::kPartitionDescriptor && at.partition_descriptor == 0) {
      at.partition_descriptor = sector;
      at.partition_start = Le32(image, sector + 188) * kSector;
    }
    if (id == image::udf::kLogicalVolumeDescriptor && at.logical_volume == 0) at.logical_volume = sector;
    if (id == image::udf::kTerminatingDescriptor) break;
  }
  at.file_set = at.partition_start + Le32(image, at.logical_volume + 248 + 4) * kSector;
  at.root_entry = at.partition_start + Le32(image, at.file_set + 400 + 4) * kSector;
  at.root_data = FirstExtent(image, at.partition_start, at.root_entry);
  std::tie(at.video_ts_identifier, at.video_ts_entry) =
      FindIdentifier(image, at.partition_start, at.root_data, "VIDEO_TS");
  at.video_ts_data = FirstExtent(image, at.partition_start, at.video_ts_entry);
  at.title_set_entry = FindIdentifier(image, at.partition_start, at.video_ts_data, "VTS_01_0.IFO").second;
  return at;
}

IsoLayout LocateIso(const std::vector<std::uint8_t>& image) {
  IsoLayout at;
  at.primary = 16 * kSector;
  at.root_data = Le32(image, at.primary + 156 + 2) * kSector;
  at.video_ts_record = FindRecord(image, at.root_data, "VIDEO_TS");
  at.video_ts_data = Le32(image, at.video_ts_record + 2) * kSector;
  at.title_set_record = FindRecord(image, at.video_ts_data, "VTS_01_0.IFO;1");
  return at;
}

namespace {

// The name of the `number`th file added: X0000001.BUP and on, as long as
// VTS_01_0.BUP.
std::string AddedName(std::size_t number) {
  std::string digits = std::to_string(number);
  return "X" + std::string(7 - digits.size(), '0') + digits + ".BUP";
}

// `bytes` written at the image's end, from a sector's start: that sector.
std::size_t Append(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& bytes) {
  image.resize((image.size() + kSector - 1) / kSector * kSector);
  const std::size_t at = image.size();
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize((image.size() + kSector - 1) / kSector * kSector);
  return at / kSector;
}

}  // namespace

void AddUdfFiles(std::vector<std::uint8_t>& image, std::size_t count) {
  const UdfLayout at = LocateUdf(image);
  const std::size_t length = platform::read_le32(image, at.video_ts_entry + 56).value_or(0);
  std::vector<std::uint8_t> data(image.begin() + static_cast<std::ptrdiff_t>(at.video_ts_data),
                                 image.begin() + static_cast<std::ptrdiff_t>(at.video_ts_data + length));
  const std::size_t model = FindIdentifier(image, at.partition_start, at.video_ts_data, "VTS_01_0.BUP").first;
  const auto fid = image::udf::ParseFileIdentifier(image, model);
  const std::size_t name_at =
      38 + platform::read_le16(image, model + 36).value_or(0) + 1;  // after the compression byte
  for (std::size_t number = 1; number <= count; ++number) {
    const std::size_t added = data.size();
    data.insert(data.end(), image.begin() + static_cast<std::ptrdiff_t>(model),
                image.begin() + static_cast<std::ptrdiff_t>(model + fid->size));
    const std::string name = AddedName(number);
    std::copy(name.begin(), name.end(), data.begin() + static_cast<std::ptrdiff_t>(added + name_at));
    Retag(data, added);
  }
  const std::size_t sector = Append(image, data);
  for (const std::size_t pd : {at.partition_descriptor, at.partition_descriptor + 16 * kSector}) {
    Put32(image, pd + 192, 0x7FFFFFF0);  // its length, in blocks
    Retag(image, pd);
  }
  // The directory's one short_ad and its information length.
  const std::size_t ad = at.video_ts_entry + 176 + Le32(image, at.video_ts_entry + 168);
  Put32(image, ad, static_cast<std::uint32_t>(data.size()));
  Put32(image, ad + 4, static_cast<std::uint32_t>(sector - at.partition_start / kSector));
  Put32(image, at.video_ts_entry + 56, static_cast<std::uint32_t>(data.size()));
  Retag(image, at.video_ts_entry);
}

void AddIsoFiles(std::vector<std::uint8_t>& image, std::size_t count) {
  const IsoLayout at = LocateIso(image);
  // The records as they are, then the added ones; none crosses a sector's end.
  std::vector<std::vector<std::uint8_t>> records;
  const std::size_t length = Le32(image, at.video_ts_record + 10);
  for (std::size_t sector = at.video_ts_data; sector < at.video_ts_data + length; sector += kSector) {
    for (std::size_t record = sector; record < sector + kSector && image[record] != 0; record += image[record]) {
      records.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(record),
                           image.begin() + static_cast<std::ptrdiff_t>(record + image[record]));
    }
  }
  const std::size_t model = FindRecord(image, at.video_ts_data, "VTS_01_0.BUP;1");
  for (std::size_t number = 1; number <= count; ++number) {
    std::vector<std::uint8_t>& record =
        records.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(model),
                             image.begin() + static_cast<std::ptrdiff_t>(model + image[model]));
    const std::string name = AddedName(number) + ";1";
    std::copy(name.begin(), name.end(), record.begin() + 33);
  }
  std::vector<std::uint8_t> data;
  for (const std::vector<std::uint8_t>& record : records) {
    if (data.size() % kSector + record.size() > kSector) data.resize((data.size() / kSector + 1) * kSector);
    data.insert(data.end(), record.begin(), record.end());
  }
  data.resize((data.size() + kSector - 1) / kSector * kSector);
  const std::size_t sector = Append(image, data);
  Put32(image, at.video_ts_record + 2, static_cast<std::uint32_t>(sector));  // the little-endian halves only
  Put32(image, at.video_ts_record + 10, static_cast<std::uint32_t>(data.size()));
}

void Retag(std::vector<std::uint8_t>& image, std::size_t offset) {
  // A CRC length past the bytes (a damage some rows make) covers what is there.
  const std::size_t crc_length =
      std::min<std::size_t>(platform::read_le16(image, offset + 10).value_or(0), image.size() - offset - 16);
  Put16(image, offset + 8, image::udf::Crc(platform::Bytes(image).subspan(offset + 16, crc_length)));
  image[offset + 4] = image::udf::TagChecksum(platform::Bytes(image).subspan(offset, 16));
}

void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::uint16_t value) {
  image[offset] = static_cast<std::uint8_t>(value);
  image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t value) {
  Put16(image, offset, static_cast<std::uint16_t>(value));
  Put16(image, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace image_test
