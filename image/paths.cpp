// Paths into disc images: the split, the one kept disc, and files as views.
#include "image/paths.h"

#include <algorithm>

namespace image {

namespace {

// The disc of the last image asked for. One disc a run: the title-set search
// reads it, the scan's listing, every title set's open and the label take it
// from here, so each title set costs only its own reads.
struct KeptImage {
  std::string path;
  Disc disc;
};
std::optional<KeptImage> kept_image;

bool IsSeparator(char c) { return c == '/' || c == platform::kPathSeparator; }

// Where the last separator before `end` stands; nothing when there is none.
std::optional<std::size_t> SeparatorBefore(const std::string& path, std::size_t end) {
  while (end > 0) {
    --end;
    if (IsSeparator(path[end])) return end;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PathInImage> SplitImagePath(const std::string& path) {
  std::size_t end = path.size();
  std::string name;
  if (end > 0 && IsSeparator(path[end - 1])) {
    --end;  // the folder itself
  } else {
    const auto cut = SeparatorBefore(path, end);
    if (!cut) return std::nullopt;
    name = path.substr(*cut + 1);
    end = *cut;
  }
  const auto cut = SeparatorBefore(path, end);
  if (!cut || *cut == 0 || !platform::EqualIgnoringAsciiCase(path.substr(*cut + 1, end - *cut - 1), "VIDEO_TS")) {
    return std::nullopt;
  }
  return PathInImage{path.substr(0, *cut), name};
}

std::string ImageFolderPath(const std::string& image_path) {
  return image_path + platform::kPathSeparator + "VIDEO_TS" + platform::kPathSeparator;
}

const Disc* ImageDisc(const std::string& image_path) {
  if (kept_image && kept_image->path == image_path) return &kept_image->disc;
  const auto file = OpenImageFile(image_path);
  if (!file) return nullptr;
  Disc disc = ReadDisc(FileSource(*file));
  CloseImageFile(*file);
  if (disc.status != Status::Found) return nullptr;
  kept_image = KeptImage{image_path, std::move(disc)};
  return &kept_image->disc;
}

void ForgetImage() { kept_image.reset(); }

std::optional<std::vector<std::string>> ImageFolderFiles(const std::string& folder) {
  const auto split = SplitImagePath(folder);
  if (!split || !split->name.empty()) return std::nullopt;
  const Disc* disc = ImageDisc(split->image);
  if (disc == nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (const Entry& entry : disc->entries) {
    if (!entry.is_folder) names.push_back(entry.name);
  }
  return names;
}

std::optional<std::string> ImageLabel(const std::string& path) {
  const auto split = SplitImagePath(path);
  if (!split) return std::nullopt;
  const Disc* disc = ImageDisc(split->image);
  if (disc == nullptr) return std::nullopt;
  return disc->label;
}

platform::Result<PathFile> OpenPathFile(const std::string& path) {
  platform::Result<PathFile> result;
  const auto handle = platform::OpenForReading(path);
  if (handle) {
    const auto size = platform::FileSize(*handle);
    if (!size) {
      platform::CloseFile(*handle);
      result.error = size.error;
      return result;
    }
    result.value = PathFile{*handle, 0, *size};
    return result;
  }
  // The file system's error stands unless the path leads to a file inside an image.
  result.error = handle.error;
  const auto split = SplitImagePath(path);
  if (!split || split->name.empty()) return result;
  const Disc* disc = ImageDisc(split->image);
  const Entry* entry = disc == nullptr ? nullptr : FindEntry(*disc, split->name);
  if (entry == nullptr) return result;
  const auto file = OpenImageFile(split->image);
  if (!file) return result;
  const auto view = OpenFile(FileSource(*file), *disc, *entry);
  if (!view) {
    CloseImageFile(*file);
    return result;
  }
  result.value = PathFile{(*file).handle, view->offset, view->size};
  return result;
}

platform::Result<std::size_t> ReadPathFile(const PathFile& file, std::uint64_t offset, std::uint8_t* buffer,
                                           std::size_t count) {
  if (offset >= file.size) {
    platform::Result<std::size_t> none;
    none.value = 0;
    return none;
  }
  const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, file.size - offset));
  return platform::ReadAt(file.handle, file.start + offset, buffer, part);
}

void ClosePathFile(const PathFile& file) { platform::CloseFile(file.handle); }

}  // namespace image
