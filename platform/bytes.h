// Bytes read at an offset: the one read interface of every reader of on-disc
// structures (the IFO reader, the image reader). A source is an open file,
// bytes in memory, or a run of either; a read gives how many bytes it read,
// fewer only at the source's end, or the system's error when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/files.h"

namespace platform {

// A DVD's sector: the unit of the title-set tables and the block of its file
// systems (the only block size the image reader reads).
inline constexpr std::size_t kSectorSize = 2048;  // bytes

// Where bytes come from: `size` bytes from byte `start` of an open file, of
// bytes in memory or of whatever else `read` reads. A plain value: copying it
// copies no bytes and opens nothing, and whoever opened the file closes it.
struct ByteSource {
  // Up to `buffer.size()` bytes at `at`, counted from the start of the whole
  // file or memory (ReadBytes keeps them inside the run): how many were read,
  // fewer only at the end; the system's error when the read fails.
  using ReadFunction = Result<std::size_t> (*)(const ByteSource& source, std::uint64_t at,
                                               std::span<std::uint8_t> buffer);
  ReadFunction read = nullptr;
  FileHandle file = 0;            // what FileBytes reads
  const void* context = nullptr;  // what MemoryBytes (or another source's `read`) reads
  std::uint64_t start = 0;        // bytes from the start of the file or memory
  std::uint64_t size = 0;         // bytes
};

// The whole of an open file of `size` bytes.
ByteSource FileBytes(FileHandle file, std::uint64_t size);

// Bytes in memory; they must outlive every read of the source.
ByteSource MemoryBytes(std::span<const std::uint8_t> bytes);

// The `size` bytes at `offset` of `source` as a source of their own; nothing
// when they do not lie wholly inside it.
std::optional<ByteSource> SubRange(const ByteSource& source, std::uint64_t offset, std::uint64_t size);

// Bytes of `source` already read: `bytes` from `offset` (counted from the
// source's start). Read through HeldBytesOf, a read that lies wholly inside
// them is copied from memory and any other goes to `source`, so a reader can
// be handed bytes read ahead without knowing it.
struct HeldBytes {
  ByteSource source;
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> bytes;
};

// The bytes of `held.source`, read through `held` (which must outlive every
// read).
ByteSource HeldBytesOf(const HeldBytes& held);

// What the reads of `source` came to, for those who watch them (the dump
// tools and tests count the bytes; the image reader tells an image that
// cannot be read from one that is none): the bytes read and the system's
// error of the first read that failed.
struct ReadWatch {
  explicit ReadWatch(const ByteSource& watched) : source(watched) {}
  ByteSource source;
  mutable std::uint64_t bytes_read = 0;
  mutable std::optional<SystemError> first_error;
};

// The bytes of `watch.source`, each read added to `watch` (which must
// outlive every read).
ByteSource WatchedBytes(const ReadWatch& watch);

// Up to `buffer.size()` bytes at `offset` into `buffer`: how many were read,
// fewer only at the source's end (none past it); the system's error when the
// read fails.
Result<std::size_t> ReadBytes(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer);

// All of `buffer` from `offset`: false when the bytes do not lie wholly inside
// the source or the read fails.
bool ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer);

}  // namespace platform
