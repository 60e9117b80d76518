// The image reader's entry points: which file system to read, and files as views.
#include "image/image.h"

#include <algorithm>
#include <memory>

#include "image/iso9660.h"
#include "image/text.h"
#include "image/udf_volume.h"
#include "platform/ascii.h"

namespace image {

namespace {

// Sorts `items` by `less`, keeping equal items in the order they came
// (stable). Mastering tools write a directory nearly in name order (a title
// set's files together, its .IFO first), which an insertion sort puts right
// in a step or two a name. A listing far from that order, where it would take
// steps by the million (4096 names reversed: 8 million), goes to
// std::stable_sort once the steps pass four a name.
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

// UDF first, then ISO 9660, as ReadDisc says.
Disc ReadFileSystems(const platform::ByteSource& source) {
  Disc disc;
  if (const auto volume = udf::ReadVolume(source)) {
    disc.file_system = FileSystem::Udf;
    disc.label = volume->label;
    disc.partitions = volume->partitions;
    if (auto entries = udf::ListVideoTs(source, *volume)) {
      disc.status = Status::Found;
      disc.entries = std::move(*entries);
      SortListing(disc);
      return disc;
    }
  }
  for (const iso9660::Volume& volume : iso9660::ReadVolumes(source)) {
    if (disc.file_system == FileSystem::None) {
      disc.file_system = volume.joliet ? FileSystem::Joliet : FileSystem::Iso9660;
      disc.label = volume.label;
    }
    if (auto entries = iso9660::ListVideoTs(source, volume)) {
      disc.status = Status::Found;
      disc.file_system = volume.joliet ? FileSystem::Joliet : FileSystem::Iso9660;
      disc.label = volume.label;
      disc.partitions.clear();
      disc.entries = std::move(*entries);
      SortListing(disc);
      return disc;
    }
  }
  disc.status = disc.file_system == FileSystem::None ? Status::NotAnImage : Status::NoVideoTs;
  return disc;
}

// DVD discs keep their main volume descriptor sequence here, after the volume
// recognition sequence and before the anchor (sector 256) that names it; its
// extent is at least 16 sectors long.
constexpr std::uint64_t kSequenceSector = 32;
constexpr std::size_t kSequenceSectors = 16;

// File entries in blocks that follow one another are read in one read, up to
// this many blocks.
constexpr std::uint64_t kMostHeldBlocks = 64;

// The run OpenFile gave from `through`, as an offset and length in the image.
std::optional<Extent> RunOf(const std::optional<platform::ByteSource>& file, const platform::ByteSource& through) {
  if (!file) return std::nullopt;
  return Extent{file->start - through.start, file->size};
}

}  // namespace

Disc ReadDisc(const platform::ByteSource& source) {
  // The sectors where a DVD keeps its volume descriptor sequence are read
  // first, in one read, so that the head goes forward through the disc: these
  // sectors, the anchor, the partition. Where the anchor names another place,
  // that is read; a sector of the ISO 9660 walk that lies here is not read
  // again. A failure of this read ahead says nothing: the walk's own read of
  // a sector it needs gives the system's error. (The buffer is not zeroed
  // first: only the bytes read are used.)
  const std::unique_ptr<std::uint8_t[]> ahead(new std::uint8_t[kSequenceSectors * kSectorSize]);
  platform::ByteSource quiet = source;
  quiet.read_error = nullptr;
  const auto got =
      platform::ReadBytes(quiet, kSequenceSector * kSectorSize, std::span(ahead.get(), kSequenceSectors * kSectorSize));
  const platform::HeldBytes held{source, kSequenceSector * kSectorSize, std::span(ahead.get(), got.value_or(0))};
  return ReadFileSystems(platform::HeldBytesOf(held));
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
  std::optional<Extent> run;
  if (entry.udf) {
    run = udf::ReadFileRun(source, disc.partitions, udf::LbAddr{entry.icb_block, entry.icb_partition});
  } else {
    run.emplace(Extent{entry.extents.empty() ? 0 : entry.extents.front().offset, 0});
    for (const Extent& extent : entry.extents) {
      if (!JoinExtent(*run, extent, source.size)) return std::nullopt;
    }
  }
  if (!run) return std::nullopt;
  return platform::SubRange(source, run->offset, run->length);
}

std::vector<std::optional<Extent>> ReadFileRuns(const platform::ByteSource& source, const Disc& disc,
                                                std::span<const Entry* const> files) {
  std::vector<std::optional<Extent>> runs(files.size());
  // The UDF file entries by their place in the image; every other file opens
  // without a read.
  std::vector<std::pair<std::uint64_t, std::size_t>> places;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Entry& entry = *files[i];
    const auto at = entry.udf && !entry.is_folder
                        ? udf::BlockOffset(disc.partitions, udf::LbAddr{entry.icb_block, entry.icb_partition}, 1)
                        : std::nullopt;
    if (at) {
      places.emplace_back(*at, i);
    } else {
      runs[i] = RunOf(OpenFile(source, disc, entry), source);
    }
  }
  std::sort(places.begin(), places.end());
  for (std::size_t first = 0; first < places.size();) {
    // The entries from `first` on whose blocks follow one another: one read.
    const std::uint64_t begin = places[first].first;
    std::size_t end = first + 1;
    while (end < places.size() && places[end].first - places[end - 1].first <= kSectorSize &&
           places[end].first - begin < kMostHeldBlocks * kSectorSize) {
      ++end;
    }
    if (end == first + 1) {
      // A file entry alone: OpenFile reads it straight into its place.
      const std::size_t file = places[first].second;
      runs[file] = RunOf(OpenFile(source, disc, *files[file]), source);
      first = end;
      continue;
    }
    const auto length = static_cast<std::size_t>(places[end - 1].first - begin + kSectorSize);
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[length]);
    // When the joined read fails, each file entry is read on its own, as
    // OpenFile reads it, and fails or not by itself (and gives the error).
    platform::ByteSource quiet = source;
    quiet.read_error = nullptr;
    const bool read = platform::ReadExactly(quiet, begin, std::span(bytes.get(), length));
    const platform::HeldBytes held{source, begin, std::span<const std::uint8_t>(bytes.get(), read ? length : 0)};
    const platform::ByteSource through = platform::HeldBytesOf(held);
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t file = places[i].second;
      runs[file] = RunOf(OpenFile(through, disc, *files[file]), through);
    }
    first = end;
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
