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

Result<FileHandle> CreateForWriting(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Failed<FileHandle>(errno);
  return Succeeded<FileHandle>(fd);
}

Result<FileHandle> CreateNewFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Failed<FileHandle>(errno);
  return Succeeded<FileHandle>(fd);
}

namespace {

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t name_at = LastNameAt(path);
  if (name_at == 0) return ".";
  return name_at == 1 ? "/" : path.substr(0, name_at - 1);
}

// Files of CreateTemporary that have no name yet (at most one at a time in a run).
std::vector<int> g_unnamed;

}  // namespace

Result<FileHandle> CreateTemporary(const std::string& path) {
#ifdef O_TMPFILE
  // An unnamed file in the folder, named only once it is whole.
  const int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    g_unnamed.push_back(fd);
    return Succeeded<FileHandle>(fd);
  }
  // Other errors (no right to write there) are the named file's too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Failed<FileHandle>(errno);
#endif
  return CreateNewFile(path);
}

Result<Done> StoreAndName(FileHandle file, const std::string& path) {
  const int fd = static_cast<int>(file);
  const auto unnamed = std::find(g_unnamed.begin(), g_unnamed.end(), fd);
  if (unnamed == g_unnamed.end()) return StoreAndClose(file);
  g_unnamed.erase(unnamed);
  int error = fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0;
  // Linked in through its entry in /proc, as any user may (AT_EMPTY_PATH
  // needs a privilege); like every new name, it never replaces one.
  if (error == 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) error = errno;
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failed<Done>(error);
  return Succeeded(Done{});
}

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

Result<Done> StoreAndClose(FileHandle file) {
  const int fd = static_cast<int>(file);
  // A file system that cannot sync on request (EINVAL, ENOTSUP) has still
  // taken every byte.
  int error = fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Failed<Done>(error);
  return Succeeded(Done{});
}

Result<std::optional<FileHandle>> OpenToRewrite(const std::string& path) {
  using Handle = std::optional<FileHandle>;
  // Non-blocking, so that a FIFO in the file's place cannot hold the run.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) return Succeeded(Handle());
  if (fd < 0) return Failed<Handle>(errno);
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
    return Failed<Handle>(error);
  }
  return Succeeded(Handle(fd));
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

Result<FolderFacts> FolderFactsOf(const std::string& path) {
  struct stat info;
  if (stat(FolderOf(path).c_str(), &info) != 0) return Failed<FolderFacts>(errno);
  FolderFacts facts;
  facts.owner = static_cast<long>(info.st_uid);
  facts.shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return Succeeded(facts);
}

Result<FileFacts> FileFactsOf(FileHandle file) {
  struct stat info;
  if (fstat(static_cast<int>(file), &info) != 0) return Failed<FileFacts>(errno);
  FileFacts facts;
  facts.owner = static_cast<long>(info.st_uid);
  facts.names = static_cast<unsigned long>(info.st_nlink);
  return Succeeded(facts);
}

long CurrentUser() { return static_cast<long>(geteuid()); }

SystemError AccessDenied() { return ErrorOf(EACCES); }

Result<std::string> LinkTarget(const std::string& path, LinkCheck may_follow) {
  std::string current = path;
  // As many links as the system itself follows in one path (SYMLOOP_MAX on
  // Linux); a longer chain is left for the open to refuse.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return Succeeded(current);
    const Result<FolderFacts> folder = FolderFactsOf(current);
    if (!folder) return Failed<std::string>(folder.error);
    if (!may_follow(static_cast<long>(info.st_uid), *folder)) return Failed<std::string>(EACCES);
    std::string target(4096, '\0');
    ssize_t length = 0;
    while ((length = readlink(current.c_str(), target.data(), target.size())) >= 0 &&
           static_cast<std::size_t>(length) == target.size()) {
      target.resize(target.size() * 2);
    }
    if (length <= 0) return Succeeded(current);
    target.resize(static_cast<std::size_t>(length));
    // A relative link is read from the link's own folder.
    current = target[0] == '/' ? target : current.substr(0, LastNameAt(current)) + target;
  }
  return Succeeded(current);
}

Result<Done> MoveIntoPlace(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return Failed<Done>(errno);
  return Succeeded(Done{});
}

Result<Done> RemoveFile(const std::string& path) {
  if (unlink(path.c_str()) != 0) return Failed<Done>(errno);
  return Succeeded(Done{});
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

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

namespace {

// The first 16 bytes of a name as two numbers, the first byte highest and
// zeros past the name's end: names in byte order have keys in the same
// order, so sorting a listing compares two numbers a pair of names, and
// their bytes only where the first 16 agree.
struct NameKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend auto operator<=>(const NameKey&, const NameKey&) = default;
};

NameKey KeyOf(std::string_view name) {
  unsigned char head[16] = {};
  std::memcpy(head, name.data(), std::min(name.size(), sizeof head));
  NameKey key;
  for (std::size_t i = 0; i < 8; ++i) key.high = key.high << 8 | head[i];
  for (std::size_t i = 8; i < 16; ++i) key.low = key.low << 8 | head[i];
  return key;
}

}  // namespace

Result<std::vector<FolderEntry>> ListFolder(const std::string& folder, NameFilter wanted) {
  const std::string name = folder.empty() ? "." : folder;
  DIR* dir = opendir(name.c_str());
  if (dir == nullptr) return Failed<std::vector<FolderEntry>>(errno);
  std::vector<FolderEntry> entries;
  entries.reserve(256);  // a VIDEO_TS folder holds a few dozen files, at most a few hundred
  while (const dirent* entry = readdir(dir)) {
    const char* const raw_name = entry->d_name;
    if (raw_name[0] == '.' && (raw_name[1] == '\0' || (raw_name[1] == '.' && raw_name[2] == '\0'))) continue;
    const std::string_view entry_name(raw_name);
    if (wanted != nullptr && !wanted(entry_name)) continue;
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
      if (fstatat(dirfd(dir), raw_name, &info, 0) == 0) kind = KindOfMode(info.st_mode);
    }
    // The name is made in its place: no entry is built only to be moved.
    FolderEntry& item = entries.emplace_back();
    item.name.append(entry_name.data(), entry_name.size());
    item.kind = kind;
  }
  closedir(dir);
  // The directory itself keeps no order worth showing: byte order of the
  // names, sorted on their keys so that each entry moves once.
  struct Keyed {
    NameKey key;
    std::size_t index = 0;
  };
  std::vector<Keyed> order(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order[i] = Keyed{KeyOf(entries[i].name), i};
  std::sort(order.begin(), order.end(), [&entries](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return entries[a.index].name < entries[b.index].name;  // the first 16 bytes agree
  });
  std::vector<FolderEntry> sorted;
  sorted.reserve(entries.size());
  for (const Keyed& keyed : order) sorted.push_back(std::move(entries[keyed.index]));
  return Succeeded(std::move(sorted));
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
