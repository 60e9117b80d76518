// The reader's file accesses: plain files through the platform layer, and
// one file in memory.
#include "ifo/files.h"

#include <string>

#include "platform/platform.h"

namespace ifo {

namespace {

// Turns an open result into a byte source over its handle and size; a failed open gives nothing,
// so the caller can try another spelling.
std::optional<platform::ByteSource> Opened(const platform::Result<platform::SizedFile>& file) {
  if (!file) return std::nullopt;
  return platform::FileBytes((*file).handle, (*file).size);
}

std::optional<platform::ByteSource> OpenPlain(const std::string& name) {
  // The path is tried exactly as given first; only when that fails is the last name looked up
  // again within its folder.
  if (auto file = Opened(platform::OpenSizedForReading(name))) return file;
  const std::string folder = name.substr(0, platform::LastNameAt(name));
  const std::string spelled = platform::ResolveName(folder, name.substr(folder.size()));
  // When the spelling found is the path's own last name, opening it again would fail the same way,
  // so nothing is returned.
  if (folder.size() + spelled.size() == name.size() && name.compare(folder.size(), spelled.size(), spelled) == 0) {
    return std::nullopt;  // no other spelling on disk
  }
  return Opened(platform::OpenSizedForReading(folder + spelled));
}

// Releases the platform handle that OpenPlain opened; ReadFile and ifoGetPGCIInfo call this after
// each read.
void ClosePlain(const platform::ByteSource& file) { platform::CloseFile(file.file); }

}  // namespace

FileAccess PlainFiles() { return FileAccess{OpenPlain, ClosePlain}; }

FileAccess MemoryFile(std::span<const std::uint8_t> bytes) {
  // Every open ignores the path and gives the same bytes, so an .IFO and its .BUP both read this
  // one image. The span is captured by value, so the caller's bytes are read in place and close
  // has nothing to release.
  return FileAccess{[bytes](const std::string&) { return std::optional(platform::MemoryBytes(bytes)); },
                    [](const platform::ByteSource&) {}};
}

}  // namespace ifo
