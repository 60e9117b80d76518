// The image reader's entry points: which file system to read, and files as views.
#include "image/image.h"

#include <algorithm>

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

Disc ReadDisc(const platform::ByteSource& source) {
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
