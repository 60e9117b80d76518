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
  Entry root;                         // the root directory, as a listing's entry
};

// The volume, when an anchor (sector 256, else the last sector or 256 before
// it), a partition descriptor, a logical volume descriptor with 2048-byte
// blocks and a file set descriptor are found and pass their checks.
std::optional<Volume> ReadVolume(const platform::ByteSource& source);

// The entries of the directory `folder` (an entry of a UDF listing, or the
// root), in the order of its file identifiers, parent and deleted ones left
// out; none when it cannot be read or is larger than kMaxDirectoryBytes.
Listing ListFolder(const platform::ByteSource& source, const std::vector<Partition>& partitions, const Entry& folder);

// Image offset of `length` bytes at `address`, when they lie inside a usable
// partition.
std::optional<std::uint64_t> BlockOffset(const std::vector<Partition>& partitions, LbAddr address,
                                         std::uint64_t length);

// Where the file whose ICB is at `icb` keeps its bytes.
std::optional<FileData> ReadFileData(const platform::ByteSource& source, const std::vector<Partition>& partitions,
                                     LbAddr icb);

}  // namespace image::udf
