// The byte sources: files read through ReadAt, memory copied, both bounded
// by the source's run; bytes held in memory and reads watched, over another
// source.
#include "platform/bytes.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

Result<std::size_t> ReadFile(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  return ReadAt(source.file, at, buffer.data(), buffer.size());
}

Result<std::size_t> ReadMemory(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  std::memcpy(buffer.data(), static_cast<const std::uint8_t*>(source.context) + at, buffer.size());
  return Succeeded(buffer.size());
}

Result<std::size_t> ReadHeld(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  const HeldBytes& held = *static_cast<const HeldBytes*>(source.context);
  const std::uint64_t offset = at - held.source.start;  // a run of this source starts further on
  if (offset >= held.offset && offset - held.offset <= held.bytes.size() &&
      buffer.size() <= held.bytes.size() - (offset - held.offset)) {
    std::memcpy(buffer.data(), held.bytes.data() + (offset - held.offset), buffer.size());
    return Succeeded(buffer.size());
  }
  return ReadBytes(held.source, offset, buffer);
}

Result<std::size_t> ReadWatched(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  const ReadWatch& watch = *static_cast<const ReadWatch*>(source.context);
  Result<std::size_t> got = ReadBytes(watch.source, at - watch.source.start, buffer);
  if (got) {
    watch.bytes_read += *got;
  } else if (!watch.first_error) {
    watch.first_error = got.error;
  }
  return got;
}

// A source of `kind` over `context`, as large as `over`.
ByteSource Over(const ByteSource& over, ByteSource::ReadFunction kind, const void* context) {
  ByteSource source;
  source.read = kind;
  source.context = context;
  source.start = over.start;
  source.size = over.size;
  return source;
}

}  // namespace

ByteSource FileBytes(FileHandle file, std::uint64_t size) {
  ByteSource source;
  source.read = ReadFile;
  source.file = file;
  source.size = size;
  return source;
}

ByteSource MemoryBytes(std::span<const std::uint8_t> bytes) {
  ByteSource source;
  source.read = ReadMemory;
  source.context = bytes.data();
  source.size = bytes.size();
  return source;
}

ByteSource HeldBytesOf(const HeldBytes& held) { return Over(held.source, ReadHeld, &held); }

ByteSource WatchedBytes(const ReadWatch& watch) { return Over(watch.source, ReadWatched, &watch); }

std::optional<ByteSource> SubRange(const ByteSource& source, std::uint64_t offset, std::uint64_t size) {
  if (offset > source.size || size > source.size - offset) return std::nullopt;
  ByteSource part = source;
  part.start += offset;
  part.size = size;
  return part;
}

Result<std::size_t> ReadBytes(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset >= source.size || buffer.empty()) return Succeeded(std::size_t{0});
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), source.size - offset));
  Result<std::size_t> got = source.read(source, source.start + offset, buffer.first(count));
  if (got) got.value = std::min(*got, count);
  return got;
}

bool ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset > source.size || buffer.size() > source.size - offset) return false;
  const Result<std::size_t> got = ReadBytes(source, offset, buffer);
  return got && *got == buffer.size();
}

}  // namespace platform
