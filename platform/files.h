// Files and folders: reading, writing, listing and naming them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// Separator between folder and file names in paths the tool builds.
extern const char kPathSeparator;

// Paths: on Windows UTF-8 text, which every call here hands to the system's
// wide calls as UTF-16 (in the \\?\ form when it is too long for the
// ordinary one), so any name the file system holds can be reached; on POSIX
// bytes as they stand. The system's texts come in the same form. Texts for
// the result file and the console stay in the ANSI code page.

// --- reading files by handle --------------------------------------------
// An open file; only valid between its open and its close.
using FileHandle = std::intptr_t;

// Who else may open the file for writing while we read it.
enum class Sharing { ReadersAndWriters, ReadersOnly };

// Opens an existing regular file for reading. A folder, a FIFO, a device or
// any other non-regular file fails at once, without waiting for it.
Result<FileHandle> OpenForReading(const std::string& path, Sharing sharing = Sharing::ReadersAndWriters);

// Opens a disc image for reading: an existing regular file, or on POSIX a
// block device (/dev/sr0) too; anything else fails at once, as above.
Result<FileHandle> OpenImageForReading(const std::string& path);

// Size of the open file (or block device) in bytes.
Result<std::uint64_t> FileSize(FileHandle file);

// OpenForReading (readers and writers may share the file) and FileSize in
// one call: on POSIX the status that shows a regular file gives its size too.
struct SizedFile {
  FileHandle handle = 0;
  std::uint64_t size = 0;  // bytes
};
Result<SizedFile> OpenSizedForReading(const std::string& path);

// Reads up to `count` bytes at `offset` into `buffer`; fewer only at the end
// of the file.
Result<std::size_t> ReadAt(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count);

void CloseFile(FileHandle file);

// --- writing files ------------------------------------------------------
// Creates `path`, or empties it when it exists, for writing; no other
// program may open it while it is open (share mode 0 on Windows).
Result<FileHandle> CreateForWriting(const std::string& path);

// Writes `bytes` after what was written before; the value is how many the
// system stored (fewer when the device is full).
Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes);

// Stores what was written on the device, then closes the file; the file is
// closed even when this fails.
Result<Done> StoreAndClose(FileHandle file);

// Opens the existing regular file `path` for writing as it stands (nothing
// is emptied); no other program may open it while it is open. No handle
// when nothing has that name; fails when the file may not be written (a
// read-only file, one another program holds open) or is no regular file (a
// folder, a FIFO, a device), without waiting for it.
Result<std::optional<FileHandle>> OpenToRewrite(const std::string& path);

// Empties the open file; what is written next starts at its beginning.
// Needs no free space on the device.
Result<Done> EmptyFile(FileHandle file);

// POSIX: gives the open `file` the owner, group and permission bits of the
// open `model`; fails where the system does not allow that (only root may
// give a file away). Windows keeps no such bits on a file: nothing to do.
Result<Done> TakeOwnerAndMode(FileHandle file, FileHandle model);

// The file that `path` leads to when it is a symbolic link, followed to
// the end; `path` itself when it is none. POSIX follows a link whose file
// is gone too (the file is then made where the link points); Windows
// follows only a link whose file exists (it asks the open file for its
// final path, so there the result may be any path of the same file).
std::string LinkTarget(const std::string& path);

// Puts the file `from` in the place of `to` in one step: `to` names either
// its earlier file or the new one, never a mixture or nothing. Both lie in
// the same folder.
Result<Done> MoveIntoPlace(const std::string& from, const std::string& to);

Result<Done> RemoveFile(const std::string& path);

// A number no other running process has.
unsigned long ProcessNumber();

// --- folders ------------------------------------------------------------
// Device: a block device (POSIX only), which may hold a disc. Other: a FIFO,
// a character device, a socket.
enum class EntryKind { File, Folder, Device, Other };

// Attributes of a folder entry; only Windows sets them.
enum EntryAttribute : unsigned {
  kAttributeHidden = 1u << 0,
  kAttributeSystem = 1u << 1,
  kAttributeVolumeLabel = 1u << 2,
};

struct FolderEntry {
  std::string name;  // the long name, without folder
  EntryKind kind = EntryKind::Other;
  unsigned attributes = 0;  // bits of EntryAttribute
};

// The kind of the entry that `path` names. A wildcard in the last part of
// the name matches as the system's search matches it (Windows); an entry
// that cannot be looked at (a dangling link) fails.
Result<EntryKind> KindOfEntry(const std::string& path);

// Every entry of `folder` (ending in a separator, or empty for the current
// folder) except "." and "..", in the order of the system's directory search
// (POSIX, which has none: byte order of the names). With `wanted`, only the
// entries whose names it takes: the others cost no copy, sort or query.
using NameFilter = bool (*)(std::string_view name);
Result<std::vector<FolderEntry>> ListFolder(const std::string& folder, NameFilter wanted = nullptr);

// The name made absolute against the current folder.
Result<std::string> FullPath(const std::string& name);

// --- built on the calls above, the same on every system (files.cpp) --------

// Where the last name of `path` starts: just after its last separator ("/"
// or the system's own), 0 when it has none. The folder part is what comes
// before, separator included.
std::size_t LastNameAt(std::string_view path);

// Whether the name names an existing entry that is not a folder.
bool FilePresent(const std::string& name);

// The spelling to use for the fixed name `name` inside `folder` (which ends
// in a separator or is empty): the name itself when the system finds it as
// it stands (Windows always does, whatever the case), else the first entry
// that equals it without regard to ASCII case (discs mounted on Linux often
// show their names in lower case), else the name itself.
std::string ResolveName(const std::string& folder, const std::string& name);

// Everything from the start of the open file to its end.
Result<std::string> ReadToEnd(FileHandle file);

// The full path for messages: FullPath, or the name as it stands when that
// fails.
std::string FullPathOrName(const std::string& name);

}  // namespace platform
