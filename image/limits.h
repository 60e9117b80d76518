// Bounds on what the image reader reads, so that no damaged image can make it
// read much, loop or take long.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image {

// Volume descriptors read from a sequence (UDF) or from sector 16 on (ISO 9660).
inline constexpr std::uint32_t kMaxVolumeDescriptors = 32;
// platform::Bytes of one directory (root or VIDEO_TS); a DVD-Video directory needs a few KiB.
inline constexpr std::uint64_t kMaxDirectoryBytes = 256 * 1024;
// Entries of one directory.
inline constexpr std::size_t kMaxDirectoryEntries = 4096;
// Extents of one file.
inline constexpr std::size_t kMaxExtents = 256;

}  // namespace image
