// The image reader's entry points: which file system to read, and files as views.
#include "image/image.h"

#include <algorithm>

#include "image/iso9660.h"
#include "image/text.h"
#include "image/udf_volume.h"
#include "platform/ascii.h"

namespace image {

namespace {

// Byte order of the names with ASCII letters in lower case.
bool FoldedLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(platform::LowerAscii(x)) < static_cast<unsigned char>(platform::LowerAscii(y));
  });
}

void SortByName(Disc& disc) {
  std::vector<Entry>& entries = disc.entries;
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  disc.by_folded_name.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) disc.by_folded_name[i] = i;
  // Stable: of names equal without case, the first in the listing comes first.
  std::stable_sort(disc.by_folded_name.begin(), disc.by_folded_name.end(),
                   [&entries](std::size_t a, std::size_t b) { return FoldedLess(entries[a].name, entries[b].name); });
}

}  // namespace

Disc ReadDisc(const Source& source) {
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

const Entry* FindEntry(const Disc& disc, std::string_view name) {
  const auto found = std::lower_bound(
      disc.by_folded_name.begin(), disc.by_folded_name.end(), name,
      [&disc](std::size_t index, std::string_view wanted) { return FoldedLess(disc.entries[index].name, wanted); });
  if (found == disc.by_folded_name.end() || *found >= disc.entries.size()) return nullptr;
  const Entry& entry = disc.entries[*found];
  return platform::EqualIgnoringAsciiCase(entry.name, name) ? &entry : nullptr;
}

std::optional<FileData> ReadFileData(const Source& source, const Disc& disc, const Entry& entry) {
  if (entry.udf) return udf::ReadFileData(source, disc.partitions, udf::LbAddr{entry.icb_block, entry.icb_partition});
  FileData data;
  for (const Extent& extent : entry.extents) data.size += extent.length;
  data.extents = entry.extents;
  return data;
}

std::optional<View> OpenFile(const Source& source, const Disc& disc, const Entry& entry) {
  if (entry.is_folder) return std::nullopt;
  const auto data = ReadFileData(source, disc, entry);
  if (!data) return std::nullopt;
  if (data->extents.empty()) return View{0, 0};
  std::uint64_t end = data->extents.front().offset;
  for (const Extent& extent : data->extents) {
    // A later extent must start where the one before it ended.
    if (extent.offset != end || extent.length > source.size || end > source.size - extent.length) {
      return std::nullopt;
    }
    end += extent.length;
  }
  return View{data->extents.front().offset, end - data->extents.front().offset};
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
