// The image reader's entry points: which file system to read, and files as views.
#include "image/image.h"

#include <algorithm>

#include "image/iso9660.h"
#include "image/udf_volume.h"
#include "platform/ascii.h"

namespace image {

namespace {

// Sorts `items` by `less`, keeping equal items in the order they came
// (stable). Mastering tools write a directory nearly in name order (a title
// set's files together, its .IFO first), which an insertion sort puts right
// in a step or two a name. A listing far from that order, where it would take
// steps by the million (4096 names reversed: 8 million), goes to
// std::stable_sort once the steps pass four a name. std::stable_sort alone
// gives the same order; the insertion sort stays only for the image run's
// instruction bound (docs/performance.md, "Special paths, one by one").
template <typename Item, typename Less>
void SortNearlyInOrder(std::vector<Item>& items, const Less& less) {
  std::size_t steps_left = 4 * items.size();
  for (std::size_t i = 1; i < items.size(); ++i) {
    for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) {
      if (steps_left-- == 0) {
        std::stable_sort(items.begin(), items.end(), less);
        return;
      }
      std::swap(items[j], items[j - 1]);
    }
  }
}

}  // namespace

void SortListing(Disc& disc) {
  std::vector<Entry>& entries = disc.entries;
  SortNearlyInOrder(entries, [](const Entry& a, const Entry& b) { return a.name < b.name; });
  // Each name in lower case with its place: of names equal so, the first
  // in `entries` comes first.
  disc.by_folded_name.clear();
  disc.by_folded_name.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    disc.by_folded_name.emplace_back(platform::LowerAsciiText(entries[i].name), i);
  SortNearlyInOrder(disc.by_folded_name, [](const auto& a, const auto& b) { return a.first < b.first; });
}

namespace {

// Whether two folders of one file system are the same: the same file entry
// (UDF) or the same data (ISO 9660).
bool SameFolder(const Entry& a, const Entry& b) {
  if (a.udf) return a.icb_block == b.icb_block && a.icb_partition == b.icb_partition;
  return !a.extents.empty() && !b.extents.empty() && a.extents.front().offset == b.extents.front().offset;
}

// The listing of VIDEO_TS, found in the root's listing without regard to
// ASCII case: the only folder entered below the root, and never the root
// again (the one loop such a walk can meet). `list` lists a folder of the
// file system the root belongs to. None when no VIDEO_TS lists; then
// `too_large` tells whether the root or a VIDEO_TS was too large to read.
template <typename List>
Listing ListVideoTs(const Entry& root, const List& list) {
  const Listing children = list(root);
  if (!children.entries) return children;
  Listing none;
  for (const Entry& child : *children.entries) {
    if (!child.is_folder || !platform::EqualIgnoringAsciiCase(child.name, "VIDEO_TS") || SameFolder(child, root)) {
      continue;
    }
    Listing files = list(child);
    if (files.entries) return files;
    none.too_large = none.too_large || files.too_large;
  }
  return none;
}

// UDF first, then ISO 9660, as ReadDisc says.
Disc ReadFileSystems(const platform::ByteSource& source) {
  Disc disc;
  bool too_large = false;
  const auto found = [&disc](FileSystem file_system, const std::string& label, std::vector<Entry>&& entries) {
    disc.status = Status::Found;
    disc.file_system = file_system;
    disc.label = label;
    disc.entries = std::move(entries);
    SortListing(disc);
  };
  if (const auto volume = udf::ReadVolume(source)) {
    disc.file_system = FileSystem::Udf;
    disc.label = volume->label;
    Listing listing = ListVideoTs(
        volume->root, [&](const Entry& folder) { return udf::ListFolder(source, volume->partitions, folder); });
    if (listing.entries) {
      disc.partitions = volume->partitions;
      found(FileSystem::Udf, volume->label, std::move(*listing.entries));
      return disc;
    }
    too_large = listing.too_large;
  }
  for (const iso9660::Volume& volume : iso9660::ReadVolumes(source)) {
    const FileSystem file_system = volume.joliet ? FileSystem::Joliet : FileSystem::Iso9660;
    if (disc.file_system == FileSystem::None) {
      disc.file_system = file_system;
      disc.label = volume.label;
    }
    Listing listing =
        ListVideoTs(volume.root, [&](const Entry& folder) { return iso9660::ListFolder(source, volume, folder); });
    if (listing.entries) {
      found(file_system, volume.label, std::move(*listing.entries));
      return disc;
    }
    too_large = too_large || listing.too_large;
  }
  if (disc.file_system == FileSystem::None) {
    disc.status = Status::NotAnImage;
  } else {
    disc.status = too_large ? Status::TooLarge : Status::NoVideoTs;
  }
  return disc;
}

// DVD discs keep their main volume descriptor sequence here, after the volume
// recognition sequence and before the anchor (sector 256) that names it; its
// extent is at least 16 sectors long.
constexpr std::uint64_t kSequenceSector = 32;
constexpr std::size_t kSequenceSectors = 16;

// Whether `next` starts where `run` ends and ends inside an image of
// `image_size` bytes: then `run` takes it in. A file read as one run of the
// image is made of such extents only.
bool JoinExtent(Extent& run, const Extent& next, std::uint64_t image_size) {
  const std::uint64_t end = run.offset + run.length;
  if (next.offset != end || next.length > image_size || end > image_size - next.length) return false;
  run.length += next.length;
  return true;
}

}  // namespace

Disc ReadDisc(const platform::ByteSource& source) {
  // The sectors where a DVD keeps its volume descriptor sequence are read
  // first, in one read, so that the head goes forward through the disc: these
  // sectors, the anchor, the partition. Where the anchor names another place,
  // that is read; a sector of the ISO 9660 walk that lies here is not read
  // again. A failure of this read ahead says nothing: the walk's own read of
  // a sector it needs gives the system's error.
  std::vector<std::uint8_t> ahead(kSequenceSectors * kSectorSize);
  const platform::Result<std::size_t> got = platform::ReadBytes(source, kSequenceSector * kSectorSize, ahead);
  ahead.resize(got ? *got : 0);
  const platform::ReadWatch walk(source);
  const platform::HeldBytes held{platform::WatchedBytes(walk), kSequenceSector * kSectorSize, ahead};
  Disc disc = ReadFileSystems(platform::HeldBytesOf(held));
  disc.read_error = walk.first_error;
  return disc;
}

const Entry* FindEntry(const Disc& disc, std::string_view name) {
  const std::string folded = platform::LowerAsciiText(std::string(name));
  const auto found = std::lower_bound(
      disc.by_folded_name.begin(), disc.by_folded_name.end(), folded,
      [](const std::pair<std::string, std::size_t>& item, const std::string& wanted) { return item.first < wanted; });
  if (found == disc.by_folded_name.end() || found->first != folded || found->second >= disc.entries.size())
    return nullptr;
  return &disc.entries[found->second];
}

std::optional<FileData> ReadFileData(const platform::ByteSource& source, const Disc& disc, const Entry& entry) {
  if (entry.udf) return udf::ReadFileData(source, disc.partitions, udf::LbAddr{entry.icb_block, entry.icb_partition});
  FileData data;
  for (const Extent& extent : entry.extents) data.size += extent.length;
  data.extents = entry.extents;
  return data;
}

std::optional<platform::ByteSource> OpenFile(const platform::ByteSource& source, const Disc& disc, const Entry& entry) {
  if (entry.is_folder) return std::nullopt;
  const std::optional<FileData> data = ReadFileData(source, disc, entry);
  if (!data) return std::nullopt;
  Extent run{data->extents.empty() ? 0 : data->extents.front().offset, 0};
  for (const Extent& extent : data->extents) {
    if (!JoinExtent(run, extent, source.size)) return std::nullopt;
  }
  return platform::SubRange(source, run.offset, run.length);
}

std::vector<std::optional<Extent>> ReadFileRuns(const platform::ByteSource& source, const Disc& disc,
                                                std::span<const Entry* const> files) {
  // Each file with the place of its UDF file entry (0 for an ISO 9660 file,
  // which opens without a read), in the order of those places.
  std::vector<std::pair<std::uint64_t, std::size_t>> order;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Entry& entry = *files[i];
    const auto at =
        entry.udf ? udf::BlockOffset(disc.partitions, {entry.icb_block, entry.icb_partition}, 1) : std::nullopt;
    order.emplace_back(at.value_or(0), i);
  }
  std::sort(order.begin(), order.end());
  std::vector<std::optional<Extent>> runs(files.size());
  for (const auto& place : order) {
    const std::size_t file = place.second;
    const auto bytes = OpenFile(source, disc, *files[file]);
    if (bytes) runs[file] = Extent{bytes->start - source.start, bytes->size};
  }
  return runs;
}

const char* FileSystemName(FileSystem file_system) {
  switch (file_system) {
    case FileSystem::Udf: return "udf";
    case FileSystem::Iso9660: return "iso9660";
    case FileSystem::Joliet: return "joliet";
    case FileSystem::None: break;
  }
  return "none";
}

}  // namespace image
