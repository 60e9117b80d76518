// The open image file: its handle's lifetime.
#include "image/source.h"

#include <utility>

namespace image {

ImageFile::ImageFile(platform::FileHandle handle, std::uint64_t size)
    : bytes_(platform::FileBytes(handle, size)), open_(true) {}

ImageFile::ImageFile(ImageFile&& other) noexcept : bytes_(other.bytes_), open_(std::exchange(other.open_, false)) {}

ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
  if (this == &other) return *this;
  if (open_) platform::CloseFile(bytes_.file);
  bytes_ = other.bytes_;
  open_ = std::exchange(other.open_, false);
  return *this;
}

ImageFile::~ImageFile() {
  if (open_) platform::CloseFile(bytes_.file);
}

platform::Result<ImageFile> OpenImageFile(const std::string& path) {
  const auto handle = platform::OpenImageForReading(path);
  if (!handle) return platform::Failed<ImageFile>(handle.error);
  const auto size = platform::FileSize(*handle);
  if (!size) {
    platform::CloseFile(*handle);
    return platform::Failed<ImageFile>(size.error);
  }
  platform::Result<ImageFile> result;
  result.value.emplace(*handle, *size);
  return result;
}

}  // namespace image
