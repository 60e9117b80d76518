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
// No file: a handle that names none (no system gives it to a file).
inline constexpr FileHandle kNoFile = -1;

// Writes `bytes` after what was written before; the value is how many the
// system stored (fewer when the device is full).
Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes);

// Stores what was written on the device; the file stays open.
Result<Done> StoreFile(FileHandle file);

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

// --- replacing a file: the facts, then acts through handles -----------------
// A file is replaced in a folder found once and held: each call below acts
// on that folder and on handles, never on the path again, so that a name
// another user puts in the way between two calls is never followed.

// Who may add names to a folder: what the rules for shared folders ask.
struct FolderFacts {
  long owner = -1;      // the folder's owner (-1: the system keeps none)
  bool shared = false;  // sticky and writable by others (such as /tmp): anyone may put a name there
};

struct FileFacts {
  long owner = -1;          // the file's owner (-1: the system keeps none)
  unsigned long names = 1;  // its hard links: the names it has in all folders
};

// The user the process runs as (its effective user number); -1 on Windows.
long CurrentUser();

// "Permission denied" as the system says it: for a write the tool refuses
// itself.
SystemError AccessDenied();

// A symbolic link met on the way to a file: its owner and the facts of the
// folder that holds it.
struct LinkFacts {
  long owner = -1;
  FolderFacts folder;
};

// Where a path leads: the folder of its last name, held, and that name.
struct Place {
  FileHandle folder = kNoFile;  // POSIX: the folder, held open; Windows: none
  std::string folder_path;      // Windows: the folder's final path, ending in a separator; POSIX: empty
  std::string name;             // the file's name in the folder
  FolderFacts facts;            // of the folder (Windows: never shared)
};

// Follows `path` to the place of its file: POSIX walks it one name at a
// time and follows every symbolic link met, in a folder on the way as at its
// end, with nothing but looking; the last name need not exist (a link whose
// file is gone leads to where the file is to be made). `links` gets each link
// met, in order, also when the way fails (a folder missing, a loop of links).
// Windows asks the system for the final path of the file, where it exists:
// links are followed, none is reported (no owners, no shared folders).
Result<Place> FindPlace(const std::string& path, std::vector<LinkFacts>& links);

// Lets go of the folder FindPlace holds.
void LeavePlace(const Place& place);

// Whether a file another program holds open cannot be replaced (Windows):
// the earlier file is then emptied before the new one takes its place.
bool OpenFilesBlockReplace();

// An open file and its facts.
struct HeldFile {
  FileHandle handle = kNoFile;
  FileFacts facts;
};

// The regular file under the place's name, opened for writing as it stands
// (nothing is emptied); no other program may open it while it is open. No
// value when nothing has that name; fails, without waiting, when the file may
// not be written (read-only, held open by another program) or is no regular
// file (a folder, a FIFO, a device). POSIX follows no link in its place.
Result<std::optional<HeldFile>> OpenEarlier(const Place& place);

// A new file in the place's folder that is to take the place's name, and
// what it is: its handle, and its name in that folder (empty while it has
// none).
struct Temporary {
  FileHandle file = kNoFile;
  std::string name;
};

// An unnamed new file (Linux): it has no name until NameTemporary gives it
// one, so that a run killed before leaves nothing. Fails where the system
// cannot make one, or could not name it later (no /proc mounted), and on
// other systems.
Result<Temporary> CreateUnnamed(const Place& place);

// A new file `name` in the place's folder, made only where nothing has that
// name (a link, followed or not, fails: it exists); no other program may
// open it while it is open.
Result<Temporary> CreateNamed(const Place& place, const std::string& name);

// Gives the unnamed `temporary` the name `name`; like every new name it
// never replaces one: "File exists" where something has it.
Result<Done> NameTemporary(const Place& place, Temporary& temporary, const std::string& name);

// Puts the named `temporary` in the place of the place's name in one step:
// the name leads to its earlier file or to the new one, never a mixture or
// nothing. Fails, and leaves both as they were, while another program holds
// either file (Windows). Once done the temporary file is the place's file:
// it is closed, and `temporary` names no file any more.
Result<Done> MoveTemporary(const Place& place, Temporary& temporary);

// Closes the temporary file and removes it where it has a name: POSIX only
// while that name still leads to the file the run made, Windows through its
// handle. Nothing else is ever removed.
void DropTemporary(const Place& place, Temporary& temporary);

// Makes an empty file under the place's name only where nothing has it, no
// link followed; closed at once.
Result<Done> CreateEmptyFile(const Place& place);

// The names in the place's folder that `wanted` takes.
using NameFilter = bool (*)(std::string_view name);
Result<std::vector<std::string>> ListPlace(const Place& place, NameFilter wanted);

// Removes `name` from the place's folder only where it is, looked at without
// following a link, a regular file with one name that belongs to the user
// running the tool (Windows: no owners; a file reached through a link is
// never taken for one). Checked on the entry itself, and on Windows deleted
// through the handle that checked it: a link or a file of another user's is
// never removed, nor the file a link leads to. Fails with AccessDenied where
// the entry is none of these.
Result<Done> RemoveLeftover(const Place& place, const std::string& name);

// A number no other running process has.
unsigned long ProcessNumber();

// Whether the system can give a process this number at all (POSIX: 1 to
// the kernel's highest limit; Windows: a non-zero multiple of 4).
bool PossibleProcessNumber(unsigned long number);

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

// Puts the names of the "/"-separated `path` on the stack `names`, the first
// on top, leaving out empty ones and "." (which change nothing): a walk that
// takes one name at a time pops them, and pushes a link's text the same way.
void PushPathNames(std::string_view path, std::vector<std::string>& names);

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

// The message of a file or folder the run cannot use, in the one form the
// tool gives it: "Cannot ACTION "PATH". REASON", PATH being `name` made
// absolute (as it stands where that fails). For example CannotMessage("open
// file", "Lemezolv.ini", SystemErrorText(error)).
std::string CannotMessage(const std::string& action, const std::string& name, const std::string& reason);

}  // namespace platform
