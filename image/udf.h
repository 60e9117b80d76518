// UDF structures (ECMA-167 as OSTA UDF 1.02 uses it on DVD-Video), one
// structure per on-disc descriptor, and the parse functions over their bytes.
// Section numbers name the ECMA-167 clause each layout comes from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fields.h"

namespace image::udf {

// Tag identifiers (3/7.2.1, 4/7.2.1).
enum TagIdentifier : std::uint16_t {
  kAnchorVolumeDescriptorPointer = 2,
  kPartitionDescriptor = 5,
  kLogicalVolumeDescriptor = 6,
  kTerminatingDescriptor = 8,
  kFileSetDescriptor = 256,
  kFileIdentifierDescriptor = 257,
  kFileEntry = 261,
  kExtendedFileEntry = 266,
};

inline constexpr std::uint32_t kAnchorSector = 256;    // first anchor, sector
inline constexpr std::size_t kTagSize = 16;            // bytes
inline constexpr std::uint8_t kFileTypeDirectory = 4;  // ICB tag file type (4/14.6.6)

// descriptor_tag (3/7.2): heads every descriptor.
struct DescriptorTag {
  std::uint16_t identifier = 0;
  std::uint16_t version = 0;     // 2 (UDF 1.02 to 2.00) or 3 (2.01 and later)
  std::uint16_t crc = 0;         // CRC-ITU-T of the crc_length bytes after the tag
  std::uint16_t crc_length = 0;  // bytes
  std::uint32_t location = 0;    // sector (volume descriptors) or logical block (others)
};

// extent_ad (3/7.1).
struct ExtentAd {
  std::uint32_t length = 0;    // bytes
  std::uint32_t location = 0;  // sector
};

// lb_addr (4/7.1).
struct LbAddr {
  std::uint32_t block = 0;      // logical block inside the partition
  std::uint16_t partition = 0;  // partition reference number
};

// Extent types in the top two bits of an allocation descriptor's length (4/14.14.1.1).
enum ExtentType : std::uint8_t { kRecorded = 0, kAllocated = 1, kUnallocated = 2, kContinuation = 3 };

// short_ad (4/14.14.1) and long_ad (4/14.14.2), with the type split off the length.
struct AllocationDescriptor {
  std::uint32_t length = 0;  // bytes, low 30 bits
  std::uint8_t type = kRecorded;
  LbAddr location;  // a short_ad's partition is that of its file entry
};
inline constexpr std::size_t kShortAdSize = 8;  // bytes
inline constexpr std::size_t kLongAdSize = 16;  // bytes

// anchor_volume_descriptor_pointer (3/10.2).
struct AnchorVolumeDescriptorPointer {
  ExtentAd main_sequence;
  ExtentAd reserve_sequence;
};

// partition_descriptor (3/10.5).
struct PartitionDescriptor {
  std::uint16_t number = 0;
  std::uint32_t start = 0;   // sector of the partition's block 0
  std::uint32_t length = 0;  // blocks
};

// One entry of the logical volume's partition map table (3/10.7): type 1
// names a partition descriptor; type 2 (sparable, virtual, metadata) is kept
// only as unsupported.
struct PartitionMap {
  std::uint8_t type = 0;
  std::uint16_t partition_number = 0;  // type 1 only
};

// logical_volume_descriptor (3/10.6).
struct LogicalVolumeDescriptor {
  std::string identifier;         // the volume's label: LabelFromText (text.h)
  std::uint32_t block_size = 0;   // bytes
  AllocationDescriptor file_set;  // long_ad of the file set descriptor
  std::vector<PartitionMap> maps;
};

// file_set_descriptor (4/14.1).
struct FileSetDescriptor {
  AllocationDescriptor root;  // long_ad of the root directory's ICB
};

// file_entry (4/14.9) and extended_file_entry (4/14.17): the fields both share.
enum AdKind : std::uint8_t { kShortAds = 0, kLongAds = 1, kExtendedAds = 2, kEmbedded = 3 };
struct FileEntry {
  std::uint16_t strategy = 0;            // ICB tag strategy type; 4 on DVD-Video
  std::uint8_t file_type = 0;            // ICB tag file type
  std::uint8_t ad_kind = 0;              // ICB tag flags bits 0-2
  std::uint64_t information_length = 0;  // bytes
  std::size_t ads_offset = 0;            // allocation descriptors (or embedded data), bytes into the block
  std::size_t ads_length = 0;            // bytes
};

// file_identifier_descriptor (4/14.4).
enum FileCharacteristics : std::uint8_t { kHidden = 1, kDirectory = 2, kDeleted = 4, kParent = 8 };
struct FileIdentifierDescriptor {
  std::uint8_t characteristics = 0;
  AllocationDescriptor icb;    // long_ad
  platform::Bytes identifier;  // OSTA compressed Unicode, compression byte first
  std::size_t size = 0;        // bytes the descriptor takes, padding included
};

// CRC-ITU-T (polynomial 0x1021, start 0) as descriptor tags use it (3/7.2.6).
std::uint16_t Crc(platform::Bytes bytes);

// Sum of the tag's bytes but its checksum byte, modulo 256 (3/7.2.3).
std::uint8_t TagChecksum(platform::Bytes tag);

// The tag at the start of `bytes`, checked: checksum, CRC over the bytes
// present, and, unless `location` is nothing, the recorded location.
std::optional<DescriptorTag> ParseDescriptorTag(platform::Bytes bytes, std::optional<std::uint32_t> location);

// Descriptors over one block's bytes, tag included and checked by the caller.
std::optional<AnchorVolumeDescriptorPointer> ParseAnchor(platform::Bytes bytes);
std::optional<PartitionDescriptor> ParsePartitionDescriptor(platform::Bytes bytes);
std::optional<LogicalVolumeDescriptor> ParseLogicalVolumeDescriptor(platform::Bytes bytes);
std::optional<FileSetDescriptor> ParseFileSetDescriptor(platform::Bytes bytes);
// `identifier` is the tag's: a file entry or an extended file entry.
std::optional<FileEntry> ParseFileEntry(platform::Bytes bytes, std::uint16_t identifier);
std::optional<AllocationDescriptor> ParseShortAd(platform::Bytes bytes, std::size_t offset, std::uint16_t partition);
std::optional<AllocationDescriptor> ParseLongAd(platform::Bytes bytes, std::size_t offset);
// The descriptor at `offset` of a directory's data, tag checked (no location:
// a directory's bytes are joined from its extents before they are parsed).
std::optional<FileIdentifierDescriptor> ParseFileIdentifier(platform::Bytes bytes, std::size_t offset);

}  // namespace image::udf
