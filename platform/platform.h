// The operating-system boundary. The calls in the first part know only the
// operating system: one whole implementation per system (win32.cpp,
// posix.cpp), and a fake one in memory for the unit tests (fake.cpp), chosen
// by CMake at link time. Each call that can fail gives the system's error
// number and the system's own text; what the tool makes of a failure (its
// messages, its name rules) is decided above this file's first part.
// The second part (files.cpp) is built on the first, the same on every system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/error.h"

namespace platform {

// ===== Part one: the system calls ========================================

// Separator between folder and file names in paths the tool builds.
extern const char kPathSeparator;

// --- results ------------------------------------------------------------
// A failure as the system reports it: its error number and its own text
// (as the system gives it, trailing full stop and line end included; empty
// when the system has none).
struct SystemError {
  long code = 0;
  std::string text;
};

// What a platform call gives: a value, or the system's error.
template <typename T>
struct Result {
  std::optional<T> value;
  SystemError error;
  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
};

// A result that holds the system's error.
template <typename T>
Result<T> Failed(SystemError error) {
  Result<T> result;
  result.error = std::move(error);
  return result;
}

// A result that holds a value.
template <typename T>
Result<T> Succeeded(T value) {
  Result<T> result;
  result.value = std::move(value);
  return result;
}

// The value of a call that gives nothing but success.
struct Done {};

// Paths: on Windows UTF-8 text, which every call here hands to the system's
// wide calls as UTF-16 (in the \\?\ form when it is too long for the
// ordinary one), so any name the file system holds can be reached; on POSIX
// bytes as they stand. The system's texts come in the same form. Texts for
// the result file and the console stay in the ANSI code page.

// --- command line -------------------------------------------------------
// The command line as one text in UTF-16 units when the system hands it over
// that way (Windows); nothing where the system has already split it (POSIX).
std::optional<std::u16string> WideCommandLine();

// Whether a byte starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char byte);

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
enum class EntryKind { File, Folder, Other };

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

// --- console ------------------------------------------------------------
// Missing: the process has no standard output at all.
enum class OutputKind { Missing, CharacterDevice, DiskFile, Pipe };

// Kind of the process's standard output; an error when it exists but is of
// no kind that can be written.
Result<OutputKind> StandardOutputKind();

// Writes bytes to standard output; the value is how many were taken (a short
// write is no failure).
Result<std::size_t> WriteStandardOutput(const std::string& bytes);

// Writes bytes to standard error as they stand; failures are not reported,
// there being nowhere left to report them.
void WriteStandardError(const std::string& bytes);

// --- text and locale ----------------------------------------------------
// UTF-8 text in the system's ANSI code page, characters without an ANSI form
// as their nearest look-alike or "?" (Windows). POSIX has no ANSI code page:
// the bytes stay as they are.
std::string AnsiFromUtf8(const std::string& utf8);

// Names in the settings file: equal without regard to letter case by the
// rules of the user's locale.
bool NamesEqualIgnoreCase(const std::string& a, const std::string& b);

// Case conversion of a volume label by the system's ANSI code page rules.
std::string LowerAnsi(const std::string& text);
std::string UpperAnsi(const std::string& text);

// The tool's own text (paths and system texts in it are UTF-8 on Windows) in
// the OEM code page of the console, characters it lacks as their best fit;
// unchanged where there is no such code page (POSIX).
std::string ToOemCodePage(const std::string& text);

// Raw locale values used for the date and time texts; a value that cannot be
// read stays unset and the caller takes its default.
struct LocaleValues {
  std::optional<std::string> short_date;  // picture, e.g. "yyyy. MM. dd."
  std::optional<int> itime;               // 0: 12-hour clock
  std::optional<int> itlzero;             // 0: hours without leading zero
  std::optional<int> itimemarkposn;       // 0: designator after the time
  std::optional<std::string> s1159, s2359;
  std::optional<std::string> date_separator, time_separator;
  std::vector<std::string> month_short, month_long;  // 12 each, or empty
  std::vector<std::string> day_short, day_long;      // 7 each from Sunday, or empty
};
LocaleValues ReadLocaleValues();

struct LocalTime {
  int year = 1980, month = 1, day = 1;  // month 1..12, day 1..31
  int day_of_week = 0;                  // 0 Sunday .. 6 Saturday
  int hour = 0, minute = 0, second = 0;
};
LocalTime LocalNow();

// --- volumes ------------------------------------------------------------
// Label of the volume in the drive with this letter, in the ANSI code page.
// Shows no system message box for an empty drive and leaves the process's
// error mode as it found it.
Result<std::string> VolumeLabel(unsigned char drive_letter);

// --- faults -------------------------------------------------------------
enum class FaultKind { AccessViolation, DivideByZero, FloatingPoint, StackOverflow, IllegalInstruction, Other };
enum class AccessKind { Unknown, Read, Write, Execute };

// A processor fault as the system reports it.
struct Fault {
  FaultKind kind = FaultKind::Other;
  const void* code = nullptr;  // code position where it arose
  std::uintptr_t target = 0;   // address accessed (AccessViolation)
  AccessKind access = AccessKind::Unknown;
  unsigned long system_code = 0;  // the system's own number for the fault
};

// Calls `report` when the processor raises a fault in any code of the
// process; the process ends with exit code 1 after `report` returns.
void InstallFaultHandler(void (*report)(const Fault&));

// The program file or library that holds `address`: its full path, and the
// address's offset into it.
struct CodeModule {
  std::string path;
  std::uintptr_t offset = 0;
};
Result<CodeModule> ModuleOfAddress(const void* address);

// ===== Part two: built on part one, the same on every system ==============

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

// The system's description of an error for a message: its text with
// trailing blanks, control characters and full stops removed, or "System
// error N" when the system has no text for it.
std::string SystemErrorText(const SystemError& error);

// The full path for messages: FullPath, or the name as it stands when that
// fails.
std::string FullPathOrName(const std::string& name);

// Plain console writes for small helper programs: false (with the system's
// error number) when the write fails; standard error in the OEM code page.
bool WriteStandardOutput(const std::string& bytes, int& error);
void WriteStandardErrorOem(const std::string& text);

}  // namespace platform
