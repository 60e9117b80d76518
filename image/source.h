// Where an image's bytes come from: an image file held open through the
// platform layer, read as a byte source (platform/bytes.h) like every other
// source of on-disc bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bytes.h"
#include "platform/platform.h"

namespace image {

using platform::kSectorSize;  // the only block size read

// An open image file: the handle owns it and closes it when it goes; a
// moved-from handle holds no file.
class ImageFile {
 public:
  ImageFile() = default;
  ImageFile(platform::FileHandle handle, std::uint64_t size);
  ImageFile(ImageFile&& other) noexcept;
  ImageFile& operator=(ImageFile&& other) noexcept;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile();

  bool IsOpen() const { return open_; }
  // The whole image; valid while the handle holds the file.
  const platform::ByteSource& Bytes() const { return bytes_; }

 private:
  platform::ByteSource bytes_;
  bool open_ = false;
};

// Opens a regular file (or on POSIX a block device) as an image; the
// system's error when it cannot be opened or its size cannot be read.
platform::Result<ImageFile> OpenImageFile(const std::string& path);

}  // namespace image
