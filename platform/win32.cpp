// The system calls of platform.h on Windows. Paths, module names and the
// system's error texts are UTF-8 inside the tool; every file call here takes
// them as UTF-16 through the ...W functions, a long path in its "\\?\" form.
#include <windows.h>

#include <algorithm>

#include "platform/platform.h"

namespace platform {

const char kPathSeparator = '\\';

namespace {

// FAT directory entries can carry this attribute for the volume's label.
const DWORD kVolumeLabelAttribute = 0x00000008;

std::wstring Widen(const std::string& text, UINT code_page = CP_UTF8) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide, UINT code_page = CP_UTF8) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

std::wstring FullPathWide(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD again = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (again == 0 || again >= length) return path;
  full.resize(again);
  return full;
}

// The path for a ...W call: as it stands while it is short enough, else
// made absolute and put in the "\\?\" form, which has no length limit.
std::wstring SystemPath(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const std::wstring full = FullPathWide(wide);
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

SystemError ErrorOf(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? Narrow(std::wstring(text, length)) : std::string();
  if (text != nullptr) LocalFree(text);
  return {static_cast<long>(code), message};
}

template <typename T>
Result<T> Failed(DWORD code) {
  Result<T> result;
  result.error = ErrorOf(code);
  return result;
}

template <typename T>
Result<T> Succeeded(T value) {
  Result<T> result;
  result.value = std::move(value);
  return result;
}

HANDLE HandleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

bool IsDoubleByteCodePage() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

std::optional<std::string> LocaleText(LCTYPE type) {
  char buffer[256];
  const int length = GetLocaleInfoA(GetThreadLocale(), type, buffer, sizeof buffer);
  if (length <= 0) return std::nullopt;
  return std::string(buffer);  // zero-terminated
}

std::optional<int> LocaleNumber(LCTYPE type) {
  const std::optional<std::string> text = LocaleText(type);
  if (!text || text->empty()) return std::nullopt;
  int value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<std::string> RawCommandLine() {
  const wchar_t* line = GetCommandLineW();
  return Narrow(line != nullptr ? line : L"");
}

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

Result<FileHandle> OpenForReading(const std::string& path, Sharing sharing) {
  const DWORD share = sharing == Sharing::ReadersOnly ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed<FileHandle>(GetLastError());
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return Failed<FileHandle>(ERROR_INVALID_FUNCTION);
  }
  return Succeeded(reinterpret_cast<FileHandle>(file));
}

Result<std::uint64_t> FileSize(FileHandle file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(file), &size)) return Failed<std::uint64_t>(GetLastError());
  return Succeeded(static_cast<std::uint64_t>(size.QuadPart));
}

Result<std::size_t> ReadAt(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(HandleOf(file), buffer + done, want, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return Failed<std::size_t>(error);
    }
    if (got == 0) break;
    done += got;
  }
  return Succeeded(done);
}

void CloseFile(FileHandle file) { CloseHandle(HandleOf(file)); }

Result<FileHandle> CreateForWriting(const std::string& path) {
  // Share mode 0: no other program may open the file while it is written.
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed<FileHandle>(GetLastError());
  return Succeeded(reinterpret_cast<FileHandle>(file));
}

Result<std::size_t> WriteToFile(FileHandle file, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(HandleOf(file), bytes + done, want, &put, nullptr)) {
      if (done > 0) break;
      return Failed<std::size_t>(GetLastError());
    }
    if (put == 0) break;
    done += put;
  }
  return Succeeded(done);
}

Result<Done> CloseWrittenFile(FileHandle file) {
  if (!CloseHandle(HandleOf(file))) return Failed<Done>(GetLastError());
  return Succeeded(Done{});
}

Result<Done> RenameOver(const std::string& from, const std::string& to) {
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return Failed<Done>(GetLastError());
  }
  return Succeeded(Done{});
}

Result<Done> RemoveFile(const std::string& path) {
  if (!DeleteFileW(SystemPath(path).c_str())) return Failed<Done>(GetLastError());
  return Succeeded(Done{});
}

namespace {

FolderEntry EntryOf(const WIN32_FIND_DATAW& found) {
  FolderEntry entry;
  entry.name = Narrow(found.cFileName);
  entry.kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
  if (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) entry.attributes |= kAttributeHidden;
  if (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) entry.attributes |= kAttributeSystem;
  if (found.dwFileAttributes & kVolumeLabelAttribute) entry.attributes |= kAttributeVolumeLabel;
  return entry;
}

}  // namespace

Result<EntryKind> KindOfEntry(const std::string& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(SystemPath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Failed<EntryKind>(GetLastError());
  FindClose(search);
  return Succeeded(EntryOf(found).kind);
}

Result<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(SystemPath(folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Succeeded(std::vector<FolderEntry>{});
    return Failed<std::vector<FolderEntry>>(error);
  }
  std::vector<FolderEntry> entries;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(EntryOf(found));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return Succeeded(std::move(entries));
}

Result<std::string> FullPath(const std::string& name) {
  const std::wstring wide = Widen(name);
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return Failed<std::string>(GetLastError());
  std::wstring full(length, L'\0');
  const DWORD again = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (again == 0) return Failed<std::string>(GetLastError());
  full.resize(std::min<DWORD>(again, length));
  return Succeeded(Narrow(full));
}

Result<OutputKind> StandardOutputKind() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return Succeeded(OutputKind::None);
  switch (GetFileType(output)) {
    case FILE_TYPE_CHAR: return Succeeded(OutputKind::CharacterDevice);
    case FILE_TYPE_DISK: return Succeeded(OutputKind::DiskFile);
    case FILE_TYPE_PIPE: return Succeeded(OutputKind::Pipe);
    default: {
      const DWORD error = GetLastError();
      return Failed<OutputKind>(error != NO_ERROR ? error : ERROR_INVALID_HANDLE);
    }
  }
}

Result<std::size_t> WriteStandardOutput(const std::string& bytes) {
  DWORD put = 0;
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
    return Failed<std::size_t>(GetLastError());
  }
  return Succeeded(static_cast<std::size_t>(put));
}

void WriteStandardError(const std::string& bytes) {
  const HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
  if (error_output == nullptr || error_output == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(error_output, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
}

bool NamesEqualIgnoreCase(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

namespace {

std::string ConvertCase(const std::string& text, bool lower) {
  std::string result = text;
  if (result.empty()) return result;
  if (!IsDoubleByteCodePage()) {
    if (lower) {
      CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
    } else {
      CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
    }
    return result;
  }
  // Double-byte code page: only ASCII letters change; a lead byte and the
  // byte after it stay as they are.
  for (std::size_t i = 0; i < result.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(result[i]);
    if (IsDBCSLeadByte(c)) {
      ++i;
    } else if (lower && c >= 'A' && c <= 'Z') {
      result[i] = static_cast<char>(c + 32);
    } else if (!lower && c >= 'a' && c <= 'z') {
      result[i] = static_cast<char>(c - 32);
    }
  }
  return result;
}

}  // namespace

std::string LowerAnsi(const std::string& text) { return ConvertCase(text, true); }
std::string UpperAnsi(const std::string& text) { return ConvertCase(text, false); }

// The tool's own texts (UTF-8 here) as the console's OEM code page shows
// them; characters it lacks become their best fit.
std::string ToOemCodePage(const std::string& text) { return Narrow(Widen(text), CP_OEMCP); }

LocaleValues ReadLocaleValues() {
  LocaleValues values;
  values.short_date = LocaleText(LOCALE_SSHORTDATE);
  values.itime = LocaleNumber(LOCALE_ITIME);
  values.itlzero = LocaleNumber(LOCALE_ITLZERO);
  values.itimemarkposn = LocaleNumber(LOCALE_ITIMEMARKPOSN);
  values.s1159 = LocaleText(LOCALE_S1159);
  values.s2359 = LocaleText(LOCALE_S2359);
  values.date_separator = LocaleText(LOCALE_SDATE);
  values.time_separator = LocaleText(LOCALE_STIME);
  for (int i = 0; i < 12; ++i) {
    values.month_short.push_back(LocaleText(static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + i)).value_or(""));
    values.month_long.push_back(LocaleText(static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + i)).value_or(""));
  }
  // The system numbers days from Monday (1) to Sunday (7); ours start on Sunday.
  for (int i = 0; i < 7; ++i) {
    const int system_day = (i + 6) % 7;
    values.day_short.push_back(LocaleText(static_cast<LCTYPE>(LOCALE_SABBREVDAYNAME1 + system_day)).value_or(""));
    values.day_long.push_back(LocaleText(static_cast<LCTYPE>(LOCALE_SDAYNAME1 + system_day)).value_or(""));
  }
  return values;
}

LocalTime LocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  LocalTime result;
  result.year = now.wYear;
  result.month = now.wMonth;
  result.day = now.wDay;
  result.day_of_week = now.wDayOfWeek;
  result.hour = now.wHour;
  result.minute = now.wMinute;
  result.second = now.wSecond;
  return result;
}

Result<std::string> VolumeLabel(unsigned char drive_letter) {
  // No "insert a disc" message box for an empty drive while we ask.
  const UINT kept_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
  wchar_t label[261];
  label[0] = L'\0';
  const wchar_t root[4] = {static_cast<wchar_t>(drive_letter), L':', L'\\', L'\0'};
  DWORD max_component = 0;
  DWORD flags = 0;
  const BOOL ok = GetVolumeInformationW(root, label, 261, nullptr, &max_component, &flags, nullptr, 0);
  const DWORD error = GetLastError();
  SetErrorMode(kept_mode);
  if (!ok) return Failed<std::string>(error);
  label[260] = L'\0';
  // The label goes into the result file, which is in the ANSI code page.
  return Succeeded(Narrow(label, CP_ACP));
}

namespace {

void (*g_fault_report)(const Fault&) = nullptr;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  Fault fault;
  fault.code = record->ExceptionAddress;
  fault.system_code = record->ExceptionCode;
  switch (record->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
      fault.kind = FaultKind::AccessViolation;
      if (record->NumberParameters >= 2) {
        const ULONG_PTR operation = record->ExceptionInformation[0];
        fault.access = operation == 1 ? AccessKind::Write : operation == 8 ? AccessKind::Execute : AccessKind::Read;
        fault.target = record->ExceptionInformation[1];
      } else {
        fault.access = AccessKind::Read;
      }
      break;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO: fault.kind = FaultKind::DivideByZero; break;
    case EXCEPTION_STACK_OVERFLOW: fault.kind = FaultKind::StackOverflow; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION: fault.kind = FaultKind::IllegalInstruction; break;
    default: fault.kind = FaultKind::Other; break;
  }
  if (g_fault_report != nullptr) g_fault_report(fault);
  ExitProcess(1);
}

}  // namespace

void InstallFaultHandler(void (*report)(const Fault&)) {
  g_fault_report = report;
  SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(OnUnhandledException);
}

Result<CodeModule> ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  if (address == nullptr ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module)) {
    return Failed<CodeModule>(address == nullptr ? ERROR_INVALID_ADDRESS : GetLastError());
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return Failed<CodeModule>(GetLastError());
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  CodeModule result;
  result.path = Narrow(path);
  result.offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
  return Succeeded(std::move(result));
}

void ExitProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace platform
