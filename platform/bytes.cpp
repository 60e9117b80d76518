// The byte sources: files read through ReadAt, memory copied, both bounded
// by the source's run.
#include "platform/bytes.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

std::optional<std::size_t> ReadFile(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  const Result<std::size_t> got = ReadAt(source.file, at, buffer.data(), buffer.size());
  if (!got) {
    if (source.read_error != nullptr) source.read_error->emplace(got.error);
    return std::nullopt;
  }
  return *got;
}

std::optional<std::size_t> ReadMemory(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  std::memcpy(buffer.data(), static_cast<const std::uint8_t*>(source.context) + at, buffer.size());
  return buffer.size();
}

std::optional<std::size_t> ReadHeld(const ByteSource& source, std::uint64_t at, std::span<std::uint8_t> buffer) {
  const HeldBytes& held = *static_cast<const HeldBytes*>(source.context);
  const std::uint64_t offset = at - held.source.start;  // a run of this source starts further on
  if (offset >= held.offset && offset - held.offset <= held.bytes.size() &&
      buffer.size() <= held.bytes.size() - (offset - held.offset)) {
    std::memcpy(buffer.data(), held.bytes.data() + (offset - held.offset), buffer.size());
    return buffer.size();
  }
  return ReadBytes(held.source, offset, buffer);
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

ByteSource HeldBytesOf(const HeldBytes& held) {
  ByteSource source;
  source.read = ReadHeld;
  source.context = &held;
  source.start = held.source.start;
  source.size = held.source.size;
  return source;
}

std::optional<ByteSource> SubRange(const ByteSource& source, std::uint64_t offset, std::uint64_t size) {
  if (offset > source.size || size > source.size - offset) return std::nullopt;
  ByteSource part = source;
  part.start += offset;
  part.size = size;
  return part;
}

std::optional<std::size_t> ReadBytes(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset >= source.size || buffer.empty()) return 0;
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), source.size - offset));
  const std::optional<std::size_t> got = source.read(source, source.start + offset, buffer.first(count));
  if (!got) return std::nullopt;
  const std::size_t done = std::min(*got, count);
  if (source.bytes_read != nullptr) *source.bytes_read += done;
  return done;
}

bool ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (offset > source.size || buffer.size() > source.size - offset) return false;
  const std::optional<std::size_t> got = ReadBytes(source, offset, buffer);
  return got && *got == buffer.size();
}

}  // namespace platform
