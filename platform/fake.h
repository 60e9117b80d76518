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
// AddFile of a name that has a file gives that same file new bytes (written
// in place); RemoveName first puts a new file in its place.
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
// owned by the user `owner`; in a folder on the way of a path as at its end.
void AddLink(const std::string& path, const std::string& target, long owner);
// A second name `path` for the file at `existing` (a hard link): one file,
// one content, under both names, each counting the other.
void AddHardLink(const std::string& path, const std::string& existing);
// The name goes, as another user or program removes it; an open file keeps
// its content.
void RemoveName(const std::string& path);
// The owner of a file or folder (at first the current user's).
void SetOwner(const std::string& path, long owner);
// The folder is sticky and writable by others, and belongs to `owner`.
void ShareFolder(const std::string& path, long owner);
// The user the fake process runs as: at first kUser.
inline constexpr long kUser = 1000;
void SetUser(long user);
// A number a process of another run has: ProcessRunning says yes for it
// (and for the fake process itself).
void AddRunningProcess(unsigned long number);
// The number of the file at `path`: the same while it is written in place,
// under every name it has, and a new one for a file made anew (0 for none).
int FileNumber(const std::string& path);
// How long the code has waited (Pause), in milliseconds; no time passes.
unsigned PausedMilliseconds();
// As on Windows: a file another program holds open cannot be replaced
// (OpenFilesBlockReplace), and a move onto a file open here fails as busy.
void SetOpenFilesBlockReplace(bool blocks);

// A file's content, or "<none>" when there is no file at the path.
std::string FileContent(const std::string& path);

// --- failures ---------------------------------------------------------------
// Which calls of one kind a failure hits: after `after` calls that succeed,
// the next `times` (-1: every one after).
struct Tries {
  int after = 0;
  int times = -1;
};
// OpenForReading, OpenImageForReading, OpenEarlier and CreateNamed of
// `path` fail with `error` (a read-only file, one held open by another
// program); so does ListFolder when `path` is a folder (one the user may not
// list).
void FailOpen(const std::string& path, const SystemError& error, Tries tries = {});
// A read of `path` whose range holds byte `offset` fails with `error`.
void FailRead(const std::string& path, std::uint64_t offset, const SystemError& error);
// A read of `path` whose range holds byte `offset` stops just before it.
void ShortRead(const std::string& path, std::uint64_t offset);
// No new entry can be made in the folder `path` (one the user may not
// write): CreateUnnamed, CreateNamed, NameTemporary and CreateEmptyFile there
// fail with `error`.
void LockFolder(const std::string& path, const SystemError& error);
// The device is full: a file holds at most `room` bytes, the write that
// reaches that comes back short, every later one fails with `error`.
void FillDisk(std::size_t room, const SystemError& error);

// The calls that replace a file (files.h), by kind, for failures and hooks.
enum class Call {
  FindPlace,
  OpenEarlier,
  ListPlace,
  RemoveLeftover,
  CreateUnnamed,
  CreateNamed,
  TakeOwnerAndMode,
  TakeExtendedAttributes,
  Write,
  Store,
  Empty,
  NameTemporary,
  MoveTemporary,
  CreateEmptyFile,
};
const char* CallName(Call call);
// The calls of these kinds made since Reset, in order.
std::vector<Call> CallsMade();
// Calls of kind `call` fail with `error` (Write: no byte written).
void FailCall(Call call, const SystemError& error, Tries tries = {});
// Runs `change` just before the `nth` call (from 0) of kind `call`: another
// user changes the tree between two calls of the code.
void BeforeCall(Call call, int nth, void (*change)());
// Runs `change` just before the `nth` read (from 0) of `path`: the tree
// changes while the code reads it. An open file reads as the file it opened,
// whatever has its name since, as on every system.
void BeforeRead(const std::string& path, int nth, void (*change)());
// The process is killed just before the `nth` call (from 0) of kind `call`:
// Killed is thrown, every call after it does nothing, and a file without a
// name is gone.
struct Killed {};
void KillBefore(Call call, int nth);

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
  int open_handles = 0;          // files open now, read or written
  int clock_readings = 0;        // LocalNow calls
  int mount_table_readings = 0;  // MountTable calls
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
