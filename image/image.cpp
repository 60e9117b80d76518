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

// Byte order of the names with ASCII letters in lower case, for names whose
// folded keys are equal: their first 16 bytes agree already.
bool FoldedLess(std::string_view a, std::string_view b) {
  const std::size_t end = std::min(a.size(), b.size());
  for (std::size_t i = std::min<std::size_t>(end, 16); i < end; ++i) {
    const auto x = static_cast<unsigned char>(platform::LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(platform::LowerAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Sorts `items` by `less`, a strict order of all of them. Mastering tools
// write a directory nearly in name order (a title set's files together, its
// .IFO first): an insertion sort puts that right in a few steps a name; once
// it has moved items more than a few times their number, std::sort does the
// rest. Either gives the one order `less` allows.
template <typename Item, typename Less>
void SortNearlyInOrder(std::vector<Item>& items, const Less& less) {
  std::size_t moves_left = 4 * items.size();
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (!less(items[i], items[i - 1])) continue;
    Item item = std::move(items[i]);
    std::size_t j = i;
    do {
      items[j] = std::move(items[j - 1]);
      --j;
    } while (j > 0 && less(item, items[j - 1]));
    items[j] = std::move(item);
    moves_left -= std::min(moves_left, i - j);
    if (moves_left == 0) {
      std::sort(items.begin(), items.end(), less);
      return;
    }
  }
}

// The entries in byte order of their names, and the case-blind index. Both
// sorts compare keys (platform::NameKeyOf) and move each entry once.
void SortByName(Disc& disc) {
  using Keyed = std::pair<platform::NameKey, std::size_t>;
  std::vector<Entry>& entries = disc.entries;
  std::vector<Keyed> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order[i] = {platform::NameKeyOf(entries[i].name), i};
  // Stable: of equal names the first listed stays first. A listing already
  // in this order moves nothing.
  const auto by_name = [&entries](const Keyed& a, const Keyed& b) {
    if (!(a.first == b.first)) return a.first < b.first;
    const int order_of_names = entries[a.second].name.compare(entries[b.second].name);  // the first 16 bytes agree
    return order_of_names != 0 ? order_of_names < 0 : a.second < b.second;
  };
  if (!std::is_sorted(order.begin(), order.end(), by_name)) {
    SortNearlyInOrder(order, by_name);
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const Keyed& keyed : order) sorted.push_back(std::move(entries[keyed.second]));
    entries = std::move(sorted);
  }

  disc.by_folded_name.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    disc.by_folded_name[i] = {platform::NameKeyOf(entries[i].name, true), i};
  const auto by_folded_name = [&entries](const Keyed& a, const Keyed& b) {
    if (!(a.first == b.first)) return a.first < b.first;
    if (FoldedLess(entries[a.second].name, entries[b.second].name)) return true;
    if (FoldedLess(entries[b.second].name, entries[a.second].name)) return false;
    return a.second < b.second;
  };
  SortNearlyInOrder(disc.by_folded_name, by_folded_name);
}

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
      SortByName(disc);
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
      SortByName(disc);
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
  const platform::NameKey key = platform::NameKeyOf(name, true);
  const auto found =
      std::lower_bound(disc.by_folded_name.begin(), disc.by_folded_name.end(), name,
                       [&disc, &key](const std::pair<platform::NameKey, std::size_t>& keyed, std::string_view wanted) {
                         if (!(keyed.first == key)) return keyed.first < key;
                         return FoldedLess(disc.entries[keyed.second].name, wanted);
                       });
  if (found == disc.by_folded_name.end() || found->second >= disc.entries.size()) return nullptr;
  const Entry& entry = disc.entries[found->second];
  // Mostly asked for in the case the listing holds it.
  if (entry.name == name) return &entry;
  return platform::EqualIgnoringAsciiCase(entry.name, name) ? &entry : nullptr;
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
