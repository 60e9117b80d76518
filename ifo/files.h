// How the reader reaches the files it is asked for: a file access, two calls
// (open and close) through which every open goes. The ten calls take paths;
// the access resolves them to byte sources (platform/bytes.h), so the reader
// reads a folder of the file system, a disc image or bytes in memory alike
// without knowing which.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/bytes.h"

namespace ifo {

struct FileAccess {
  // The file `path` names, open for reading; nothing when there is none or
  // it cannot be opened.
  std::function<std::optional<platform::ByteSource>(const std::string& path)> open;
  // Gives back what `open` took for the file.
  std::function<void(const platform::ByteSource& file)> close;
};

// Files of the file system through the platform layer. A path opens as it
// stands; when it does not, its last name is looked for in its folder
// without regard to ASCII case (discs mounted on Linux often show their
// names in lower case, and a .BUP is asked for in the case of its .IFO).
FileAccess PlainFiles();

// One file held in memory, whatever the path; the bytes must outlive the
// access.
FileAccess MemoryFile(std::span<const std::uint8_t> bytes);

// Points the reader's session at `access`: every ifoOpen goes through it
// until the next SetFileAccess or aspi_Done, which puts the default,
// PlainFiles, back (so nobody sets the default back by hand). A handle keeps
// the access it was opened with for all its later reads, whatever is current
// then. Kept with the ten calls (ifo.cpp), whose session it belongs to.
void SetFileAccess(const FileAccess& access);

}  // namespace ifo
