// The UDF volume walk: from the anchor to the VIDEO_TS directory's entries.
// Every block address is checked against its partition and every read
// against the image's size (ReadExactly).
#include "image/udf_volume.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "image/limits.h"
#include "image/text.h"

namespace image::udf {

namespace {

constexpr std::uint16_t kStrategyDirect = 4;  // ICB strategy type 4: one entry, no indirection

using Sector = std::array<std::uint8_t, kSectorSize>;

// Into `bytes`; false when the sector is not in the image or cannot be read.
bool ReadSector(const platform::ByteSource& source, std::uint64_t sector, Sector& bytes) {
  if (sector >= source.size / kSectorSize) return false;
  return platform::ReadExactly(source, sector * kSectorSize, bytes);
}

}  // namespace

std::optional<std::uint64_t> BlockOffset(const std::vector<Partition>& partitions, LbAddr address,
                                         std::uint64_t length) {
  if (address.partition >= partitions.size() || !partitions[address.partition].usable) return std::nullopt;
  const Partition& partition = partitions[address.partition];
  const std::uint64_t blocks = std::max<std::uint64_t>(1, (length + kSectorSize - 1) / kSectorSize);
  if (address.block >= partition.length || blocks > partition.length - address.block) return std::nullopt;
  return (partition.start + address.block) * kSectorSize;
}

namespace {

// A file entry (ICB) with its block and place.
struct Node {
  FileEntry entry;
  Sector block{};
  LbAddr address;
  std::uint64_t offset = 0;  // image offset of the block
};

// One descriptor block inside a partition, read into `block`, its tag checked
// (location: the block number); `offset` takes the block's place in the image.
std::optional<DescriptorTag> ReadDescriptor(const platform::ByteSource& source,
                                            const std::vector<Partition>& partitions, LbAddr address,
                                            std::uint64_t& offset, Sector& block) {
  const auto at = BlockOffset(partitions, address, kSectorSize);
  if (!at || !platform::ReadExactly(source, *at, block)) return std::nullopt;
  const auto tag = ParseDescriptorTag(block, address.block);
  if (!tag) return std::nullopt;
  offset = *at;
  return tag;
}

// Into `node`; false when the file entry cannot be read or is of no kind we
// follow.
bool ReadIcb(const platform::ByteSource& source, const std::vector<Partition>& partitions, LbAddr address, Node& node) {
  const auto tag = ReadDescriptor(source, partitions, address, node.offset, node.block);
  if (!tag) return false;
  const auto entry = ParseFileEntry(node.block, tag->identifier);
  if (!entry || entry->strategy != kStrategyDirect) return false;
  node.entry = *entry;
  node.address = address;
  return true;
}

// A listing's entry for the file entry at `icb`.
Entry EntryAt(std::string name, bool is_folder, LbAddr icb) {
  Entry entry;
  entry.name = std::move(name);
  entry.is_folder = is_folder;
  entry.udf = true;
  entry.icb_partition = icb.partition;
  entry.icb_block = icb.block;
  return entry;
}

// Where a file entry's data lies, extent by extent. Only recorded extents are
// followed: a file with unrecorded (sparse) extents or a continuation of its
// descriptors has no such list, and DVD-Video files never need either.
// Nothing when the extents cannot be given.
std::optional<FileData> Extents(const std::vector<Partition>& partitions, const Node& node) {
  const FileEntry& entry = node.entry;
  FileData data{entry.information_length, {}};
  if (entry.ad_kind == kEmbedded) {
    if (entry.information_length > entry.ads_length) return std::nullopt;
    data.extents.push_back(Extent{node.offset + entry.ads_offset, entry.information_length});
    return data;
  }
  if (entry.ad_kind != kShortAds && entry.ad_kind != kLongAds) return std::nullopt;
  const std::size_t step = entry.ad_kind == kShortAds ? kShortAdSize : kLongAdSize;
  const platform::Bytes ads = platform::Bytes(node.block).subspan(entry.ads_offset, entry.ads_length);
  std::uint64_t remaining = entry.information_length;
  for (std::size_t at = 0; at + step <= ads.size() && remaining > 0; at += step) {
    const auto ad = entry.ad_kind == kShortAds ? ParseShortAd(ads, at, node.address.partition) : ParseLongAd(ads, at);
    if (!ad || ad->length == 0) break;
    if (ad->type != kRecorded || data.extents.size() == kMaxExtents) return std::nullopt;
    const auto offset = BlockOffset(partitions, ad->location, ad->length);
    if (!offset) return std::nullopt;
    const std::uint64_t length = std::min<std::uint64_t>(ad->length, remaining);
    data.extents.push_back(Extent{*offset, length});
    remaining -= length;
  }
  if (remaining != 0) return std::nullopt;
  return data;
}

std::optional<AnchorVolumeDescriptorPointer> FindAnchor(const platform::ByteSource& source) {
  const std::uint64_t sectors = source.size / kSectorSize;
  // Sector 256 first; then the last sector and the one 256 before it, where
  // a recorder that left 256 unwritten puts its anchors.
  const std::uint64_t candidates[] = {kAnchorSector, sectors - 1, sectors - 1 - kAnchorSector};
  for (const std::uint64_t sector : candidates) {
    if (sectors <= kAnchorSector || sector >= sectors || sector < kAnchorSector) continue;
    Sector bytes{};
    if (!ReadSector(source, sector, bytes)) continue;
    const auto tag = ParseDescriptorTag(bytes, static_cast<std::uint32_t>(sector));
    if (tag && tag->identifier == kAnchorVolumeDescriptorPointer) return ParseAnchor(bytes);
  }
  return std::nullopt;
}

struct Sequence {
  std::vector<PartitionDescriptor> partitions;
  std::optional<LogicalVolumeDescriptor> logical_volume;
};

// The partition and logical volume descriptors of one volume descriptor
// sequence, read up to its terminator, its end or the first bad descriptor.
// Of several descriptors for one partition or volume the first is kept.
Sequence ReadSequence(const platform::ByteSource& source, ExtentAd extent) {
  Sequence sequence;
  const auto count =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(extent.length / kSectorSize, kMaxVolumeDescriptors));
  Sector bytes{};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t sector = std::uint64_t{extent.location} + i;
    if (!ReadSector(source, sector, bytes)) break;
    // A terminator ends the sequence, and so does a tag that fails its checks.
    const auto tag = ParseDescriptorTag(bytes, static_cast<std::uint32_t>(sector));
    if (!tag || tag->identifier == kTerminatingDescriptor) break;
    if (tag->identifier == kPartitionDescriptor) {
      const auto pd = ParsePartitionDescriptor(bytes);
      const bool known = pd && std::any_of(sequence.partitions.begin(), sequence.partitions.end(),
                                           [&](const PartitionDescriptor& p) { return p.number == pd->number; });
      if (pd && !known) sequence.partitions.push_back(*pd);
    } else if (tag->identifier == kLogicalVolumeDescriptor && !sequence.logical_volume) {
      sequence.logical_volume = ParseLogicalVolumeDescriptor(bytes);
    }
  }
  return sequence;
}

std::optional<Volume> VolumeOf(const platform::ByteSource& source, const Sequence& sequence) {
  if (!sequence.logical_volume || sequence.logical_volume->block_size != kSectorSize) return std::nullopt;
  const LogicalVolumeDescriptor& lvd = *sequence.logical_volume;
  Volume volume;
  volume.label = lvd.identifier;
  const std::uint64_t sectors = source.size / kSectorSize;
  for (const PartitionMap& map : lvd.maps) {
    Partition partition;
    for (const PartitionDescriptor& pd : sequence.partitions) {
      // A partition may run past the end of a cut-off image; each block read
      // is checked anyway. One that starts past the end is of no use.
      if (map.type == 1 && pd.number == map.partition_number && pd.start < sectors) {
        partition = Partition{true, pd.start, pd.length};
      }
    }
    volume.partitions.push_back(partition);
  }
  std::uint64_t offset = 0;
  Sector block{};
  const auto fsd = ReadDescriptor(source, volume.partitions, lvd.file_set.location, offset, block);
  if (!fsd || fsd->identifier != kFileSetDescriptor) return std::nullopt;
  const auto file_set = ParseFileSetDescriptor(block);
  if (!file_set) return std::nullopt;
  volume.root = EntryAt("", true, file_set->root.location);
  return volume;
}

}  // namespace

std::optional<Volume> ReadVolume(const platform::ByteSource& source) {
  const auto anchor = FindAnchor(source);
  if (!anchor) return std::nullopt;
  if (auto volume = VolumeOf(source, ReadSequence(source, anchor->main_sequence))) return volume;
  return VolumeOf(source, ReadSequence(source, anchor->reserve_sequence));
}

Listing ListFolder(const platform::ByteSource& source, const std::vector<Partition>& partitions, const Entry& folder) {
  Node node;
  if (!ReadIcb(source, partitions, LbAddr{folder.icb_block, folder.icb_partition}, node) ||
      node.entry.file_type != kFileTypeDirectory) {
    return {};
  }
  if (node.entry.information_length > kMaxDirectoryBytes) return Listing{std::nullopt, true};
  const auto data = Extents(partitions, node);
  if (!data) return {};
  // The extents' bytes joined, each read into its place: the file
  // identifiers may run on from one extent into the next.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(data->size));
  std::size_t filled = 0;
  for (const Extent& extent : data->extents) {
    const auto length = static_cast<std::size_t>(extent.length);
    if (!platform::ReadExactly(source, extent.offset, std::span(bytes).subspan(filled, length))) return {};
    filled += length;
  }
  std::vector<Entry> entries;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto fid = ParseFileIdentifier(bytes, at);
    if (!fid) return {};
    at += fid->size;
    if ((fid->characteristics & (kParent | kDeleted)) != 0) continue;
    std::optional<std::string> name = OstaToUtf8(fid->identifier);
    // A name in an unknown compression cannot be matched or shown.
    if (!name || name->empty()) continue;
    entries.push_back(EntryAt(std::move(*name), (fid->characteristics & kDirectory) != 0, fid->icb.location));
  }
  return Listing{std::move(entries), false};
}

std::optional<FileData> ReadFileData(const platform::ByteSource& source, const std::vector<Partition>& partitions,
                                     LbAddr icb) {
  Node node;
  if (!ReadIcb(source, partitions, icb, node)) return std::nullopt;
  return Extents(partitions, node);
}

}  // namespace image::udf
