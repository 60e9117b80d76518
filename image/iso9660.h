// ISO 9660 structures (ECMA-119) with the Joliet supplementary volume
// descriptor, the parse functions over their bytes, and the walk from the
// volume descriptors to the VIDEO_TS directory. Section numbers name the
// ECMA-119 clause each layout comes from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/entry.h"
#include "image/source.h"
#include "platform/fields.h"

namespace image::iso9660 {

inline constexpr std::uint32_t kFirstVolumeDescriptor = 16;   // sector
inline constexpr std::size_t kDirectoryRecordFixedSize = 33;  // bytes before the name

enum VolumeDescriptorType : std::uint8_t { kPrimary = 1, kSupplementary = 2, kTerminator = 255 };
enum FileFlags : std::uint8_t { kHiddenFlag = 0x01, kDirectoryFlag = 0x02, kMultiExtentFlag = 0x80 };

// Directory record (9.1).
struct DirectoryRecord {
  std::uint8_t length = 0;              // bytes of the record
  std::uint8_t extended_attribute = 0;  // blocks of extended attributes before the data
  std::uint32_t extent = 0;             // block
  std::uint32_t data_length = 0;        // bytes
  std::uint8_t flags = 0;
  platform::Bytes name;  // as stored: d-characters, or UCS-2 under Joliet; 0 and 1 are "." and ".."
};

// Primary (8.4) or supplementary (8.5) volume descriptor; other types keep
// only their type.
struct VolumeDescriptor {
  std::uint8_t type = 0;
  bool joliet = false;           // supplementary, with a Joliet escape sequence
  std::string identifier;        // volume identifier: LabelFromText (text.h)
  std::uint16_t block_size = 0;  // bytes
  DirectoryRecord root;          // primary and supplementary only
};

// The descriptor in one 2048-byte sector; nothing without "CD001", version 1.
std::optional<VolumeDescriptor> ParseVolumeDescriptor(platform::Bytes sector);

// The record at `offset`, when its length, name and fixed part lie inside `bytes`.
std::optional<DirectoryRecord> ParseDirectoryRecord(platform::Bytes bytes, std::size_t offset);

// A directory tree the image offers: Joliet's first when present, then the primary one.
struct Volume {
  bool joliet = false;
  std::string label;
  Entry root;  // the root directory, as a listing's entry
};

// The trees of an image with ISO 9660 descriptors at sector 16 and 2048-byte blocks.
std::vector<Volume> ReadVolumes(const platform::ByteSource& source);

// The entries of the directory `folder` (an entry of one of the volume's
// listings, or its root), in the order of its records, "." and ".." left
// out; the records of a multi-extent file joined into one entry with their
// extents. None when it cannot be read or is larger than kMaxDirectoryBytes.
Listing ListFolder(const platform::ByteSource& source, const Volume& volume, const Entry& folder);

}  // namespace image::iso9660
