// The system calls of platform.h on Windows, through the wide (UTF-16)
// calls: paths, module names and the system's texts are UTF-8 inside the
// tool and reach the system whole, however long and whatever their
// characters (a long path in its "\\?\" form). Only kernel32 is needed:
// loading user32 would cost every run its start-up.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/platform.h"
#include "platform/unicode.h"

namespace platform {

const char kPathSeparator = '\\';
const char kConsoleLineEnd[] = "\r\n";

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

// A path as the wide calls take it: in the \\?\ form when it is too long
// for the ordinary one, which reaches 32 767 characters.
std::wstring SystemPath(const std::string& path) {
  const std::u16string given = Utf16FromUtf8(path);
  if (IsExtendedOrDevicePath(given)) return Wide(given);
  return Wide(PathForWideCalls(given, FullPathUnits(given)));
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

SystemError ErrorOf(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? Utf8FromWide(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  return {static_cast<long>(code), message};
}

template <typename T>
Result<T> Failed(DWORD code) {
  return platform::Failed<T>(ErrorOf(code));
}

HANDLE HandleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The error of a call on `path` that failed with `code`. A sharing or lock
// violation means another program holds the file for the moment. So does an
// access denied on a file that is neither read-only nor a folder: a handle
// another program opened without sharing delete, or a file whose deletion
// is pending until that handle closes (which answers every question about
// it with access denied).
SystemError FileErrorOf(DWORD code, const std::string& path) {
  SystemError error = ErrorOf(code);
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    error.busy = true;
  } else if (code == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      error.busy = GetLastError() == ERROR_ACCESS_DENIED;
    } else {
      error.busy = (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    }
  }
  return error;
}

template <typename T>
Result<T> FailedOn(DWORD code, const std::string& path) {
  return platform::Failed<T>(FileErrorOf(code, path));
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

std::optional<std::u16string> WideCommandLine() {
  const wchar_t* line = GetCommandLineW();
  if (line == nullptr) return std::u16string();
  return Units(line, wcslen(line));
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

// Windows reaches a drive only through a volume path (\\.\D:), which is
// not taken for an image: regular files only, as OpenForReading.
Result<FileHandle> OpenImageForReading(const std::string& path) {
  return OpenForReading(path, Sharing::ReadersAndWriters);
}

Result<std::uint64_t> FileSize(FileHandle file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(file), &size)) return Failed<std::uint64_t>(GetLastError());
  return Succeeded(static_cast<std::uint64_t>(size.QuadPart));
}

Result<SizedFile> OpenSizedForReading(const std::string& path) {
  const Result<FileHandle> file = OpenForReading(path, Sharing::ReadersAndWriters);
  if (!file) return Failed<SizedFile>(file.error);
  const Result<std::uint64_t> size = FileSize(*file);
  if (!size) {
    CloseFile(*file);
    return Failed<SizedFile>(size.error);
  }
  return Succeeded(SizedFile{*file, *size});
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

Result<std::size_t> WriteToFile(FileHandle file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    const BOOL ok = WriteFile(HandleOf(file), bytes.data() + done, want, &put, nullptr);
    if (!ok && done == 0) return Failed<std::size_t>(GetLastError());
    if (!ok || put == 0) break;  // full after some bytes: a short count
    done += put;
  }
  return Succeeded(done);
}

Result<Done> StoreFile(FileHandle file) {
  if (!FlushFileBuffers(HandleOf(file))) return Failed<Done>(GetLastError());
  return Succeeded(Done{});
}

Result<Done> EmptyFile(FileHandle file) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(HandleOf(file), start, nullptr, FILE_BEGIN) || !SetEndOfFile(HandleOf(file))) {
    return Failed<Done>(GetLastError());
  }
  return Succeeded(Done{});
}

// The new file has the permissions the folder gives every file made in it,
// as the files the tool makes always had.
Result<Done> TakeOwnerAndMode(FileHandle, FileHandle) { return Succeeded(Done{}); }

// Hidden and system are kept. The archive attribute the new file has, as
// every file just written has it: it tells backup programs that the content
// changed, which it has, also where a backup had cleared it on the earlier
// file.
Result<Done> TakeExtendedAttributes(FileHandle file, FileHandle model) {
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  FILE_BASIC_INFO want{};
  FILE_BASIC_INFO have{};
  if (!GetFileInformationByHandleEx(HandleOf(model), FileBasicInfo, &want, sizeof want) ||
      !GetFileInformationByHandleEx(HandleOf(file), FileBasicInfo, &have, sizeof have)) {
    return Failed<Done>(GetLastError());
  }
  const DWORD attributes = (have.FileAttributes & ~kept) | (want.FileAttributes & kept);
  if (attributes == have.FileAttributes) return Succeeded(Done{});
  FILE_BASIC_INFO change{};  // times left as they are (zero)
  change.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(HandleOf(file), FileBasicInfo, &change, sizeof change)) {
    return Failed<Done>(GetLastError());
  }
  return Succeeded(Done{});
}

long CurrentUser() { return -1; }

SystemError AccessDenied() { return ErrorOf(ERROR_ACCESS_DENIED); }

namespace {

// The final path of an open file or folder, links followed, in the long
// ("\\?\") form; empty when the system gives none.
std::wstring FinalPath(HANDLE file) {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), flags);
  if (length >= buffer.size() && length <= kLongestPath) {
    buffer.assign(length, L'\0');
    length = GetFinalPathNameByHandleW(file, buffer.data(), length, flags);
  }
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  return buffer;
}

// The final path of what `path` names (a file or a folder), opened only to
// ask; empty where nothing is there to open.
std::wstring FinalPathOf(const std::wstring& path, DWORD& error) {
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return {};
  }
  std::wstring final_path = FinalPath(file);
  error = final_path.empty() ? GetLastError() : 0;
  CloseHandle(file);
  return final_path;
}

// Where the last name of a wide path starts.
std::size_t LastWideNameAt(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? 0 : cut + 1;
}

// Names in a folder are compared without regard to case, as the file
// system compares them.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::string PathIn(const Place& place, const std::string& name) { return place.folder_path + name; }

// A failure of a call that makes a new file: "The file exists" says that
// something has the name.
template <typename T>
Result<T> FailedToMake(DWORD code, const std::string& path) {
  SystemError error = FileErrorOf(code, path);
  error.taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
  return platform::Failed<T>(error);
}

}  // namespace

// The file's final path where it exists (a symbolic link, or under Wine a
// Unix link, is followed; one whose file is gone is not), else the final
// path of its folder and its name. Windows has no owners to report for a
// link, nor shared folders to ask about.
Result<Place> FindPlace(const std::string& path, std::vector<LinkFacts>&) {
  const std::wstring system_path = SystemPath(path);
  DWORD error = 0;
  std::wstring final_path = FinalPathOf(system_path, error);
  if (final_path.empty()) {
    const std::wstring full = Wide(FullPathUnits(Utf16FromUtf8(path)));
    const std::size_t name_at = LastWideNameAt(full);
    if (full.empty() || name_at == 0 || name_at == full.size()) return Failed<Place>(ERROR_INVALID_NAME);
    const std::wstring folder = FinalPathOf(SystemPath(Utf8FromWide(full.data(), name_at)), error);
    // A folder on the way that is missing is a path not found, not a file.
    if (folder.empty()) return Failed<Place>(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
    final_path = folder + L"\\" + full.substr(name_at);
  }
  const std::size_t name_at = LastWideNameAt(final_path);
  Place place;
  place.folder_path = Utf8FromWide(final_path.data(), name_at);
  place.name = Utf8FromWide(final_path.data() + name_at, final_path.size() - name_at);
  return Succeeded(std::move(place));
}

void LeavePlace(const Place&) {}

bool OpenFilesBlockReplace() { return true; }

Result<std::optional<HeldFile>> OpenEarlier(const Place& place) {
  using Held = std::optional<HeldFile>;
  const std::string path = PathIn(place, place.name);
  // Share mode 0: fails while another program holds the file open, even
  // only for reading; a read-only file or a folder refuses write access.
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Succeeded(Held());
    return FailedOn<Held>(error, path);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
    CloseHandle(file);
    return Failed<Held>(ERROR_INVALID_FUNCTION);
  }
  HeldFile held;
  held.handle = reinterpret_cast<FileHandle>(file);
  held.facts.names = info.nNumberOfLinks;
  return Succeeded(Held(held));
}

// A file that is renamed afterwards cannot be deleted on close: it has its
// name from the start, and the next run removes it should this one be killed.
Result<Temporary> CreateUnnamed(const Place&) { return Failed<Temporary>(ERROR_NOT_SUPPORTED); }

Result<Temporary> CreateNamed(const Place& place, const std::string& name) {
  const std::string path = PathIn(place, name);
  // CREATE_NEW fails on any entry of that name, a link among them. DELETE:
  // the file is renamed and, where it fails, deleted through this handle.
  const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailedToMake<Temporary>(GetLastError(), path);
  Temporary temporary;
  temporary.file = reinterpret_cast<FileHandle>(file);
  temporary.name = name;
  return Succeeded(std::move(temporary));
}

Result<Done> NameTemporary(const Place&, Temporary&, const std::string&) { return Failed<Done>(ERROR_NOT_SUPPORTED); }

// A rename through the run's own handle, which keeps the new file from
// other programs until it is in place. MoveFileExW needs the file closed, and
// a scanner that takes it in that moment holds the rename up; ReplaceFileW
// leaves a backup file ("rf*.tmp") beside the file on every failed try.
// The attributes are given to the new file before (TakeExtendedAttributes).
Result<Done> MoveTemporary(const Place& place, Temporary& temporary) {
  const std::wstring target = SystemPath(PathIn(place, place.name));
  // The name follows the structure, ending in a zero the system reads up to.
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), rename->FileName);
  if (!SetFileInformationByHandle(HandleOf(temporary.file), FileRenameInfo, rename,
                                  static_cast<DWORD>(buffer.size()))) {
    const DWORD error = GetLastError();
    // Either file may be the one held: the new one is scanned too.
    const SystemError on_target = FileErrorOf(error, PathIn(place, place.name));
    return platform::Failed<Done>(on_target.busy ? on_target : FileErrorOf(error, PathIn(place, temporary.name)));
  }
  CloseHandle(HandleOf(temporary.file));
  temporary = Temporary{};
  return Succeeded(Done{});
}

// Deleted through the handle the run made it with, whatever has its name.
void DropTemporary(const Place&, Temporary& temporary) {
  if (temporary.file == kNoFile) return;
  FILE_DISPOSITION_INFO remove{TRUE};
  SetFileInformationByHandle(HandleOf(temporary.file), FileDispositionInfo, &remove, sizeof remove);
  CloseHandle(HandleOf(temporary.file));
  temporary = Temporary{};
}

Result<Done> CreateEmptyFile(const Place& place) {
  const std::string path = PathIn(place, place.name);
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailedToMake<Done>(GetLastError(), path);
  CloseHandle(file);
  return Succeeded(Done{});
}

Result<std::vector<std::string>> ListPlace(const Place& place, NameFilter wanted) {
  const Result<std::vector<FolderEntry>> entries = ListFolder(place.folder_path, wanted);
  if (!entries) return Failed<std::vector<std::string>>(entries.error);
  std::vector<std::string> names;
  for (const FolderEntry& entry : *entries) names.push_back(entry.name);
  return Succeeded(std::move(names));
}

// Opened as itself (FILE_FLAG_OPEN_REPARSE_POINT): a symbolic link shows as
// a reparse point, and is never followed. Wine follows a Unix link all the
// same and deletes the file it leads to, but the handle's final path then
// names that file, not the entry opened: such an entry is left alone.
Result<Done> RemoveLeftover(const Place& place, const std::string& name) {
  const std::string path = PathIn(place, name);
  const std::wstring system_path = SystemPath(path);
  const HANDLE file = CreateFileW(system_path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed<Done>(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  const bool plain = GetFileInformationByHandle(file, &info) &&
                     (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
                     info.nNumberOfLinks == 1 && SamePath(FinalPath(file), system_path);
  DWORD error = plain ? 0 : ERROR_ACCESS_DENIED;
  FILE_DISPOSITION_INFO remove{TRUE};
  if (plain && !SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove)) error = GetLastError();
  CloseHandle(file);
  if (error != 0) return Failed<Done>(error);
  return Succeeded(Done{});
}

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

// Process numbers are multiples of 4 (Wine's too).
bool PossibleProcessNumber(unsigned long number) { return number != 0 && number % 4 == 0; }

bool ProcessRunning(unsigned long number) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(number));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // it runs, as another user
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

void Pause(unsigned milliseconds) { Sleep(milliseconds); }

namespace {

FolderEntry EntryOf(const WIN32_FIND_DATAW& found) {
  FolderEntry entry;
  entry.name = Utf8FromWide(found.cFileName, wcslen(found.cFileName));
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

Result<std::vector<FolderEntry>> ListFolder(const std::string& folder, NameFilter wanted) {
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
    if (name == L"." || name == L"..") continue;
    FolderEntry entry = EntryOf(found);
    if (wanted == nullptr || wanted(entry.name)) entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return Succeeded(std::move(entries));
}

Result<std::string> FullPath(const std::string& name) {
  const std::u16string full = FullPathUnits(Utf16FromUtf8(name));
  if (full.empty()) return Failed<std::string>(GetLastError());
  return Succeeded(Utf8FromUtf16(full));
}

Result<std::string> RealPath(const std::string& path) {
  DWORD error = 0;
  const std::wstring final_path = FinalPathOf(SystemPath(path), error);
  if (final_path.empty()) return Failed<std::string>(error != 0 ? error : ERROR_FILENAME_EXCED_RANGE);
  return Succeeded(Utf8FromWide(final_path.data(), final_path.size()));
}

Result<OutputKind> StandardOutputKind() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // No handle at all: the process was started without standard output.
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return Succeeded(OutputKind::Missing);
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

std::string AnsiFromUtf8(const std::string& utf8) {
  // No flags: characters without an ANSI form get their best-fit look-alike.
  const std::string ansi = CodePageFromWide(CP_ACP, WideFromCodePage(CP_UTF8, utf8));
  return ansi.empty() ? utf8 : ansi;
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
    if (IsLeadByte(static_cast<unsigned char>(result[i]))) {
      ++i;
    } else {
      result[i] = lower ? LowerAscii(result[i]) : UpperAscii(result[i]);
    }
  }
  return result;
}

}  // namespace

std::string LowerAnsi(const std::string& text) { return ConvertCase(text, true); }
std::string UpperAnsi(const std::string& text) { return ConvertCase(text, false); }

// The tool's own texts (UTF-8 here) as the console's OEM code page shows
// them; characters it lacks become their best fit.
std::string ToOemCodePage(const std::string& text) { return CodePageFromWide(CP_OEMCP, Wide(Utf16FromUtf8(text))); }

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
  // Control characters become "_" while the label is still Unicode, so that
  // U+0080 to U+009F are caught too; then the ANSI code page of the result
  // file. The way through UTF-8 keeps every other unit as it was.
  const std::string text = ReplaceControlCharacters(Utf8FromWide(label, wcslen(label)));
  return Succeeded(CodePageFromWide(CP_ACP, Wide(Utf16FromUtf8(text))));
}

// Windows mounts its volumes on drive letters; VolumeLabel asks those.
Result<std::string> MountTable() { return Failed<std::string>(ERROR_NOT_SUPPORTED); }

Result<std::vector<LabelLink>> LabelLinks() { return Failed<std::vector<LabelLink>>(ERROR_NOT_SUPPORTED); }

namespace {

void (*g_fault_report)(const Fault&) = nullptr;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  Fault fault;
  fault.code = record->ExceptionAddress;
  fault.system_code = record->ExceptionCode;
  switch (record->ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
      fault.kind = ErrorKind::AccessViolation;
      if (record->NumberParameters >= 2) {
        const ULONG_PTR operation = record->ExceptionInformation[0];
        fault.access = operation == 1 ? AccessKind::Write : operation == 8 ? AccessKind::Execute : AccessKind::Read;
        fault.target = record->ExceptionInformation[1];
      } else {
        fault.access = AccessKind::Read;
      }
      break;
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO: fault.kind = ErrorKind::DivideByZero; break;
    case EXCEPTION_STACK_OVERFLOW: fault.kind = ErrorKind::StackOverflow; break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION: fault.kind = ErrorKind::Privilege; break;
    default: fault.kind = ErrorKind::ExternalException; break;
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
  std::wstring path(kLongestPath, L'\0');
  const DWORD length = GetModuleFileNameW(module, path.data(), kLongestPath);
  if (length == 0) return Failed<CodeModule>(GetLastError());
  CodeModule result;
  result.path = Utf8FromWide(path.data(), std::min<DWORD>(length, kLongestPath - 1));
  result.offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
  return Succeeded(std::move(result));
}

}  // namespace platform
