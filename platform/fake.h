// The fake platform: the system calls of platform.h over an in-memory file
// tree and console, for unit tests and fuzz targets. Linked in place of the
// real one (CMake chooses), so the code under test is the code that ships.
// A test sets the scene here, injects the failures it wants at any call,
// runs the code and reads back what it left.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::fake {

// The current folder of the fake process: relative names lie in it.
inline constexpr char kCurrentFolder[] = "/current/";

// The fake process's number (ProcessNumber).
inline constexpr unsigned long kProcessNumber = 4242;

// Everything back to the start: no files, an empty console (standard output
// a pipe), no failures, the clock at 2026-12-13 21:54:59 (a Sunday), no
// locale values, no volume labels, the command line split by the system.
void Reset();

// --- the file tree ----------------------------------------------------------
// Paths use "/" and are taken as the code under test spells them; a relative
// one lies in kCurrentFolder. Folders on the way come into being by
// themselves. A folder lists its entries in the order they were added.
void AddFile(const std::string& path, const std::string& bytes, unsigned attributes = 0);
void AddFile(const std::string& path, const std::vector<std::uint8_t>& bytes, unsigned attributes = 0);
void AddFile(const std::string& path, std::span<const std::uint8_t> bytes, unsigned attributes = 0);
void AddFolder(const std::string& path);
// An entry that is neither file nor folder (a FIFO, a device).
void AddOther(const std::string& path);
// A block device holding `bytes` (an unmounted disc): only
// OpenImageForReading opens it.
void AddDevice(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A symbolic link to `target` (read from the link's folder when relative),
// owned by the user `owner`.
void AddLink(const std::string& path, const std::string& target, long owner);
// The owner of a file or folder (at first the current user's).
void SetOwner(const std::string& path, long owner);
// How many names (hard links) the file has in all; at first 1.
void SetNames(const std::string& path, unsigned long names);
// The folder is sticky and writable by others, and belongs to `owner`.
void ShareFolder(const std::string& path, long owner);
// The user the fake process runs as: at first kUser.
inline constexpr long kUser = 1000;
void SetUser(long user);
// A number a process of another run has: ProcessRunning says yes for it
// (and for the fake process itself).
void AddRunningProcess(unsigned long number);
// The number of the file at `path`: the same while it is written in place,
// a new one for a file made anew (0 for none).
int FileNumber(const std::string& path);
// How long the code has waited (Pause), in milliseconds; no time passes.
unsigned PausedMilliseconds();

// A file's content, or "<none>" when there is no file at the path.
std::string FileContent(const std::string& path);

// --- failures, each for the calls on one path -------------------------------
// Which calls of one kind a failure hits: after `after` calls that succeed,
// the next `times` (-1: every one after).
struct Tries {
  int after = 0;
  int times = -1;
};
// OpenForReading, CreateForWriting, CreateNewFile, CreateTemporary and
// OpenToRewrite of `path` fail with `error` (a read-only file, one held open
// by another program); so does ListFolder when `path` is a folder (one the
// user may not list).
void FailOpen(const std::string& path, const SystemError& error, Tries tries = {});
// A read of `path` whose range holds byte `offset` fails with `error`.
void FailRead(const std::string& path, std::uint64_t offset, const SystemError& error);
// A read of `path` whose range holds byte `offset` stops just before it.
void ShortRead(const std::string& path, std::uint64_t offset);
// Writes to `path` store `room` bytes in all, then the disk is full: the
// write that reaches the limit comes back short, every later one fails.
void FailWrite(const std::string& path, std::size_t room, const SystemError& error);
// Putting a file in the place of `to` fails.
void FailRename(const std::string& to, const SystemError& error, Tries tries = {});
// EmptyFile of `path` fails; the file keeps its bytes.
void FailTruncate(const std::string& path, const SystemError& error);
// StoreAndClose of `path` fails (after it has closed the file).
void FailStore(const std::string& path, const SystemError& error);
// TakeOwnerAndMode for the file `path` fails.
void FailOwnerAndMode(const std::string& path, const SystemError& error);
// TakeExtendedAttributes for the file `path` fails.
void FailExtendedAttributes(const std::string& path, const SystemError& error);

// --- console ------------------------------------------------------------------
void SetStandardOutput(OutputKind kind);
// Standard output takes `room` bytes in all; every write after that fails.
void FailStandardOutput(std::size_t room, const SystemError& error);
std::string StandardOutput();
std::string StandardError();

// --- the rest of the system ---------------------------------------------------
void SetClock(const LocalTime& time);
// From now on each reading of the clock gives a time one minute later than
// the one before (the minute wraps within its hour).
void MoveClockOnEveryReading();
void SetLocale(const LocaleValues& values);
void SetVolumeLabel(unsigned char drive_letter, const std::string& label);
// The text MountTable gives (Linux's /proc/self/mountinfo); without one it
// fails, as where /proc is not mounted.
void SetMountTable(const std::string& text);
// From now on ListFolder gives the kinds of its entries as a listing that
// the file system gives without kinds does (Linux's UDF and ISO 9660
// drivers): by looking each entry up (FileEvents shows the lookups).
void ListWithoutKinds();

// What the code did with the files.
struct Counts {
  int opens = 0;  // OpenForReading calls that succeeded
  int reads = 0;  // ReadAt calls
  std::uint64_t bytes_read = 0;
  int open_handles = 0;    // files open now, read or written
  int clock_readings = 0;  // LocalNow calls
};
Counts CallCounts();

// The reads of `path` that gave bytes, in the order they were made: where
// each began and how many bytes it gave.
struct Read {
  std::uint64_t offset = 0;
  std::size_t bytes = 0;
};
std::vector<Read> ReadsOf(const std::string& path);

// What the code asked of the file tree, in order: "lookup PATH" for each
// KindOfEntry and for each entry a listing without kinds looks up, "open
// PATH" for each OpenForReading or OpenImageForReading that succeeded, "read
// PATH" for each read that gave bytes; PATH absolute.
std::vector<std::string> FileEvents();

}  // namespace platform::fake
