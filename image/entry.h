// What the image reader hands out about the files of a VIDEO_TS directory,
// whichever file system it read them from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace image {

// A run of bytes of the image.
struct Extent {
  std::uint64_t offset = 0;  // bytes from the start of the image
  std::uint64_t length = 0;  // bytes
};

// A file or folder of a listing (VIDEO_TS's, or the root's on the way).
struct Entry {
  std::string name;  // UTF-8; ISO 9660 names without their ";1" version
  bool is_folder = false;
  // ISO 9660 (and Joliet) directory records give the extents at once.
  std::vector<Extent> extents;
  // UDF gives the place of the file entry (ICB) that holds the extents; it is
  // read only when the file is opened, so a listing costs no extra reads.
  bool udf = false;
  std::uint16_t icb_partition = 0;  // partition reference number
  std::uint32_t icb_block = 0;      // logical block inside that partition
};

// What listing a folder gave: its entries; or none, and then whether the
// folder is larger than the reader reads (kMaxDirectoryBytes, limits.h)
// rather than unreadable.
struct Listing {
  std::optional<std::vector<Entry>> entries;
  bool too_large = false;
};

// A file's data: its length and where its bytes lie, in order.
struct FileData {
  std::uint64_t size = 0;  // bytes
  std::vector<Extent> extents;
};

// A UDF partition as the logical volume's partition map gives it.
struct Partition {
  bool usable = false;       // a type 1 map with a partition descriptor
  std::uint64_t start = 0;   // sector of its block 0 in the image
  std::uint64_t length = 0;  // blocks
};

}  // namespace image
