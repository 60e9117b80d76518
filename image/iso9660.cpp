// ISO 9660 and Joliet parsing and the directory walk: each record checked to
// lie inside its sector and its directory, each extent against the image.
#include "image/iso9660.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "image/limits.h"
#include "image/text.h"

namespace image::iso9660 {

namespace {

// Field offsets, bytes.
constexpr std::size_t kVdTypeOffset = 0;
constexpr std::size_t kVdStandardOffset = 1;  // "CD001"
constexpr std::size_t kVdVersionOffset = 6;
constexpr std::size_t kVdIdentifierOffset = 40;  // 32 bytes
constexpr std::size_t kVdIdentifierSize = 32;
constexpr std::size_t kVdEscapeOffset = 88;      // 32 bytes, supplementary only
constexpr std::size_t kVdBlockSizeOffset = 128;  // 2 bytes little-endian, then big-endian
constexpr std::size_t kVdRootOffset = 156;       // 34-byte directory record
constexpr std::size_t kDrExtendedOffset = 1;
constexpr std::size_t kDrExtentOffset = 2;       // 4 bytes little-endian, then big-endian
constexpr std::size_t kDrDataLengthOffset = 10;  // 4 bytes little-endian, then big-endian
constexpr std::size_t kDrFlagsOffset = 25;
constexpr std::size_t kDrNameLengthOffset = 32;
constexpr std::string_view kStandardIdentifier = "CD001";

// Joliet's escape sequences name UCS-2 levels 1 to 3: "%/@", "%/C", "%/E".
bool IsJolietEscape(platform::Bytes sector) {
  const auto escape = platform::read_span(sector, kVdEscapeOffset, 3);
  return escape && (*escape)[0] == '%' && (*escape)[1] == '/' &&
         ((*escape)[2] == '@' || (*escape)[2] == 'C' || (*escape)[2] == 'E');
}

// A name as shown: decoded, without the ";1" version or a bare trailing dot.
std::string NameOf(platform::Bytes stored, bool joliet) {
  std::string name = joliet ? Ucs2ToUtf8(stored) : Latin1ToUtf8(stored);
  const auto semicolon = name.rfind(';');
  if (semicolon != std::string::npos) name.erase(semicolon);
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

// Where a record's data lies (checked against the image where it is read).
Extent ExtentOf(const DirectoryRecord& record) {
  return Extent{(std::uint64_t{record.extent} + record.extended_attribute) * kSectorSize, record.data_length};
}

}  // namespace

std::optional<VolumeDescriptor> ParseVolumeDescriptor(platform::Bytes sector) {
  const auto type = platform::read_u8(sector, kVdTypeOffset);
  const auto standard = platform::read_span(sector, kVdStandardOffset, kStandardIdentifier.size());
  const auto version = platform::read_u8(sector, kVdVersionOffset);
  if (!type || !standard || !version || *version != 1) return std::nullopt;
  if (!std::equal(standard->begin(), standard->end(), kStandardIdentifier.begin())) return std::nullopt;
  VolumeDescriptor descriptor;
  descriptor.type = *type;
  if (*type != kPrimary && *type != kSupplementary) return descriptor;
  descriptor.joliet = *type == kSupplementary && IsJolietEscape(sector);
  const auto identifier = platform::read_span(sector, kVdIdentifierOffset, kVdIdentifierSize);
  const auto block_size = platform::read_le16(sector, kVdBlockSizeOffset);
  const auto root = ParseDirectoryRecord(sector, kVdRootOffset);
  if (!identifier || !block_size || !root) return std::nullopt;
  descriptor.identifier = LabelFromText(descriptor.joliet ? Ucs2ToUtf8(*identifier) : ByteLabelToUtf8(*identifier));
  descriptor.block_size = *block_size;
  descriptor.root = *root;
  return descriptor;
}

std::optional<DirectoryRecord> ParseDirectoryRecord(platform::Bytes bytes, std::size_t offset) {
  const auto length = platform::read_u8(bytes, offset);
  if (!length || *length < kDirectoryRecordFixedSize + 1 || !platform::Holds(bytes, offset, *length))
    return std::nullopt;
  const platform::Bytes record = bytes.subspan(offset, *length);
  const auto extended = platform::read_u8(record, kDrExtendedOffset);
  const auto extent = platform::read_le32(record, kDrExtentOffset);
  const auto data_length = platform::read_le32(record, kDrDataLengthOffset);
  const auto flags = platform::read_u8(record, kDrFlagsOffset);
  const auto name_length = platform::read_u8(record, kDrNameLengthOffset);
  if (!extended || !extent || !data_length || !flags || !name_length || *name_length == 0) return std::nullopt;
  // The name must end inside the record (a length of 255 never can).
  const auto name = platform::read_span(record, kDirectoryRecordFixedSize, *name_length);
  if (!name) return std::nullopt;
  return DirectoryRecord{*length, *extended, *extent, *data_length, *flags, *name};
}

std::vector<Volume> ReadVolumes(const platform::ByteSource& source) {
  std::optional<Volume> primary, joliet;
  for (std::uint32_t i = 0; i < kMaxVolumeDescriptors; ++i) {
    std::array<std::uint8_t, kSectorSize> sector{};
    const bool read = platform::ReadExactly(source, (std::uint64_t{kFirstVolumeDescriptor} + i) * kSectorSize, sector);
    const auto descriptor = read ? ParseVolumeDescriptor(sector) : std::nullopt;
    if (!descriptor || descriptor->type == kTerminator) break;
    if (descriptor->type != kPrimary && descriptor->type != kSupplementary) continue;
    if (descriptor->block_size != kSectorSize) continue;
    if (descriptor->type == kSupplementary && !descriptor->joliet) continue;
    auto& slot = descriptor->joliet ? joliet : primary;
    if (slot) continue;
    Entry root;
    root.is_folder = true;
    root.extents.push_back(ExtentOf(descriptor->root));
    slot = Volume{descriptor->joliet, descriptor->identifier, std::move(root)};
  }
  std::vector<Volume> volumes;
  if (joliet) volumes.push_back(*joliet);
  if (primary) volumes.push_back(*primary);
  return volumes;
}

Listing ListFolder(const platform::ByteSource& source, const Volume& volume, const Entry& folder) {
  if (folder.extents.empty()) return {};
  const Extent& extent = folder.extents.front();  // a directory lies in one extent
  if (extent.length > kMaxDirectoryBytes) return Listing{std::nullopt, true};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(extent.length));
  if (!platform::ReadExactly(source, extent.offset, bytes)) return {};
  std::vector<Entry> entries;
  bool continues = false;  // the last record said its file goes on in the next one
  for (std::size_t sector = 0; sector < bytes.size(); sector += kSectorSize) {
    // Records never cross a sector's end; a zero length byte ends the sector's records.
    const platform::Bytes part = platform::Bytes(bytes).subspan(sector, std::min(kSectorSize, bytes.size() - sector));
    for (std::size_t at = 0; at < part.size() && platform::read_u8(part, at) != 0;) {
      const auto record = ParseDirectoryRecord(part, at);
      if (!record) return {};
      at += record->length;
      if (record->name.size() == 1 && record->name[0] <= 1) continue;  // "." and ".."
      std::string name = NameOf(record->name, volume.joliet);
      if (continues && !entries.empty() && entries.back().name == name) {
        if (entries.back().extents.size() == kMaxExtents) return {};
        entries.back().extents.push_back(ExtentOf(*record));
      } else {
        Entry& entry = entries.emplace_back();
        entry.name = std::move(name);
        entry.is_folder = (record->flags & kDirectoryFlag) != 0;
        entry.extents.push_back(ExtentOf(*record));
      }
      continues = (record->flags & kMultiExtentFlag) != 0;
    }
  }
  return Listing{std::move(entries), false};
}

}  // namespace image::iso9660
