// The system calls of platform.h on Linux and other POSIX systems.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/platform.h"

#include "platform/ascii.h"
#include "platform/posix_locale.h"

// The ELF header of the program, at its load address (set by the linker).
extern "C" const char __ehdr_start[];

namespace platform {

const char kPathSeparator = '/';
const char kConsoleLineEnd[] = "\n";

namespace {

SystemError ErrorOf(int code) { return {code, std::strerror(code)}; }

template <typename T>
Result<T> Failed(int code) {
  return platform::Failed<T>(ErrorOf(code));
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISBLK(mode)) return EntryKind::Device;
  return EntryKind::Other;
}

}  // namespace

std::optional<std::u16string> WideCommandLine() { return std::nullopt; }

bool IsLeadByte(unsigned char) { return false; }

namespace {

// Non-blocking, so that a FIFO in the file's place cannot hold the run; then
// only a regular file, or a block device when `devices`, is kept open.
// `info` is the open file's status.
Result<FileHandle> OpenKind(const std::string& path, bool devices, struct stat& info) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Failed<FileHandle>(errno);
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode) && !(devices && S_ISBLK(info.st_mode))) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    close(fd);
    return Failed<FileHandle>(error);
  }
  return Succeeded<FileHandle>(fd);
}

Result<FileHandle> OpenKind(const std::string& path, bool devices) {
  struct stat info;
  return OpenKind(path, devices, info);
}

}  // namespace

// POSIX has no sharing modes.
Result<FileHandle> OpenForReading(const std::string& path, Sharing) { return OpenKind(path, false); }

Result<FileHandle> OpenImageForReading(const std::string& path) { return OpenKind(path, true); }

Result<std::uint64_t> FileSize(FileHandle file) {
  const int fd = static_cast<int>(file);
  struct stat info;
  if (fstat(fd, &info) != 0) return Failed<std::uint64_t>(errno);
  if (!S_ISBLK(info.st_mode)) return Succeeded(static_cast<std::uint64_t>(info.st_size));
  // A device's status holds no size: its end is its size. Reads go by
  // offset, so the file position moved here matters to none of them.
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) return Failed<std::uint64_t>(errno);
  return Succeeded(static_cast<std::uint64_t>(end));
}

// A regular file's status holds its size.
Result<SizedFile> OpenSizedForReading(const std::string& path) {
  struct stat info;
  const Result<FileHandle> file = OpenKind(path, false, info);
  if (!file) return Failed<SizedFile>(file.error);
  return Succeeded(SizedFile{*file, static_cast<std::uint64_t>(info.st_size)});
}

Result<std::size_t> ReadAt(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(static_cast<int>(file), buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failed<std::size_t>(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return Succeeded(done);
}

void CloseFile(FileHandle file) { close(static_cast<int>(file)); }

Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && done == 0) return Failed<std::size_t>(errno);
    if (put <= 0) break;  // full after some bytes: a short count
    done += static_cast<std::size_t>(put);
  }
  return Succeeded(done);
}

// A file system that cannot sync on request (EINVAL, ENOTSUP) has still
// taken every byte.
Result<Done> StoreFile(FileHandle file) {
  if (fsync(static_cast<int>(file)) != 0 && errno != EINVAL && errno != ENOTSUP) return Failed<Done>(errno);
  return Succeeded(Done{});
}

Result<Done> EmptyFile(FileHandle file) {
  const int fd = static_cast<int>(file);
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) return Failed<Done>(errno);
  return Succeeded(Done{});
}

Result<Done> TakeOwnerAndMode(FileHandle file, FileHandle model) {
  const int fd = static_cast<int>(file);
  struct stat want, have;
  if (fstat(static_cast<int>(model), &want) != 0 || fstat(fd, &have) != 0) return Failed<Done>(errno);
  const bool new_owner = have.st_uid != want.st_uid || have.st_gid != want.st_gid;
  if (new_owner && fchown(fd, want.st_uid, want.st_gid) != 0) return Failed<Done>(errno);
  // A change of owner may clear the set-ID bits: the mode comes after it.
  // Only a real change is asked for: volumes without owners and modes (FAT)
  // refuse most changes.
  const mode_t mode = want.st_mode & 07777;
  if ((new_owner || (have.st_mode & 07777) != mode) && fchmod(fd, mode) != 0) return Failed<Done>(errno);
  return Succeeded(Done{});
}

Result<Done> TakeExtendedAttributes(FileHandle file, FileHandle model) {
  const int from = static_cast<int>(model);
  const int to = static_cast<int>(file);
  // The list of names, each ending in a zero byte; the access control list
  // is one of them (system.posix_acl_access).
  std::vector<char> names(1024);
  ssize_t length = 0;
  while ((length = flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE) {
    const ssize_t needed = flistxattr(from, nullptr, 0);
    if (needed < 0) return Failed<Done>(errno);
    names.resize(static_cast<std::size_t>(needed) + 1);
  }
  // A file system without extended attributes has none to keep.
  if (length < 0) return errno == ENOTSUP ? Succeeded(Done{}) : Failed<Done>(errno);
  std::vector<char> value(256);
  for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
    ssize_t size = 0;
    while ((size = fgetxattr(from, name, value.data(), value.size())) < 0 && errno == ERANGE) {
      const ssize_t needed = fgetxattr(from, name, nullptr, 0);
      if (needed < 0) return Failed<Done>(errno);
      value.resize(static_cast<std::size_t>(needed) + 1);
    }
    if (size < 0) return Failed<Done>(errno);
    if (fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0) return Failed<Done>(errno);
  }
  return Succeeded(Done{});
}

long CurrentUser() { return static_cast<long>(geteuid()); }

SystemError AccessDenied() { return ErrorOf(EACCES); }

namespace {

// How a folder is held: only to look up names in it, which needs no right to
// read it (O_PATH, where the system has it).
#ifdef O_PATH
constexpr int kFolderHold = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderHold = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// As many links as the system itself follows in one path (SYMLOOP_MAX on
// Linux).
constexpr int kMostLinks = 40;

// A failure that names a new file's or name's error: "File exists" says that
// something has the name.
template <typename T>
Result<T> FailedToMake(int code) {
  SystemError error = ErrorOf(code);
  error.taken = code == EEXIST;
  return platform::Failed<T>(error);
}

Result<FolderFacts> FactsOfFolder(int folder) {
  struct stat info;
  if (fstat(folder, &info) != 0) return Failed<FolderFacts>(errno);
  FolderFacts facts;
  facts.owner = static_cast<long>(info.st_uid);
  facts.shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return Succeeded(facts);
}

// The text of the link `name` in `folder`.
Result<std::string> ReadLink(int folder, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0) return Failed<std::string>(errno);
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return Succeeded(std::move(target));
    }
    target.resize(target.size() * 2);
  }
}

// The name through which any user may reach an open file (linkat's
// AT_EMPTY_PATH would need a privilege).
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// One name at a time, from the current folder or the root: a link is looked
// at (its owner, its folder's facts) and read, never opened; a folder is
// held only to look up the next name in it. A link in a folder on the way
// is met and reported as one at the end is, where the system's own walk
// (and its protected_symlinks) would follow it unasked.
Result<Place> FindPlace(const std::string& path, std::vector<LinkFacts>& links) {
  std::vector<std::string> names;
  PushPathNames(path, names);
  int folder = open(!path.empty() && path[0] == '/' ? "/" : ".", kFolderHold);
  if (folder < 0) return Failed<Place>(errno);
  const auto fail = [&folder](int code) {
    close(folder);
    return Failed<Place>(code);
  };
  int links_met = 0;
  while (!names.empty()) {
    const std::string name = std::move(names.back());
    names.pop_back();
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // The file need not be there (a link whose file the catalogue took
      // away): it is made where it is to be.
      if (errno != ENOENT || !names.empty()) return fail(errno);
      info.st_mode = S_IFREG;
    }
    if (S_ISLNK(info.st_mode)) {
      const Result<FolderFacts> facts = FactsOfFolder(folder);
      if (!facts) return fail(static_cast<int>(facts.error.code));
      links.push_back(LinkFacts{static_cast<long>(info.st_uid), *facts});
      if (++links_met > kMostLinks) return fail(ELOOP);
      const Result<std::string> target = ReadLink(folder, name);
      if (!target) return fail(static_cast<int>(target.error.code));
      if ((*target).empty()) return fail(ENOENT);
      // A relative link is read from the link's own folder.
      if ((*target)[0] == '/') {
        close(folder);
        folder = open("/", kFolderHold);
        if (folder < 0) return Failed<Place>(errno);
      }
      PushPathNames(*target, names);
      if (names.empty()) return fail(EISDIR);  // a link to the root
      continue;
    }
    if (names.empty()) {
      const Result<FolderFacts> facts = FactsOfFolder(folder);
      if (!facts) return fail(static_cast<int>(facts.error.code));
      Place place;
      place.folder = folder;
      place.name = name;
      place.facts = *facts;
      return Succeeded(std::move(place));
    }
    if (!S_ISDIR(info.st_mode)) return fail(ENOTDIR);
    const int next = openat(folder, name.c_str(), kFolderHold | O_NOFOLLOW);
    if (next < 0) return fail(errno);
    close(folder);
    folder = next;
  }
  return fail(EISDIR);  // no name at all: "", "/", "."
}

void LeavePlace(const Place& place) {
  if (place.folder != kNoFile) close(static_cast<int>(place.folder));
}

// POSIX replaces a file whoever holds it open.
bool OpenFilesBlockReplace() { return false; }

Result<std::optional<HeldFile>> OpenEarlier(const Place& place) {
  using Held = std::optional<HeldFile>;
  // Non-blocking, so that a FIFO in the file's place cannot hold the run.
  const int fd =
      openat(static_cast<int>(place.folder), place.name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) return Succeeded(Held());
  if (fd < 0) return Failed<Held>(errno);
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error != 0) {
    close(fd);
    return Failed<Held>(error);
  }
  HeldFile held;
  held.handle = fd;
  held.facts.owner = static_cast<long>(info.st_uid);
  held.facts.names = static_cast<unsigned long>(info.st_nlink);
  return Succeeded(Held(held));
}

Result<Temporary> CreateUnnamed(const Place& place) {
#ifdef O_TMPFILE
  const int fd = openat(static_cast<int>(place.folder), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return Failed<Temporary>(errno);
  // It is named through its entry in /proc: where /proc does not show it
  // (not mounted: a chroot, a small container) it could never be named.
  struct stat own, shown;
  int error = 0;
  if (fstat(fd, &own) != 0 || stat(ProcName(fd).c_str(), &shown) != 0) {
    error = errno;
  } else if (!SameFile(own, shown)) {
    error = ENOENT;
  }
  if (error != 0) {
    close(fd);
    return Failed<Temporary>(error);
  }
  Temporary temporary;
  temporary.file = fd;
  return Succeeded(std::move(temporary));
#else
  (void)place;
  return Failed<Temporary>(EOPNOTSUPP);
#endif
}

Result<Temporary> CreateNamed(const Place& place, const std::string& name) {
  const int fd =
      openat(static_cast<int>(place.folder), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return FailedToMake<Temporary>(errno);
  Temporary temporary;
  temporary.file = fd;
  temporary.name = name;
  return Succeeded(std::move(temporary));
}

Result<Done> NameTemporary(const Place& place, Temporary& temporary, const std::string& name) {
  if (linkat(AT_FDCWD, ProcName(static_cast<int>(temporary.file)).c_str(), static_cast<int>(place.folder), name.c_str(),
             AT_SYMLINK_FOLLOW) != 0) {
    return FailedToMake<Done>(errno);
  }
  temporary.name = name;
  return Succeeded(Done{});
}

Result<Done> MoveTemporary(const Place& place, Temporary& temporary) {
  const int folder = static_cast<int>(place.folder);
  if (renameat(folder, temporary.name.c_str(), folder, place.name.c_str()) != 0) return Failed<Done>(errno);
  close(static_cast<int>(temporary.file));
  temporary = Temporary{};
  return Succeeded(Done{});
}

// In a shared folder no other user can rename or remove the run's own entry;
// elsewhere whoever may write the folder may put anything under any name.
void DropTemporary(const Place& place, Temporary& temporary) {
  if (temporary.file == kNoFile) return;
  const int fd = static_cast<int>(temporary.file);
  struct stat own, named;
  if (!temporary.name.empty() && fstat(fd, &own) == 0 &&
      fstatat(static_cast<int>(place.folder), temporary.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(own, named)) {
    unlinkat(static_cast<int>(place.folder), temporary.name.c_str(), 0);
  }
  close(fd);
  temporary = Temporary{};
}

Result<Done> CreateEmptyFile(const Place& place) {
  const int fd = openat(static_cast<int>(place.folder), place.name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return FailedToMake<Done>(errno);
  close(fd);
  return Succeeded(Done{});
}

Result<std::vector<std::string>> ListPlace(const Place& place, NameFilter wanted) {
  const int fd = openat(static_cast<int>(place.folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failed<std::vector<std::string>>(errno);
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    close(fd);
    return Failed<std::vector<std::string>>(error);
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (wanted(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  return Succeeded(std::move(names));
}

Result<Done> RemoveLeftover(const Place& place, const std::string& name) {
  const int folder = static_cast<int>(place.folder);
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Failed<Done>(errno);
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != geteuid()) return Failed<Done>(EACCES);
  if (unlinkat(folder, name.c_str(), 0) != 0) return Failed<Done>(errno);
  return Succeeded(Done{});
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

// Below the highest limit Linux lets pid_max reach (PID_MAX_LIMIT).
bool PossibleProcessNumber(unsigned long number) { return number >= 1 && number < (1ul << 22); }

// EPERM: it runs, as another user.
bool ProcessRunning(unsigned long number) {
  const pid_t pid = static_cast<pid_t>(number);
  if (pid <= 0 || static_cast<unsigned long>(pid) != number) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

void Pause(unsigned milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

Result<EntryKind> KindOfEntry(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return Failed<EntryKind>(errno);
  return Succeeded(KindOfMode(info.st_mode));
}

Result<std::vector<FolderEntry>> ListFolder(const std::string& folder, NameFilter wanted) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return Failed<std::vector<FolderEntry>>(errno);
  std::vector<FolderEntry> entries;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (wanted != nullptr && !wanted(name)) continue;
    EntryKind kind = EntryKind::Other;
    if (entry->d_type == DT_REG) {
      kind = EntryKind::File;
    } else if (entry->d_type == DT_DIR) {
      kind = EntryKind::Folder;
    } else if (entry->d_type == DT_BLK) {
      kind = EntryKind::Device;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // Links are followed; one that leads nowhere is of no kind.
      struct stat info;
      if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) kind = KindOfMode(info.st_mode);
    }
    entries.push_back(FolderEntry{std::string(name), kind});
  }
  closedir(dir);
  // The directory itself keeps no order worth showing: byte order of the names.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return Succeeded(std::move(entries));
}

Result<std::string> FullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return Succeeded(name);
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return Failed<std::string>(errno);
    buffer.resize(buffer.size() * 2);
  }
  std::string folder = buffer.data();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return Succeeded(folder + name);
}

Result<std::string> RealPath(const std::string& path) {
  char* const real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return Failed<std::string>(errno);
  std::string result(real);
  std::free(real);
  return Succeeded(std::move(result));
}

Result<OutputKind> StandardOutputKind() {
  struct stat info;
  if (fstat(STDOUT_FILENO, &info) != 0) {
    // Descriptor 1 closed: the process was started without standard output.
    if (errno == EBADF) return Succeeded(OutputKind::Missing);
    return Failed<OutputKind>(errno);
  }
  if (S_ISCHR(info.st_mode)) return Succeeded(OutputKind::CharacterDevice);
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return Succeeded(OutputKind::DiskFile);
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return Succeeded(OutputKind::Pipe);
  return Failed<OutputKind>(EBADF);
}

Result<std::size_t> WriteStandardOutput(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Failed<std::size_t>(errno);
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return Succeeded(done);
}

void WriteStandardError(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

bool NamesEqualIgnoreCase(const std::string& a, const std::string& b) { return EqualIgnoringAsciiCase(a, b); }

std::string LowerAnsi(const std::string& text) { return LowerAsciiText(text); }

std::string UpperAnsi(const std::string& text) { return UpperAsciiText(text); }

std::string AnsiFromUtf8(const std::string& utf8) { return utf8; }

std::string ToOemCodePage(const std::string& text) { return text; }

namespace {

// The locale the environment names for LC_TIME, as the C library picks it.
const char* TimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

bool IsCLocaleName(const char* name) {
  for (const char* c_name : {"C", "POSIX", "C.UTF-8", "C.utf8"}) {
    if (std::strcmp(name, c_name) == 0) return true;
  }
  return false;
}

// The LC_TIME texts of the thread's locale: "C" until something sets
// another. Read through nl_langinfo, not nl_langinfo_l: the static C
// library's nl_langinfo_l answers from the global locale.
PosixLocaleTexts CurrentTexts() {
  PosixLocaleTexts texts;
  texts.d_fmt = nl_langinfo(D_FMT);
  texts.t_fmt = nl_langinfo(T_FMT);
  texts.t_fmt_ampm = nl_langinfo(T_FMT_AMPM);
  texts.am = nl_langinfo(AM_STR);
  texts.pm = nl_langinfo(PM_STR);
  texts.abmon.reserve(12);
  texts.mon.reserve(12);
  texts.abday.reserve(7);
  texts.day.reserve(7);
  for (int i = 0; i < 12; ++i) {
    texts.abmon.emplace_back(nl_langinfo(static_cast<nl_item>(ABMON_1 + i)));
    texts.mon.emplace_back(nl_langinfo(static_cast<nl_item>(MON_1 + i)));
  }
  for (int i = 0; i < 7; ++i) {
    texts.abday.emplace_back(nl_langinfo(static_cast<nl_item>(ABDAY_1 + i)));
    texts.day.emplace_back(nl_langinfo(static_cast<nl_item>(DAY_1 + i)));
  }
  return texts;
}

}  // namespace

std::optional<PosixLocaleTexts> PosixLocaleTextsOf(const char* name) {
  const locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  const locale_t previous = uselocale(locale);
  PosixLocaleTexts texts = CurrentTexts();
  uselocale(previous);
  freelocale(locale);
  return texts;
}

LocaleValues ReadLocaleValues() {
  // No locale named, or the C one (C.UTF-8 has the same LC_TIME texts in
  // another character set): the process's own C texts, without loading
  // anything, not even the locale alias file.
  LocaleValues values;
  const char* name = TimeLocaleName();
  std::optional<PosixLocaleTexts> texts;
  if (name != nullptr && !IsCLocaleName(name)) texts = PosixLocaleTextsOf("");
  values.posix_texts = texts ? std::move(*texts) : CurrentTexts();
  return values;
}

LocalTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  LocalTime result;
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.day_of_week = parts.tm_wday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  return result;
}

// POSIX has no drive letters, so no drive has a label.
Result<std::string> VolumeLabel(unsigned char) { return Failed<std::string>(ENODEV); }

Result<std::string> MountTable() {
  // Read to its end in pieces: the file's status gives no size (0), and the
  // kernel makes the text as it is read.
  const int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed<std::string>(errno);
  std::string table;
  char piece[4096];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      return Failed<std::string>(error);
    }
    if (got == 0) break;
    table.append(piece, static_cast<std::size_t>(got));
  }
  close(fd);
  return Succeeded(std::move(table));
}

Result<std::vector<LabelLink>> LabelLinks() { return LabelLinksIn("/dev/disk/by-label/"); }

namespace {

void (*g_fault_report)(const Fault&) = nullptr;

// A stack of its own for the handler, so that a stack overflow is reported
// too. Static, so that no run pays for filling it.
alignas(16) char g_alternate_stack[1 << 16];

const void* FaultingCode(void* context) {
#if defined(__x86_64__) && defined(__linux__)
  return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__) && defined(__linux__)
  return reinterpret_cast<const void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
  (void)context;
  return nullptr;
#endif
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  // The report allocates; should the fault have struck inside the allocator
  // and left it locked, the alarm ends the process instead of a hang.
  alarm(5);
  Fault fault;
  fault.code = FaultingCode(context);
  fault.system_code = static_cast<unsigned long>(signal_number);
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
      fault.kind = ErrorKind::AccessViolation;
      fault.target = reinterpret_cast<std::uintptr_t>(info->si_addr);
      break;
    case SIGFPE: fault.kind = info->si_code == FPE_INTDIV ? ErrorKind::DivideByZero : ErrorKind::MathError; break;
    default: fault.kind = ErrorKind::Privilege; break;
  }
  if (g_fault_report != nullptr) g_fault_report(fault);
  _exit(1);
}

}  // namespace

void InstallFaultHandler(void (*report)(const Fault&)) {
  g_fault_report = report;
  stack_t stack{};
  stack.ss_sp = g_alternate_stack;
  stack.ss_size = sizeof g_alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal_number, &action, nullptr);
  // Standard output on a pipe whose reader has gone is a write error to
  // report, as on Windows, not a signal to die of in silence.
  signal(SIGPIPE, SIG_IGN);
}

Result<CodeModule> ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr) return Failed<CodeModule>(EINVAL);
  CodeModule module;
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != 0) {
    module.path = info.dli_fname;
    module.offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    return Succeeded(std::move(module));
  }
  // A static program has no dynamic loader to ask: the address lies in the
  // program itself, whose first byte the linker marks with __ehdr_start.
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return Failed<CodeModule>(errno);
  module.path.assign(path, static_cast<std::size_t>(length));
  module.offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(__ehdr_start);
  return Succeeded(std::move(module));
}

}  // namespace platform
