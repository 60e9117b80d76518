// Bounds on what the image reader reads, so that no damaged image can make it
// read much, loop or take long.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image {

// Volume descriptors read from a sequence (UDF) or from sector 16 on (ISO 9660).
inline constexpr std::uint32_t kMaxVolumeDescriptors = 32;
// Bytes of one directory (the root or VIDEO_TS), read whole: a DVD-Video
// directory takes a few KiB. It bounds the entries too: a UDF file
// identifier takes at least 40 bytes and an ISO 9660 record 34, so some 5 000
// entries named as on a DVD fit. A larger directory is reported as such
// (Status::TooLarge), never taken for a missing one.
inline constexpr std::uint64_t kMaxDirectoryBytes = 256 * 1024;
// Extents of one file.
inline constexpr std::size_t kMaxExtents = 256;

}  // namespace image
