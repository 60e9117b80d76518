// Bounds on what the image reader reads, so that no damaged image can make it
// read much, loop or take long.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image {

// Volume descriptors read from a sequence (UDF) or from sector 16 on (ISO 9660).
inline constexpr std::uint32_t kMaxVolumeDescriptors = 32;
// Bytes of one directory (the root or VIDEO_TS), read whole: a DVD-Video
// directory takes a few KiB, at most some 150 KiB for the 1 200 files a disc
// can hold. It bounds the entries too: an entry named as on a DVD takes 52
// bytes as a UDF file identifier and 48 as an ISO 9660 record (128 with the
// Rock Ridge fields xorriso adds), so 8 000 entries and more fit. A larger
// directory is reported as such (Status::TooLarge), never taken for a
// missing one.
inline constexpr std::uint64_t kMaxDirectoryBytes = 1024 * 1024;
// Extents of one file.
inline constexpr std::size_t kMaxExtents = 256;

}  // namespace image
