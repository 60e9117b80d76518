// The operating-system boundary on Windows, through the wide (UTF-16) calls:
// paths are UTF-8 inside the tool and reach the system whole, however long
// and whatever their characters; texts for the result file stay in the ANSI
// code page, the failure report goes out in the OEM one. Only kernel32 is
// needed: loading user32 would cost every run its start-up.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace platform {

const char kPathSeparator = '\\';

namespace {

// FAT directory entries can carry this attribute for the volume's label.
const DWORD kVolumeLabelAttribute = 0x00000008;

// The longest path the wide calls take: 32 767 characters and the final zero.
const DWORD kLongestPath = 32768;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

std::wstring Wide(const std::u16string& units) { return std::wstring(units.begin(), units.end()); }

std::u16string Units(const wchar_t* text, std::size_t length) { return std::u16string(text, text + length); }

std::string Utf8FromWide(const wchar_t* text, std::size_t length) { return Utf8FromUtf16(Units(text, length)); }

// The absolute form of a path (GetFullPathNameW); empty when there is none.
std::u16string FullPathUnits(const std::u16string& path) {
  const std::wstring wide = Wide(path);
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length >= buffer.size() && length <= kLongestPath) {
    buffer.assign(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, buffer.data(), nullptr);
  }
  if (length == 0 || length >= buffer.size()) return {};
  return Units(buffer.data(), length);
}

// A path as the wide calls take it: in the \\?\ form when it is too long for
// the ordinary one, which reaches 32 767 characters.
std::wstring SystemPath(const std::string& path) {
  const std::u16string given = Utf16FromUtf8(path);
  if (IsExtendedOrDevicePath(given)) return Wide(given);
  return Wide(PathForWideCalls(given, FullPathUnits(given)));
}

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? Utf8FromWide(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  if (message.empty()) message = "System error " + std::to_string(error);
  return TrimmedSystemMessage(message);
}

SystemError LastError() {
  const DWORD error = GetLastError();
  return {static_cast<long>(error), SystemMessage(error)};
}

// Code page conversions through kernel32. Characters the target code page
// lacks come out as their best fit (or its default character).
std::wstring WideFromCodePage(UINT code_page, const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string CodePageFromWide(UINT code_page, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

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

std::string FullPath(const std::string& name) {
  const std::u16string full = FullPathUnits(Utf16FromUtf8(name));
  return full.empty() ? name : Utf8FromUtf16(full);
}

std::optional<std::u16string> WideCommandLine() {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) return std::u16string();
  return Units(line, wcslen(line));
}

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

bool FilePresent(const std::string& name) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(SystemPath(name).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // The entry's time stamp does not matter: a copy with zero time stamps is
  // still a file.
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ResolveName(const std::string&, const std::string& name) { return name; }

std::vector<std::string> ListTitleSetFiles(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(SystemPath(folder + "VTS_*.IFO").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return files;
  const DWORD skipped =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabelAttribute;
  do {
    if ((entry.dwFileAttributes & skipped) == 0) {
      files.push_back(Utf8FromWide(entry.cFileName, wcslen(entry.cFileName)));
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return files;
}

std::string ReadSettingsFile(const std::string& name) {
  const HANDLE file = CreateFileW(SystemPath(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    Raise("EFOpenError", "Cannot open file \"" + FullPath(name) + "\". " + SystemMessage(error));
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      Raise("EInOutError", "Cannot read file \"" + FullPath(name) + "\". " + SystemMessage(error));
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  CloseHandle(file);
  return content;
}

Result<FileHandle> OpenForReading(const std::string& path) {
  Result<FileHandle> result;
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.error = {static_cast<long>(error), SystemMessage(error)};
    return result;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    result.error = {ERROR_INVALID_FUNCTION, SystemMessage(ERROR_INVALID_FUNCTION)};
    return result;
  }
  result.value = reinterpret_cast<FileHandle>(file);
  return result;
}

Result<std::uint64_t> FileSize(FileHandle file) {
  Result<std::uint64_t> result;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(file), &size)) {
    const DWORD error = GetLastError();
    result.error = {static_cast<long>(error), SystemMessage(error)};
    return result;
  }
  result.value = static_cast<std::uint64_t>(size.QuadPart);
  return result;
}

Result<std::size_t> ReadAt(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  Result<std::size_t> result;
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer + done, want, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      result.error = {static_cast<long>(error), SystemMessage(error)};
      return result;
    }
    if (got == 0) break;
    done += got;
  }
  result.value = done;
  return result;
}

void CloseFile(FileHandle file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

Result<FileHandle> CreateForWriting(const std::string& name) {
  Result<FileHandle> result;
  // Share mode 0: no other program may open the file while it is written.
  const HANDLE file = CreateFileW(SystemPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.error = LastError();
    return result;
  }
  result.value = reinterpret_cast<FileHandle>(file);
  return result;
}

Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes) {
  Result<std::size_t> result;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    const BOOL ok = WriteFile(reinterpret_cast<HANDLE>(file), bytes.data() + done, want, &put, nullptr);
    if (!ok && done == 0) {
      result.error = LastError();
      return result;
    }
    if (!ok || put == 0) break;  // full after some bytes: a short count
    done += put;
  }
  result.value = done;
  return result;
}

Result<bool> StoreAndClose(FileHandle file) {
  Result<bool> result;
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  const BOOL stored = FlushFileBuffers(handle);
  SystemError error;
  if (!stored) error = LastError();
  if (!CloseHandle(handle) && stored) error = LastError();
  if (error.code != 0) {
    result.error = error;
    return result;
  }
  result.value = true;
  return result;
}

Result<bool> MoveIntoPlace(const std::string& from, const std::string& to) {
  Result<bool> result;
  // Fails, and leaves `to` as it was, while another program holds it open.
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    result.error = LastError();
    return result;
  }
  result.value = true;
  return result;
}

void RemoveFile(const std::string& name) { DeleteFileW(SystemPath(name).c_str()); }

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

std::string AnsiFromUtf8(const std::string& utf8) {
  // No flags: characters without an ANSI form get their best-fit look-alike.
  const std::string ansi = CodePageFromWide(CP_ACP, WideFromCodePage(CP_UTF8, utf8));
  return ansi.empty() ? utf8 : ansi;
}

OutputKind StandardOutputKind(int& error) {
  error = ERROR_INVALID_HANDLE;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // No handle at all: the process was started without standard output.
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return OutputKind::Missing;
  switch (GetFileType(output)) {
    case FILE_TYPE_CHAR: return OutputKind::CharacterDevice;
    case FILE_TYPE_DISK: return OutputKind::DiskFile;
    case FILE_TYPE_PIPE: return OutputKind::Pipe;
    default: return OutputKind::Unusable;
  }
}

bool WriteStandardOutput(const std::string& bytes, int& error) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD put = 0;
  if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
    error = static_cast<int>(GetLastError());
    return false;
  }
  return true;  // a short write is no failure
}

void WriteStandardErrorOem(const std::string& text) {
  const std::string oem = CodePageFromWide(CP_OEMCP, Wide(Utf16FromUtf8(text)));
  const HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
  if (error_output == nullptr || error_output == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(error_output, oem.data(), static_cast<DWORD>(oem.size()), &put, nullptr);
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
    // Locale-aware over every byte, so the code page's accented letters
    // change too: through UTF-16, where kernel32 knows the cases.
    const std::wstring wide = WideFromCodePage(CP_ACP, text);
    std::wstring mapped(wide.size(), L'\0');
    const DWORD map = lower ? LCMAP_LOWERCASE : LCMAP_UPPERCASE;
    if (LCMapStringW(LOCALE_USER_DEFAULT, map, wide.data(), static_cast<int>(wide.size()), mapped.data(),
                     static_cast<int>(mapped.size())) == 0) {
      return result;
    }
    return CodePageFromWide(CP_ACP, mapped);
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

std::string VolumeLabel(unsigned char drive_letter) {
  // No "insert a disc" message box for an empty drive while we ask.
  const UINT kept_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
  wchar_t label[MAX_PATH + 1];
  label[0] = L'\0';
  const wchar_t root[4] = {static_cast<wchar_t>(drive_letter), L':', L'\\', L'\0'};
  DWORD max_component = 0;
  DWORD flags = 0;
  const BOOL ok = GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, &max_component, &flags, nullptr, 0);
  SetErrorMode(kept_mode);
  if (!ok) return {};
  label[MAX_PATH] = L'\0';
  return CodePageFromWide(CP_ACP, label);
}

namespace {

void (*g_fault_report)(const FaultInfo&) = nullptr;

std::string Hex(ULONG_PTR value) {
  char text[32];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  FaultInfo fault;
  fault.address = record->ExceptionAddress;
  const ULONG_PTR code_address = reinterpret_cast<ULONG_PTR>(record->ExceptionAddress);
  switch (record->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
      const ULONG_PTR operation = record->NumberParameters >= 2 ? record->ExceptionInformation[0] : 0;
      const ULONG_PTR target = record->NumberParameters >= 2 ? record->ExceptionInformation[1] : 0;
      const char* verb = operation == 1 ? "Write" : operation == 8 ? "Execution" : "Read";
      fault.kind = "EAccessViolation";
      fault.message = "Access violation at address " + Hex(code_address) + ". " + verb + " of address " + Hex(target);
      break;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      fault.kind = "EDivByZero";
      fault.message = "Division by zero";
      break;
    case EXCEPTION_STACK_OVERFLOW:
      fault.kind = "EStackOverflow";
      fault.message = "Stack overflow";
      break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      fault.kind = "EPrivilege";
      fault.message = "Privileged instruction";
      break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "External exception %08lX", static_cast<unsigned long>(record->ExceptionCode));
      fault.kind = "EExternalException";
      fault.message = text;
      break;
    }
  }
  if (g_fault_report != nullptr) g_fault_report(fault);
  ExitProcess(1);
}

}  // namespace

void InstallFaultHandler(void (*report)(const FaultInfo&)) {
  g_fault_report = report;
  SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(OnUnhandledException);
}

void ModuleOfAddress(const void* address, std::string& module_name, std::uintptr_t& offset) {
  HMODULE module = nullptr;
  std::wstring path(kLongestPath, L'\0');
  DWORD length = 0;
  if (address != nullptr &&
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module) &&
      (length = GetModuleFileNameW(module, path.data(), kLongestPath)) != 0) {
    module_name = Utf8FromWide(path.data(), std::min<DWORD>(length, kLongestPath - 1));
    const std::size_t slash = module_name.find_last_of("\\/");
    if (slash != std::string::npos) module_name.erase(0, slash + 1);
    offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
    return;
  }
  module_name = "lemezolv.exe";
  offset = reinterpret_cast<std::uintptr_t>(address);
}

void ExitProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace platform
