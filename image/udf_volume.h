// Reading a UDF volume from an image: anchor, volume descriptor sequence,
// file set, root directory, VIDEO_TS and the file entries of its files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/entry.h"
#include "image/source.h"
#include "image/udf.h"

namespace image::udf {

struct Volume {
  std::string label;                  // logical volume identifier
  std::vector<Partition> partitions;  // by partition reference number
  AllocationDescriptor root;          // the root directory's ICB
};

// The volume, when an anchor (sector 256, else the last sector or 256 before
// it), a partition descriptor, a logical volume descriptor with 2048-byte
// blocks and a file set descriptor are found and pass their checks.
std::optional<Volume> ReadVolume(const platform::ByteSource& source);

// The entries of the root's VIDEO_TS directory (name found without regard to
// case), in no particular order; nothing when it cannot be found or read.
std::optional<std::vector<Entry>> ListVideoTs(const platform::ByteSource& source, const Volume& volume);

// Image offset of `length` bytes at `address`, when they lie inside a usable
// partition.
std::optional<std::uint64_t> BlockOffset(const std::vector<Partition>& partitions, LbAddr address,
                                         std::uint64_t length);

// Where the file whose ICB is at `icb` keeps its bytes.
std::optional<FileData> ReadFileData(const platform::ByteSource& source, const std::vector<Partition>& partitions,
                                     LbAddr icb);

// The file whose ICB is at `icb` as one run of the image's bytes, as
// image::OpenFile gives it: nothing when its extents cannot be read, do not
// follow one another or run past the image's end.
std::optional<Extent> ReadFileRun(const platform::ByteSource& source, const std::vector<Partition>& partitions,
                                  LbAddr icb);

}  // namespace image::udf
