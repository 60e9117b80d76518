// The operating-system boundary on Linux and other POSIX systems.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/posix_locale.h"

// The ELF header of the program, at its load address (set by the linker).
extern "C" const char __ehdr_start[];

namespace platform {

const char kPathSeparator = '/';

namespace {

bool EqualAsciiNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string SystemMessage(int error) { return TrimmedSystemMessage(std::strerror(error)); }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsTitleSetFileName(const std::string& name) {
  if (name.size() < 8) return false;
  return EqualAsciiNoCase(name.substr(0, 4), "VTS_") && EqualAsciiNoCase(name.substr(name.size() - 4), ".IFO");
}

}  // namespace

std::string FullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string folder;
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return name;
    buffer.resize(buffer.size() * 2);
  }
  folder = buffer.data();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + name;
}

std::optional<std::u16string> WideCommandLine() { return std::nullopt; }

bool IsLeadByte(unsigned char) { return false; }

bool FilePresent(const std::string& name) {
  struct stat info;
  if (name.empty() || stat(name.c_str(), &info) != 0) return false;
  return !S_ISDIR(info.st_mode);
}

std::string ResolveName(const std::string& folder, const std::string& name) {
  struct stat info;
  if (lstat((folder + name).c_str(), &info) == 0) return name;
  // Discs mounted on Linux often show their names in lower case.
  for (const std::string& entry : FolderEntries(folder)) {
    if (EqualAsciiNoCase(entry, name)) return entry;
  }
  return name;
}

std::vector<std::string> ListTitleSetFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const std::string& entry : FolderEntries(folder)) {
    struct stat info;
    if (!IsTitleSetFileName(entry)) continue;
    if (stat((folder + entry).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back(entry);
  }
  return files;
}

std::string ReadSettingsFile(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Raise("EFOpenError", "Cannot open file \"" + FullPath(name) + "\". " + SystemMessage(errno));
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      Raise("EInOutError", "Cannot read file \"" + FullPath(name) + "\". " + SystemMessage(error));
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return content;
}

Result<FileHandle> OpenForReading(const std::string& path) {
  Result<FileHandle> result;
  // Non-blocking, so that a FIFO in the file's place cannot hold the run.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = fd < 0 ? errno : (S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (fd >= 0) close(fd);
    result.error = {error, SystemMessage(error)};
    return result;
  }
  result.value = fd;
  return result;
}

Result<std::uint64_t> FileSize(FileHandle file) {
  Result<std::uint64_t> result;
  struct stat info;
  if (fstat(static_cast<int>(file), &info) != 0) {
    result.error = {errno, SystemMessage(errno)};
    return result;
  }
  result.value = static_cast<std::uint64_t>(info.st_size);
  return result;
}

Result<std::size_t> ReadAt(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  Result<std::size_t> result;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(static_cast<int>(file), buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = {errno, SystemMessage(errno)};
      return result;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  result.value = done;
  return result;
}

void CloseFile(FileHandle file) { close(static_cast<int>(file)); }

Result<FileHandle> CreateForWriting(const std::string& name) {
  Result<FileHandle> result;
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    result.error = {errno, SystemMessage(errno)};
    return result;
  }
  result.value = fd;
  return result;
}

Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes) {
  Result<std::size_t> result;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && done == 0) {
      result.error = {errno, SystemMessage(errno)};
      return result;
    }
    if (put <= 0) break;  // full after some bytes: a short count
    done += static_cast<std::size_t>(put);
  }
  result.value = done;
  return result;
}

Result<bool> StoreAndClose(FileHandle file) {
  Result<bool> result;
  const int fd = static_cast<int>(file);
  // A file system that cannot sync on request (EINVAL, ENOTSUP) has still
  // taken every byte.
  int error = fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    result.error = {error, SystemMessage(error)};
    return result;
  }
  result.value = true;
  return result;
}

Result<bool> MoveIntoPlace(const std::string& from, const std::string& to) {
  Result<bool> result;
  if (rename(from.c_str(), to.c_str()) != 0) {
    result.error = {errno, SystemMessage(errno)};
    return result;
  }
  result.value = true;
  return result;
}

void RemoveFile(const std::string& name) { unlink(name.c_str()); }

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

std::string AnsiFromUtf8(const std::string& utf8) { return utf8; }

OutputKind StandardOutputKind(int& error) {
  struct stat info;
  error = EBADF;
  if (fstat(STDOUT_FILENO, &info) != 0) {
    error = errno;
    // Descriptor 1 closed: the process was started without standard output.
    return errno == EBADF ? OutputKind::Missing : OutputKind::Unusable;
  }
  if (S_ISCHR(info.st_mode)) return OutputKind::CharacterDevice;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return OutputKind::DiskFile;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return OutputKind::Pipe;
  return OutputKind::Unusable;
}

bool WriteStandardOutput(const std::string& bytes, int& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      error = errno;
      return false;
    }
    if (put == 0) break;  // a short write is no failure
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void WriteStandardErrorOem(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

bool NamesEqualIgnoreCase(const std::string& a, const std::string& b) { return EqualAsciiNoCase(a, b); }

std::string LowerAnsi(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return result;
}

std::string UpperAnsi(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return result;
}

std::optional<PosixLocaleTexts> PosixLocaleTextsOf(const char* name) {
  const locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
  // Read through the thread's locale, not nl_langinfo_l: the static C
  // library's nl_langinfo_l answers from the global locale, which is "C".
  const locale_t previous = uselocale(locale);
  PosixLocaleTexts texts;
  texts.d_fmt = nl_langinfo(D_FMT);
  texts.t_fmt = nl_langinfo(T_FMT);
  texts.t_fmt_ampm = nl_langinfo(T_FMT_AMPM);
  texts.am = nl_langinfo(AM_STR);
  texts.pm = nl_langinfo(PM_STR);
  for (int i = 0; i < 12; ++i) {
    texts.abmon.emplace_back(nl_langinfo(static_cast<nl_item>(ABMON_1 + i)));
    texts.mon.emplace_back(nl_langinfo(static_cast<nl_item>(MON_1 + i)));
  }
  for (int i = 0; i < 7; ++i) {
    texts.abday.emplace_back(nl_langinfo(static_cast<nl_item>(ABDAY_1 + i)));
    texts.day.emplace_back(nl_langinfo(static_cast<nl_item>(DAY_1 + i)));
  }
  uselocale(previous);
  freelocale(locale);
  return texts;
}

LocaleValues ReadLocaleValues() {
  std::optional<PosixLocaleTexts> texts = PosixLocaleTextsOf("");
  if (!texts) texts = PosixLocaleTextsOf("C");
  if (!texts) return {};
  return LocaleValuesFromPosix(*texts);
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
std::string VolumeLabel(unsigned char) { return {}; }

namespace {

void (*g_fault_report)(const FaultInfo&) = nullptr;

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

std::string Hex(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  // The report allocates; should the fault have struck inside the allocator
  // and left it locked, the alarm ends the process instead of a hang.
  alarm(5);
  FaultInfo fault;
  fault.address = FaultingCode(context);
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
      fault.kind = "EAccessViolation";
      fault.message = "Access violation at address " + Hex(fault.address) + ". Access of address " + Hex(info->si_addr);
      break;
    case SIGFPE:
      fault.kind = info->si_code == FPE_INTDIV ? "EDivByZero" : "EMathError";
      fault.message = info->si_code == FPE_INTDIV ? "Division by zero" : "Floating point fault";
      break;
    default:
      fault.kind = "EPrivilege";
      fault.message = "Illegal instruction at address " + Hex(fault.address);
      break;
  }
  if (g_fault_report != nullptr) g_fault_report(fault);
  _exit(1);
}

}  // namespace

void InstallFaultHandler(void (*report)(const FaultInfo&)) {
  g_fault_report = report;
  // A stack of its own, so that a stack overflow is reported too.
  static std::vector<char> alternate_stack(1 << 16);
  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  sigaltstack(&stack, nullptr);
  struct sigaction action{};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal_number, &action, nullptr);
  // Standard output on a pipe whose reader has gone is a write error to
  // report, as on Windows, not a signal to die of in silence.
  signal(SIGPIPE, SIG_IGN);
}

void ModuleOfAddress(const void* address, std::string& module_name, std::uintptr_t& offset) {
  Dl_info info{};
  if (address != nullptr && dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != 0) {
    module_name = info.dli_fname;
    const std::size_t slash = module_name.rfind('/');
    if (slash != std::string::npos) module_name.erase(0, slash + 1);
    offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    return;
  }
  // A static program has no dynamic loader to ask: the address lies in the
  // program itself, whose first byte the linker marks with __ehdr_start.
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  module_name = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "lemezolv";
  const std::size_t slash = module_name.rfind('/');
  if (slash != std::string::npos) module_name.erase(0, slash + 1);
  offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(__ehdr_start);
}

void ExitProcessNow(int code) { _exit(code); }

}  // namespace platform
