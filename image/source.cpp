// The read interface over memory and over the platform layer's file calls.
#include "image/source.h"

#include <algorithm>
#include <cstring>

namespace image {

namespace {

std::size_t ReadMemory(void* context, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  const auto& bytes = *static_cast<const std::span<const std::uint8_t>*>(context);
  if (offset >= bytes.size()) return 0;
  const std::size_t done = std::min<std::uint64_t>(count, bytes.size() - offset);
  std::memcpy(buffer, bytes.data() + offset, done);
  return done;
}

std::size_t ReadFile(void* context, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  const auto& file = *static_cast<const ImageFile*>(context);
  const auto done = platform::ReadAt(file.handle, offset, buffer, count);
  return done ? *done : 0;
}

}  // namespace

bool ReadInto(const Source& source, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  const std::size_t count = buffer.size();
  if (offset > source.size || count > source.size - offset) return false;
  const std::size_t done = count == 0 ? 0 : source.read(source.context, offset, buffer.data(), count);
  if (source.bytes_read != nullptr) *source.bytes_read += done;
  return done == count;
}

std::optional<std::vector<std::uint8_t>> ReadExactly(const Source& source, std::uint64_t offset, std::size_t count) {
  if (offset > source.size || count > source.size - offset) return std::nullopt;
  std::vector<std::uint8_t> bytes(count);
  if (!ReadInto(source, offset, bytes)) return std::nullopt;
  return bytes;
}

Source MemorySource(const std::span<const std::uint8_t>& bytes) {
  return Source{ReadMemory, const_cast<std::span<const std::uint8_t>*>(&bytes), bytes.size(), nullptr};
}

platform::Result<ImageFile> OpenImageFile(const std::string& path) {
  platform::Result<ImageFile> result;
  const auto handle = platform::OpenImageForReading(path);
  if (!handle) {
    result.error = handle.error;
    return result;
  }
  const auto size = platform::FileSize(*handle);
  if (!size) {
    platform::CloseFile(*handle);
    result.error = size.error;
    return result;
  }
  result.value = ImageFile{*handle, *size};
  return result;
}

void CloseImageFile(const ImageFile& file) { platform::CloseFile(file.handle); }

Source FileSource(const ImageFile& file) { return Source{ReadFile, const_cast<ImageFile*>(&file), file.size, nullptr}; }

std::optional<std::vector<std::uint8_t>> ReadView(const Source& source, const View& view, std::uint64_t offset,
                                                  std::size_t count) {
  if (offset >= view.size) return std::vector<std::uint8_t>{};
  const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, view.size - offset));
  if (view.offset > source.size || view.size > source.size - view.offset) return std::nullopt;
  return ReadExactly(source, view.offset + offset, part);
}

}  // namespace image
