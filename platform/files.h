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

// Creates the file `path` only where nothing has that name: an existing
// file, folder or link (followed or not) fails; no other program may open
// it while it is open.
Result<FileHandle> CreateNewFile(const std::string& path);

// A new file that is to become `path` (which must not exist yet), made as
// CreateNewFile makes it. On Linux it has no name until StoreAndName gives it
// one, so that a run killed before leaves nothing behind; where the file
// system cannot do that, and on other systems, it is `path` from the start.
Result<FileHandle> CreateTemporary(const std::string& path);

// StoreAndClose for a file of CreateTemporary: where it has no name yet, it
// gets `path` before it is closed. On failure the file is closed, and gone
// where it had no name.
Result<Done> StoreAndName(FileHandle file, const std::string& path);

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
// folder, a FIFO, a device), without waiting for it. POSIX does not follow a
// symbolic link in its place (LinkTarget has followed it): that fails too.
Result<std::optional<FileHandle>> OpenToRewrite(const std::string& path);

// Empties the open file; what is written next starts at its beginning.
// Needs no free space on the device.
Result<Done> EmptyFile(FileHandle file);

// POSIX: gives the open `file` the owner, group and permission bits of the
// open `model`; fails where the system does not allow that (only root may
// give a file away). Windows keeps no such bits on a file: nothing to do.
Result<Done> TakeOwnerAndMode(FileHandle file, FileHandle model);

// POSIX: gives the open `file` the extended attributes of the open `model`,
// its access control list among them; fails where one cannot be copied (a
// file system without them, or one the user may not set). Windows: its
// hidden and system attributes (the archive attribute the new file has
// anyway, as a file just written).
Result<Done> TakeExtendedAttributes(FileHandle file, FileHandle model);

// Who may add names to a folder: what the rules for shared folders ask.
struct FolderFacts {
  long owner = -1;      // the folder's owner (-1: the system keeps none)
  bool shared = false;  // sticky and writable by others (such as /tmp): anyone may put a name there
};

// The facts of the folder that holds `path` (the current folder for a bare
// name). Windows has no sticky folders: never shared.
Result<FolderFacts> FolderFactsOf(const std::string& path);

struct FileFacts {
  long owner = -1;          // the file's owner (-1: the system keeps none)
  unsigned long names = 1;  // its hard links: the names it has in all folders
};
Result<FileFacts> FileFactsOf(FileHandle file);

// The user the process runs as (its effective user number); -1 on Windows.
long CurrentUser();

// "Permission denied" as the system says it: for a write the tool refuses
// itself.
SystemError AccessDenied();

// Asked before a symbolic link is followed: the link's owner and the facts
// of the folder that holds it; false refuses the link.
using LinkCheck = bool (*)(long link_owner, const FolderFacts& folder);

// The file that `path` leads to when it is a symbolic link, followed to
// the end; `path` itself when it is none. POSIX follows a link whose file
// is gone too (the file is then made where the link points), and asks
// `may_follow` for every link on the way: a refused one fails with
// AccessDenied. Windows follows only a link whose file exists (it asks the
// open file for its final path, so there the result may be any path of the
// same file); it has no shared folders to ask about.
Result<std::string> LinkTarget(const std::string& path, LinkCheck may_follow);

// Puts the file `from` in the place of `to` in one step: `to` names either
// its earlier file or the new one, never a mixture or nothing. Both lie in
// the same folder.
Result<Done> MoveIntoPlace(const std::string& from, const std::string& to);

Result<Done> RemoveFile(const std::string& path);

// A number no other running process has.
unsigned long ProcessNumber();

// Whether a process with this number runs now (on this machine).
bool ProcessRunning(unsigned long number);

// Waits this long before a step is tried again.
void Pause(unsigned milliseconds);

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

// Where the entry that `path` names really lies: an absolute path, every
// symbolic link on the way followed, "." and ".." gone, no separator at its
// end. Fails where `path` names nothing. POSIX: realpath(3). Windows: the
// final path of the open file or folder (in the \\?\ form).
Result<std::string> RealPath(const std::string& path);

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
