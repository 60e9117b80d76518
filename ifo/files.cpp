// The reader's file accesses: plain files through the platform layer, one
// file in memory, and the slots of the one ifoOpen uses now.
#include "ifo/files.h"

#include <string>

#include "platform/platform.h"

namespace ifo {

namespace {

std::optional<platform::ByteSource> Opened(const platform::Result<platform::SizedFile>& file) {
  if (!file) return std::nullopt;
  return platform::FileBytes((*file).handle, (*file).size);
}

std::optional<platform::ByteSource> OpenPlain(const void*, std::string_view path) {
  const std::string name(path);
  if (auto file = Opened(platform::OpenSizedForReading(name))) return file;
  const std::string folder = name.substr(0, platform::LastNameAt(name));
  const std::string spelled = platform::ResolveName(folder, name.substr(folder.size()));
  if (folder.size() + spelled.size() == name.size() && name.compare(folder.size(), spelled.size(), spelled) == 0) {
    return std::nullopt;  // no other spelling on disk
  }
  return Opened(platform::OpenSizedForReading(folder + spelled));
}

void ClosePlain(const void*, const platform::ByteSource& file) { platform::CloseFile(file.file); }

std::optional<platform::ByteSource> OpenMemory(const void* context, std::string_view) {
  return platform::MemoryBytes(*static_cast<const std::span<const std::uint8_t>*>(context));
}

void CloseMemory(const void*, const platform::ByteSource&) {}

std::optional<FileAccess> override_access;

}  // namespace

FileAccess PlainFiles() { return FileAccess{OpenPlain, ClosePlain, nullptr}; }

FileAccess MemoryFile(const std::span<const std::uint8_t>& bytes) {
  return FileAccess{OpenMemory, CloseMemory, &bytes};
}

void SetFileAccess(const FileAccess& access) { override_access = access; }

void ResetFileAccess() { override_access.reset(); }

const FileAccess& CurrentFileAccess() {
  static const FileAccess default_access = PlainFiles();
  return override_access ? *override_access : default_access;
}

}  // namespace ifo
