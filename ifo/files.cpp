// The reader's file accesses: plain files through the platform layer, one
// file in memory, and the one the reader uses now.
#include "ifo/files.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace ifo {

namespace {

std::optional<File> Opened(const platform::Result<platform::SizedFile>& file) {
  if (!file) return std::nullopt;
  return File{static_cast<std::uint64_t>((*file).handle), (*file).size};
}

std::optional<File> OpenPlain(void*, const std::string& name) {
  if (auto file = Opened(platform::OpenSizedForReading(name))) return file;
  const std::size_t cut = name.find_last_of(std::string("/") + platform::kPathSeparator);
  const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  const std::string spelled = platform::ResolveName(folder, name.substr(folder.size()));
  if (folder.size() + spelled.size() == name.size() && name.compare(folder.size(), spelled.size(), spelled) == 0) {
    return std::nullopt;  // no other spelling on disk
  }
  return Opened(platform::OpenSizedForReading(folder + spelled));
}

std::optional<std::size_t> ReadPlain(void*, const File& file, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  const auto got = platform::ReadAt(static_cast<platform::FileHandle>(file.id), offset, buffer.data(), buffer.size());
  if (!got) return std::nullopt;
  return *got;
}

void ClosePlain(void*, const File& file) { platform::CloseFile(static_cast<platform::FileHandle>(file.id)); }

std::optional<File> OpenMemory(void* context, const std::string&) {
  return File{0, static_cast<const std::span<const std::uint8_t>*>(context)->size()};
}

std::optional<std::size_t> ReadMemory(void* context, const File&, std::uint64_t offset,
                                      std::span<std::uint8_t> buffer) {
  const auto& bytes = *static_cast<const std::span<const std::uint8_t>*>(context);
  if (offset >= bytes.size()) return 0;
  const std::size_t done = std::min<std::uint64_t>(buffer.size(), bytes.size() - offset);
  std::memcpy(buffer.data(), bytes.data() + offset, done);
  return done;
}

void CloseMemory(void*, const File&) {}

FileAccess current_access = PlainFiles();

}  // namespace

FileAccess PlainFiles() { return FileAccess{OpenPlain, ReadPlain, ClosePlain, nullptr}; }

FileAccess MemoryFile(const std::span<const std::uint8_t>& bytes) {
  return FileAccess{OpenMemory, ReadMemory, CloseMemory, const_cast<std::span<const std::uint8_t>*>(&bytes)};
}

void SetFileAccess(const FileAccess& access) { current_access = access; }

const FileAccess& CurrentFileAccess() { return current_access; }

}  // namespace ifo
