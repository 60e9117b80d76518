// UDF descriptor parsing: every field through the bounds-checked helpers,
// every length checked against the bytes given.
#include "image/udf.h"

#include <algorithm>
#include <array>

#include "image/text.h"

namespace image::udf {

namespace {

// Field offsets, bytes from the start of each descriptor (tag included).
constexpr std::size_t kTagChecksumOffset = 4;
constexpr std::size_t kAnchorMainOffset = 16;     // extent_ad
constexpr std::size_t kAnchorReserveOffset = 24;  // extent_ad
constexpr std::size_t kPdNumberOffset = 22;       // 2 bytes
constexpr std::size_t kPdStartOffset = 188;       // 4 bytes, sector
constexpr std::size_t kPdLengthOffset = 192;      // 4 bytes, blocks
constexpr std::size_t kLvdIdentifierOffset = 84;  // dstring of 128 bytes
constexpr std::size_t kLvdIdentifierSize = 128;
constexpr std::size_t kLvdBlockSizeOffset = 212;       // 4 bytes
constexpr std::size_t kLvdFileSetOffset = 248;         // long_ad
constexpr std::size_t kLvdMapTableLengthOffset = 264;  // 4 bytes
constexpr std::size_t kLvdMapCountOffset = 268;        // 4 bytes
constexpr std::size_t kLvdMapsOffset = 440;
constexpr std::size_t kFsdRootOffset = 400;                 // long_ad
constexpr std::size_t kIcbTagOffset = 16;                   // 20 bytes
constexpr std::size_t kIcbStrategyOffset = 4;               // 2 bytes, into the ICB tag
constexpr std::size_t kIcbFileTypeOffset = 11;              // 1 byte
constexpr std::size_t kIcbFlagsOffset = 18;                 // 2 bytes
constexpr std::size_t kFeInformationLengthOffset = 56;      // 8 bytes, both entry kinds
constexpr std::size_t kFeEaLengthOffset = 168;              // 4 bytes (file entry)
constexpr std::size_t kEfeEaLengthOffset = 208;             // 4 bytes (extended file entry)
constexpr std::size_t kFidCharacteristicsOffset = 18;       // 1 byte
constexpr std::size_t kFidIdentifierLengthOffset = 19;      // 1 byte
constexpr std::size_t kFidIcbOffset = 20;                   // long_ad
constexpr std::size_t kFidImplementationLengthOffset = 36;  // 2 bytes
constexpr std::size_t kFidFixedSize = 38;                   // bytes before the implementation use
constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;           // allocation descriptor length bits

std::optional<ExtentAd> ParseExtentAd(platform::Bytes bytes, std::size_t offset) {
  const auto length = platform::read_le32(bytes, offset);
  const auto location = platform::read_le32(bytes, offset + 4);
  if (!length || !location) return std::nullopt;
  return ExtentAd{*length, *location};
}

// The CRC of each byte value: the CRC of bytes then takes one lookup a byte.
constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    unsigned crc = value << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1;
    table[value] = static_cast<std::uint16_t>(crc);
  }
  return table;
}();

}  // namespace

std::uint16_t Crc(platform::Bytes bytes) {
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : bytes) crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[(crc >> 8) ^ byte]);
  return crc;
}

std::uint8_t TagChecksum(platform::Bytes tag) {
  const platform::Bytes bytes = tag.first(std::min(tag.size(), kTagSize));
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  if (bytes.size() > kTagChecksumOffset) sum -= bytes[kTagChecksumOffset];
  return static_cast<std::uint8_t>(sum);
}

std::optional<DescriptorTag> ParseDescriptorTag(platform::Bytes bytes, std::optional<std::uint32_t> location) {
  if (!platform::Holds(bytes, 0, kTagSize)) return std::nullopt;
  DescriptorTag tag;
  tag.identifier = platform::read_le16(bytes, 0).value_or(0);
  tag.version = platform::read_le16(bytes, 2).value_or(0);
  const auto checksum = platform::read_u8(bytes, kTagChecksumOffset);
  tag.crc = platform::read_le16(bytes, 8).value_or(0);
  tag.crc_length = platform::read_le16(bytes, 10).value_or(0);
  tag.location = platform::read_le32(bytes, 12).value_or(0);
  if (checksum != TagChecksum(bytes.first(kTagSize))) return std::nullopt;
  if (tag.version != 2 && tag.version != 3) return std::nullopt;
  if (location && tag.location != *location) return std::nullopt;
  const auto covered = platform::read_span(bytes, kTagSize, tag.crc_length);
  if (!covered || Crc(*covered) != tag.crc) return std::nullopt;
  return tag;
}

std::optional<AnchorVolumeDescriptorPointer> ParseAnchor(platform::Bytes bytes) {
  const auto main = ParseExtentAd(bytes, kAnchorMainOffset);
  const auto reserve = ParseExtentAd(bytes, kAnchorReserveOffset);
  if (!main || !reserve) return std::nullopt;
  return AnchorVolumeDescriptorPointer{*main, *reserve};
}

std::optional<PartitionDescriptor> ParsePartitionDescriptor(platform::Bytes bytes) {
  const auto number = platform::read_le16(bytes, kPdNumberOffset);
  const auto start = platform::read_le32(bytes, kPdStartOffset);
  const auto length = platform::read_le32(bytes, kPdLengthOffset);
  if (!number || !start || !length) return std::nullopt;
  return PartitionDescriptor{*number, *start, *length};
}

std::optional<LogicalVolumeDescriptor> ParseLogicalVolumeDescriptor(platform::Bytes bytes) {
  LogicalVolumeDescriptor lvd;
  // A dstring: the last byte tells how many of the others are in use.
  const auto field = platform::read_span(bytes, kLvdIdentifierOffset, kLvdIdentifierSize);
  const auto block_size = platform::read_le32(bytes, kLvdBlockSizeOffset);
  const auto file_set = ParseLongAd(bytes, kLvdFileSetOffset);
  const auto table_length = platform::read_le32(bytes, kLvdMapTableLengthOffset);
  const auto map_count = platform::read_le32(bytes, kLvdMapCountOffset);
  if (!field || !block_size || !file_set || !table_length || !map_count) return std::nullopt;
  const std::size_t used = field->back();
  if (used >= kLvdIdentifierSize) return std::nullopt;
  const auto identifier = OstaLabelToUtf8(field->first(used));
  if (!identifier) return std::nullopt;
  lvd.identifier = LabelFromText(*identifier);
  lvd.block_size = *block_size;
  lvd.file_set = *file_set;

  const auto table = platform::read_span(bytes, kLvdMapsOffset, *table_length);
  if (!table) return std::nullopt;
  std::size_t offset = 0;
  for (std::uint32_t i = 0; i < *map_count; ++i) {
    const auto type = platform::read_u8(*table, offset);
    const auto length = platform::read_u8(*table, offset + 1);
    if (!type || !length || *length < 2 || !platform::Holds(*table, offset, *length)) return std::nullopt;
    PartitionMap map{*type, 0};
    if (*type == 1) {
      const auto number = platform::read_le16(*table, offset + 4);
      if (*length != 6 || !number) return std::nullopt;
      map.partition_number = *number;
    }
    lvd.maps.push_back(map);
    offset += *length;
  }
  return lvd;
}

std::optional<FileSetDescriptor> ParseFileSetDescriptor(platform::Bytes bytes) {
  const auto root = ParseLongAd(bytes, kFsdRootOffset);
  if (!root) return std::nullopt;
  return FileSetDescriptor{*root};
}

std::optional<FileEntry> ParseFileEntry(platform::Bytes bytes, std::uint16_t identifier) {
  if (identifier != kFileEntry && identifier != kExtendedFileEntry) return std::nullopt;
  const std::size_t ea_length_offset = identifier == kFileEntry ? kFeEaLengthOffset : kEfeEaLengthOffset;
  const auto strategy = platform::read_le16(bytes, kIcbTagOffset + kIcbStrategyOffset);
  const auto file_type = platform::read_u8(bytes, kIcbTagOffset + kIcbFileTypeOffset);
  const auto flags = platform::read_le16(bytes, kIcbTagOffset + kIcbFlagsOffset);
  const auto information_length = platform::read_le64(bytes, kFeInformationLengthOffset);
  const auto ea_length = platform::read_le32(bytes, ea_length_offset);
  const auto ads_length = platform::read_le32(bytes, ea_length_offset + 4);
  if (!strategy || !file_type || !flags || !information_length || !ea_length || !ads_length) return std::nullopt;
  // Extended attributes, then the descriptors, both inside the block.
  const std::size_t fixed = ea_length_offset + 8;
  if (!platform::Holds(bytes, fixed, *ea_length) || !platform::Holds(bytes, fixed + *ea_length, *ads_length))
    return std::nullopt;
  FileEntry entry;
  entry.strategy = *strategy;
  entry.file_type = *file_type;
  entry.ad_kind = static_cast<std::uint8_t>(*flags & 0x7);
  entry.information_length = *information_length;
  entry.ads_offset = fixed + *ea_length;
  entry.ads_length = *ads_length;
  return entry;
}

std::optional<AllocationDescriptor> ParseShortAd(platform::Bytes bytes, std::size_t offset, std::uint16_t partition) {
  const auto length = platform::read_le32(bytes, offset);
  const auto position = platform::read_le32(bytes, offset + 4);
  if (!length || !position) return std::nullopt;
  return AllocationDescriptor{*length & kLengthMask, static_cast<std::uint8_t>(*length >> 30),
                              LbAddr{*position, partition}};
}

std::optional<AllocationDescriptor> ParseLongAd(platform::Bytes bytes, std::size_t offset) {
  const auto length = platform::read_le32(bytes, offset);
  const auto block = platform::read_le32(bytes, offset + 4);
  const auto partition = platform::read_le16(bytes, offset + 8);
  if (!length || !block || !partition || !platform::Holds(bytes, offset, kLongAdSize)) return std::nullopt;
  return AllocationDescriptor{*length & kLengthMask, static_cast<std::uint8_t>(*length >> 30),
                              LbAddr{*block, *partition}};
}

std::optional<FileIdentifierDescriptor> ParseFileIdentifier(platform::Bytes bytes, std::size_t offset) {
  if (offset > bytes.size()) return std::nullopt;
  const platform::Bytes rest = bytes.subspan(offset);
  const auto characteristics = platform::read_u8(rest, kFidCharacteristicsOffset);
  const auto identifier_length = platform::read_u8(rest, kFidIdentifierLengthOffset);
  const auto icb = ParseLongAd(rest, kFidIcbOffset);
  const auto implementation_length = platform::read_le16(rest, kFidImplementationLengthOffset);
  if (!characteristics || !identifier_length || !icb || !implementation_length) return std::nullopt;
  const std::size_t used = kFidFixedSize + *implementation_length + *identifier_length;
  const std::size_t size = (used + 3) / 4 * 4;
  if (!platform::Holds(rest, 0, used)) return std::nullopt;
  // The tag's CRC may cover the descriptor only as far as the bytes go.
  const auto tag = ParseDescriptorTag(rest.first(std::min(size, rest.size())), std::nullopt);
  if (!tag || tag->identifier != kFileIdentifierDescriptor) return std::nullopt;
  const auto identifier = platform::read_span(rest, kFidFixedSize + *implementation_length, *identifier_length);
  if (!identifier) return std::nullopt;
  return FileIdentifierDescriptor{*characteristics, *icb, *identifier, size};
}

}  // namespace image::udf
