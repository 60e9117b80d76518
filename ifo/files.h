// How the reader reaches the files it is asked for: a few plain calls, set
// once for a run, through which every open and read goes. The ten calls take
// paths; the access resolves them, so the reader reads a folder of the file
// system, a disc image or bytes in memory alike without knowing which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ifo {

// An open file as an access hands it out: a number of the access's own
// choosing and the file's size.
struct File {
  std::uint64_t id = 0;
  std::uint64_t size = 0;  // bytes
};

struct FileAccess {
  // Opens the file `path` names for reading; nothing when there is none or
  // it cannot be opened.
  std::optional<File> (*open)(void* context, const std::string& path) = nullptr;
  // Up to `buffer.size()` bytes at `offset`: fewer only at the file's end;
  // nothing when the read fails.
  std::optional<std::size_t> (*read)(void* context, const File& file, std::uint64_t offset,
                                     std::span<std::uint8_t> buffer) = nullptr;
  void (*close)(void* context, const File& file) = nullptr;
  void* context = nullptr;
};

// Files of the file system through the platform layer. A path opens as it
// stands; when it does not, its last name is looked for in its folder
// without regard to ASCII case (discs mounted on Linux often show their
// names in lower case, and a .BUP is asked for in the case of its .IFO).
FileAccess PlainFiles();

// One file held in memory, whatever the path; `bytes` (the span object
// itself) must outlive the access, so a temporary span is refused.
FileAccess MemoryFile(const std::span<const std::uint8_t>& bytes);
FileAccess MemoryFile(std::span<const std::uint8_t>&& bytes) = delete;

// The access that ifoOpen and the later reads of its handles go through;
// PlainFiles until set. Whoever sets another sets PlainFiles back before
// that access goes away.
void SetFileAccess(const FileAccess& access);
const FileAccess& CurrentFileAccess();

}  // namespace ifo
