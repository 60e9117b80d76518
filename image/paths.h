// Paths that lead into a disc image: IMAGE + separator + "VIDEO_TS" +
// separator for its VIDEO_TS folder, and that folder's path + NAME for a file
// in it. The title-set search, the scan's listing, the IFO reader's opens and
// the DISK_NAME line all resolve such paths here, so that a path into an
// image goes wherever a path into a folder goes. IMAGE names a regular file,
// or on POSIX a block device (/dev/sr0), holding a DVD-Video file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "platform/platform.h"

namespace image {

// A path split at its image: the image's path, and the name inside VIDEO_TS
// ("" for the folder itself). Both "/" and the system's separator separate;
// "VIDEO_TS" is matched without regard to ASCII case. No system call.
struct PathInImage {
  std::string image;
  std::string name;
};
std::optional<PathInImage> SplitImagePath(const std::string& path);

// IMAGE + separator + "VIDEO_TS" + separator.
std::string ImageFolderPath(const std::string& image_path);

// The disc of the image at `image_path` when it holds a VIDEO_TS listing;
// null for a folder, a file that is no image, an image without VIDEO_TS, or
// one that does not open. The image is read once: the disc of the last image
// that was asked for is kept (a process reads one disc), until ForgetImage.
const Disc* ImageDisc(const std::string& image_path);
void ForgetImage();

// The names of the files (not folders) of the image's VIDEO_TS, in the
// listing's order, when `folder` is the VIDEO_TS folder path of an image.
std::optional<std::vector<std::string>> ImageFolderFiles(const std::string& folder);

// The volume label (UTF-8) of the image that `path` leads into.
std::optional<std::string> ImageLabel(const std::string& path);

// A file opened for reading by its path: a file of the file system, or a
// file inside an image as a run of the image's bytes.
struct PathFile {
  platform::FileHandle handle = 0;
  std::uint64_t start = 0;  // bytes: where the file's bytes begin in what `handle` reads
  std::uint64_t size = 0;   // bytes
};

// Opens `path` as a file of the file system, else as a file inside an image
// (case of the name ignored). The file system's error when neither opens.
platform::Result<PathFile> OpenPathFile(const std::string& path);

// Up to `count` bytes at `offset` of the file: fewer only at its end.
platform::Result<std::size_t> ReadPathFile(const PathFile& file, std::uint64_t offset, std::uint8_t* buffer,
                                           std::size_t count);
void ClosePathFile(const PathFile& file);

}  // namespace image
