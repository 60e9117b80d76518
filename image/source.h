// Where an image's bytes come from: a small read interface (a function
// pointer and its context), over an open file through the platform layer or
// over bytes in memory for tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace image {

inline constexpr std::size_t kSectorSize = 2048;  // bytes; the only block size read

// Reads up to `count` bytes at `offset` into `buffer` and gives how many it
// read: fewer only at the end of the image or on a read error.
using ReadFunction = std::size_t (*)(void* context, std::uint64_t offset, std::uint8_t* buffer, std::size_t count);

struct Source {
  ReadFunction read = nullptr;
  void* context = nullptr;
  std::uint64_t size = 0;               // bytes in the image
  std::uint64_t* bytes_read = nullptr;  // when set, grows by every byte read
};

// Exactly `count` bytes at `offset`, or nothing when they do not lie wholly
// inside the image or cannot be read.
std::optional<std::vector<std::uint8_t>> ReadExactly(const Source& source, std::uint64_t offset, std::size_t count);

// ReadExactly into `buffer` (all of it), for reads that need no allocation;
// false where ReadExactly gives nothing.
bool ReadInto(const Source& source, std::uint64_t offset, std::span<std::uint8_t> buffer);

// A source over bytes in memory; `bytes` (the span object itself) must
// outlive it, so a temporary span is refused.
Source MemorySource(const std::span<const std::uint8_t>& bytes);
Source MemorySource(std::span<const std::uint8_t>&& bytes) = delete;

// An image file opened through the platform layer.
struct ImageFile {
  platform::FileHandle handle = 0;
  std::uint64_t size = 0;  // bytes
};

// Opens a regular file (or on POSIX a block device) as an image; the
// system's error when it cannot be opened or its size cannot be read.
platform::Result<ImageFile> OpenImageFile(const std::string& path);
void CloseImageFile(const ImageFile& file);

// A source over an open image file; `file` must outlive it.
Source FileSource(const ImageFile& file);

// A file inside the image as one run of bytes.
struct View {
  std::uint64_t offset = 0;  // bytes from the start of the image
  std::uint64_t size = 0;    // bytes
};

// Up to `count` bytes at `offset` inside the view: fewer at the view's end,
// none past it; nothing when the image cannot be read there.
std::optional<std::vector<std::uint8_t>> ReadView(const Source& source, const View& view, std::uint64_t offset,
                                                  std::size_t count);

}  // namespace image
