// The operating-system boundary: everything the tool and its IFO reader need
// from the system, with one implementation per system (win32.cpp, posix.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {

// Separator between folder and file names in paths the tool builds.
extern const char kPathSeparator;

// Paths: on Windows UTF-8 text, which every call here hands to the system's
// wide calls as UTF-16 (in the \\?\ form when it is too long for the
// ordinary one), so any name the file system holds can be reached; on POSIX
// bytes as they stand. Error messages carry paths and the system's texts in
// the same form. Texts for the result file and the console stay in the ANSI
// code page.

// --- command line -------------------------------------------------------
// The command line as one text in UTF-16 units when the system hands it over
// that way (Windows); nothing where the system has already split it (POSIX).
std::optional<std::u16string> WideCommandLine();

// Whether a byte starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char byte);

// --- results ------------------------------------------------------------
// A failure as the system reports it: its error number and its own text.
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

// --- reading files by handle --------------------------------------------
// An open file; only valid between OpenForReading and CloseFile.
using FileHandle = std::intptr_t;

// Opens an existing regular file for reading, shared with other readers and
// writers. A folder or other non-regular file fails at once.
Result<FileHandle> OpenForReading(const std::string& path);

// Size of the open file in bytes.
Result<std::uint64_t> FileSize(FileHandle file);

// Reads up to `count` bytes at `offset` into `buffer`; fewer only at the end
// of the file.
Result<std::size_t> ReadAt(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count);

void CloseFile(FileHandle file);

// --- files and folders --------------------------------------------------
// Whether the name names an existing entry that is not a folder.
bool FilePresent(const std::string& name);

// The spelling to use for the fixed name `name` inside `folder` (which ends
// in a separator or is empty). Windows matches names without regard to case
// and gives the name back as it is; POSIX gives the spelling found on disk
// when an entry matches without regard to ASCII case, else the name itself.
std::string ResolveName(const std::string& folder, const std::string& name);

// Names of the title-set files in `folder` (ending in a separator) that match
// "VTS_*.IFO", folders and hidden, system or volume-label entries left out,
// in the order the system's directory search gives them (POSIX: byte order).
std::vector<std::string> ListTitleSetFiles(const std::string& folder);

// Whole content of a file opened for reading, shared with other readers but
// not with writers. Raises "Cannot open file "%s". %s" when it cannot be opened.
std::string ReadSettingsFile(const std::string& name);

// --- writing files ------------------------------------------------------
// Creates `name` for writing, emptying a file of that name; no other program
// may open it until it is closed (Windows share mode 0).
Result<FileHandle> CreateForWriting(const std::string& name);

// Writes `bytes` after what was written before; the count stored, which is
// smaller than asked when the device is full.
Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes);

// Stores what was written on the device, then closes the file. The file is
// closed even when this fails.
Result<bool> StoreAndClose(FileHandle file);

// Puts the file `from` in the place of `to` in one step: `to` names either
// its earlier file or the new one, never a mixture or nothing.
Result<bool> MoveIntoPlace(const std::string& from, const std::string& to);

// Removes the file `name`; nothing happens when it cannot.
void RemoveFile(const std::string& name);

// The current folder joined with `name`, as failure messages show a file.
std::string FullPath(const std::string& name);

// A number no other running process has.
unsigned long ProcessNumber();

// --- console ------------------------------------------------------------
// Missing: the process has no standard output at all. Unusable: it has one,
// of no kind that can be written.
enum class OutputKind { Missing, Unusable, CharacterDevice, DiskFile, Pipe };

// Kind of the process's standard output; for Unusable, `error` is the
// system's error number that tells why it cannot be used.
OutputKind StandardOutputKind(int& error);

// Writes bytes to standard output; false (with the system's error number in
// `error`) when the write fails. A short write is no failure.
bool WriteStandardOutput(const std::string& bytes, int& error);

// Writes the failure report to standard error. On Windows `text` is UTF-8
// (the paths and system messages in it come that way) and is converted to the
// OEM code page, characters it lacks as their best fit; POSIX writes it as it is.
void WriteStandardErrorOem(const std::string& text);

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
// Label of the volume in the drive with this letter, in the ANSI code page;
// empty when it cannot be read. Shows no system message box for an empty
// drive and leaves the process's error mode as it found it.
std::string VolumeLabel(unsigned char drive_letter);

// --- faults -------------------------------------------------------------
struct FaultInfo {
  std::string kind;     // name of the kind of fault
  std::string message;  // what happened, without trailing full stop
  const void* address;  // code position where it arose
};
// Calls `report` when the processor raises a fault in any code of the
// process; the process ends with exit code 1 after `report` returns.
void InstallFaultHandler(void (*report)(const FaultInfo&));

// File name (without folder) of the program file or library that holds
// `address`, and the address's offset into it.
void ModuleOfAddress(const void* address, std::string& module_name, std::uintptr_t& offset);

// Ends the process at once with `code` (after the caller has flushed output).
[[noreturn]] void ExitProcessNow(int code);

}  // namespace platform
