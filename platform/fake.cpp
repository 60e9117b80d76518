// The fake platform (fake.h): the calls of platform.h over state in memory.
#include "platform/fake.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/ascii.h"

namespace platform {

const char kPathSeparator = '/';
// As on POSIX: the run tables then show console lines and result lines apart.
const char kConsoleLineEnd[] = "\n";

namespace fake {
namespace {

struct Node {
  std::string path;  // absolute, without trailing "/"
  EntryKind kind = EntryKind::File;
  std::string bytes;
  unsigned attributes = 0;
  std::string link;  // kind Other: a symbolic link to this
  int number = 0;    // FileNumber
  long owner = kUser;
  unsigned long names = 1;
  bool shared = false;  // a folder: sticky and writable by others
};

// An injected failure and the calls it hits.
struct Injected {
  SystemError error;
  Tries tries;
  int calls = 0;  // calls seen so far
};

struct ReadFailure {
  std::string path;
  std::uint64_t offset = 0;
  std::optional<SystemError> error;  // none: the read comes back short
};

struct WriteLimit {
  std::size_t room = 0;
  SystemError error;
};

struct OpenFile {
  std::string path;
  bool open = false;
  std::size_t position = 0;  // where the next write goes
};

struct State {
  std::vector<Node> nodes;
  std::map<std::string, Injected> open_failures;
  std::vector<ReadFailure> read_failures;
  std::map<std::string, WriteLimit> write_limits;
  std::map<std::string, Injected> rename_failures;
  std::map<std::string, SystemError> attribute_failures;
  long user = kUser;
  std::vector<unsigned long> running;
  int last_number = 0;
  unsigned paused = 0;
  std::map<std::string, SystemError> truncate_failures;
  std::map<std::string, SystemError> store_failures;
  std::map<std::string, SystemError> owner_failures;
  std::vector<OpenFile> files;
  OutputKind output_kind = OutputKind::Pipe;
  std::optional<WriteLimit> output_limit;
  std::string output, error_output;
  LocalTime clock{2026, 12, 13, 0, 21, 54, 59};
  bool clock_moves = false;
  LocaleValues locale;
  std::map<unsigned char, std::string> labels;
  Counts counts;
  std::vector<std::pair<std::string, Read>> reads;  // that gave bytes, with the path read
  void (*fault_report)(const Fault&) = nullptr;
};

State& S() {
  static State state;
  return state;
}

const SystemError kNotFound{2, "No such file or directory"};
const SystemError kIsFolder{21, "Is a directory"};
const SystemError kNotRegular{22, "Invalid argument"};
const SystemError kBadHandle{9, "Bad file descriptor"};
const SystemError kNoDevice{19, "No such device"};
const SystemError kExists{17, "File exists"};
const SystemError kTooManyLinks{40, "Too many levels of symbolic links"};
const SystemError kAccessDenied{13, "Permission denied"};

// The injected failure for this call on `full`, if it hits this one.
std::optional<SystemError> Hit(std::map<std::string, Injected>& failures, const std::string& full) {
  const auto found = failures.find(full);
  if (found == failures.end()) return std::nullopt;
  Injected& injected = found->second;
  const int call = injected.calls++;
  if (call < injected.tries.after) return std::nullopt;
  if (injected.tries.times >= 0 && call >= injected.tries.after + injected.tries.times) return std::nullopt;
  return injected.error;
}

std::string Absolute(const std::string& path) {
  std::string full = !path.empty() && path[0] == '/' ? path : kCurrentFolder + path;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  return full;
}

std::string ParentOf(const std::string& absolute) {
  const std::size_t slash = absolute.rfind('/');
  return slash == 0 ? "/" : absolute.substr(0, slash);
}

// The node at an absolute path as Absolute gives it.
Node* FindAbsolute(const std::string& full) {
  for (Node& node : S().nodes) {
    if (node.path == full) return &node;
  }
  return nullptr;
}

Node* Find(const std::string& path) {
  // Most paths asked for are absolute already: no copy for them (the fuzz
  // targets ask for thousands a second).
  if (!path.empty() && path[0] == '/' && (path.size() == 1 || path.back() != '/')) return FindAbsolute(path);
  return FindAbsolute(Absolute(path));
}

Node& Put(const std::string& path, EntryKind kind) {
  const std::string full = Absolute(path);
  if (full != "/" && ParentOf(full) != "/" && Find(ParentOf(full)) == nullptr) Put(ParentOf(full), EntryKind::Folder);
  Node* node = Find(full);
  if (node == nullptr) {
    Node added;
    added.path = full;
    added.number = ++S().last_number;
    added.owner = S().user;
    S().nodes.push_back(added);
    node = &S().nodes.back();
  }
  node->kind = kind;
  return *node;
}

OpenFile* FileOf(FileHandle handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) > S().files.size()) return nullptr;
  OpenFile& file = S().files[static_cast<std::size_t>(handle - 1)];
  return file.open ? &file : nullptr;
}

FileHandle NewHandle(std::string full) {
  S().files.push_back(OpenFile{std::move(full), true, 0});
  ++S().counts.open_handles;
  return static_cast<FileHandle>(S().files.size());
}

}  // namespace

void Reset() { S() = State{}; }

void AddFile(const std::string& path, const std::string& bytes, unsigned attributes) {
  Node& node = Put(path, EntryKind::File);
  node.bytes = bytes;
  node.attributes = attributes;
}

void AddFile(const std::string& path, const std::vector<std::uint8_t>& bytes, unsigned attributes) {
  AddFile(path, std::span<const std::uint8_t>(bytes), attributes);
}

void AddFile(const std::string& path, std::span<const std::uint8_t> bytes, unsigned attributes) {
  Node& node = Put(path, EntryKind::File);
  // One block copy, not a byte-by-byte conversion of uint8_t to char.
  node.bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  node.attributes = attributes;
}

void AddFolder(const std::string& path) { Put(path, EntryKind::Folder); }

void AddOther(const std::string& path) { Put(path, EntryKind::Other); }

void AddDevice(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  Node& node = Put(path, EntryKind::Device);
  node.bytes.assign(bytes.begin(), bytes.end());
}

std::string FileContent(const std::string& path) {
  const Node* node = Find(path);
  return node != nullptr && node->kind == EntryKind::File ? node->bytes : "<none>";
}

void AddLink(const std::string& path, const std::string& target, long owner) {
  Node& node = Put(path, EntryKind::Other);
  node.link = target;
  node.owner = owner;
}

void SetOwner(const std::string& path, long owner) {
  Node* node = Find(path);
  (node != nullptr ? *node : Put(path, EntryKind::File)).owner = owner;
}

void SetNames(const std::string& path, unsigned long names) { Put(path, EntryKind::File).names = names; }

void ShareFolder(const std::string& path, long owner) {
  Node& node = Put(path, EntryKind::Folder);
  node.owner = owner;
  node.shared = true;
}

void SetUser(long user) { S().user = user; }

void AddRunningProcess(unsigned long number) { S().running.push_back(number); }

int FileNumber(const std::string& path) {
  const Node* node = Find(path);
  return node != nullptr && node->kind == EntryKind::File ? node->number : 0;
}

unsigned PausedMilliseconds() { return S().paused; }

void FailOpen(const std::string& path, const SystemError& error, Tries tries) {
  S().open_failures[Absolute(path)] = Injected{error, tries, 0};
}

void FailRead(const std::string& path, std::uint64_t offset, const SystemError& error) {
  S().read_failures.push_back(ReadFailure{Absolute(path), offset, error});
}

void ShortRead(const std::string& path, std::uint64_t offset) {
  S().read_failures.push_back(ReadFailure{Absolute(path), offset, std::nullopt});
}

void FailWrite(const std::string& path, std::size_t room, const SystemError& error) {
  S().write_limits[Absolute(path)] = WriteLimit{room, error};
}

void FailRename(const std::string& to, const SystemError& error, Tries tries) {
  S().rename_failures[Absolute(to)] = Injected{error, tries, 0};
}

void FailTruncate(const std::string& path, const SystemError& error) { S().truncate_failures[Absolute(path)] = error; }

void FailStore(const std::string& path, const SystemError& error) { S().store_failures[Absolute(path)] = error; }

void FailOwnerAndMode(const std::string& path, const SystemError& error) { S().owner_failures[Absolute(path)] = error; }

void FailExtendedAttributes(const std::string& path, const SystemError& error) {
  S().attribute_failures[Absolute(path)] = error;
}

void SetStandardOutput(OutputKind kind) { S().output_kind = kind; }

void FailStandardOutput(std::size_t room, const SystemError& error) { S().output_limit = WriteLimit{room, error}; }

std::string StandardOutput() { return S().output; }
std::string StandardError() { return S().error_output; }

void SetClock(const LocalTime& time) { S().clock = time; }
void MoveClockOnEveryReading() { S().clock_moves = true; }
void SetLocale(const LocaleValues& values) { S().locale = values; }
void SetVolumeLabel(unsigned char drive_letter, const std::string& label) {
  S().labels[static_cast<unsigned char>(drive_letter & ~0x20)] = label;
}

Counts CallCounts() { return S().counts; }

std::vector<Read> ReadsOf(const std::string& path) {
  std::vector<Read> reads;
  for (const auto& [read_path, read] : S().reads) {
    if (read_path == path) reads.push_back(read);
  }
  return reads;
}

}  // namespace fake

using namespace fake;

std::optional<std::u16string> WideCommandLine() { return std::nullopt; }

bool IsLeadByte(unsigned char) { return false; }

namespace {

Result<FileHandle> OpenKind(const std::string& path, bool devices) {
  std::string full = Absolute(path);
  if (const auto failure = Hit(S().open_failures, full)) return Failed<FileHandle>(*failure);
  const Node* node = FindAbsolute(full);
  if (node == nullptr) return Failed<FileHandle>(kNotFound);
  if (node->kind == EntryKind::Folder) return Failed<FileHandle>(kIsFolder);
  if (node->kind != EntryKind::File && !(devices && node->kind == EntryKind::Device)) {
    return Failed<FileHandle>(kNotRegular);
  }
  ++S().counts.opens;
  return Succeeded(NewHandle(std::move(full)));
}

}  // namespace

Result<FileHandle> OpenForReading(const std::string& path, Sharing) { return OpenKind(path, false); }

Result<FileHandle> OpenImageForReading(const std::string& path) { return OpenKind(path, true); }

Result<std::uint64_t> FileSize(FileHandle handle) {
  const OpenFile* file = FileOf(handle);
  const Node* node = file != nullptr ? FindAbsolute(file->path) : nullptr;
  if (node == nullptr) return Failed<std::uint64_t>(kBadHandle);
  return Succeeded(static_cast<std::uint64_t>(node->bytes.size()));
}

Result<SizedFile> OpenSizedForReading(const std::string& path) {
  const Result<FileHandle> file = OpenForReading(path);
  if (!file) return Failed<SizedFile>(file.error);
  return Succeeded(SizedFile{*file, *FileSize(*file)});
}

Result<std::size_t> ReadAt(FileHandle handle, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  ++S().counts.reads;
  const OpenFile* file = FileOf(handle);
  const Node* node = file != nullptr ? FindAbsolute(file->path) : nullptr;
  if (node == nullptr) return Failed<std::size_t>(kBadHandle);
  std::uint64_t end = offset + count;
  for (const ReadFailure& failure : S().read_failures) {
    if (failure.path != file->path || failure.offset < offset || failure.offset >= end) continue;
    if (failure.error) return Failed<std::size_t>(*failure.error);
    end = failure.offset;
  }
  end = std::min<std::uint64_t>(end, node->bytes.size());
  if (offset >= end) return Succeeded(std::size_t{0});
  const std::size_t got = static_cast<std::size_t>(end - offset);
  std::memcpy(buffer, node->bytes.data() + offset, got);
  S().counts.bytes_read += got;
  S().reads.emplace_back(file->path, Read{offset, got});
  return Succeeded(got);
}

void CloseFile(FileHandle handle) {
  if (OpenFile* file = FileOf(handle)) {
    file->open = false;
    --S().counts.open_handles;
  }
}

namespace {

Result<FileHandle> Create(const std::string& path, bool exclusive) {
  if (const auto failure = Hit(S().open_failures, Absolute(path))) return Failed<FileHandle>(*failure);
  const Node* existing = Find(path);
  if (existing != nullptr && exclusive) return Failed<FileHandle>(kExists);
  if (existing != nullptr && existing->kind == EntryKind::Folder) return Failed<FileHandle>(kIsFolder);
  if (Find(ParentOf(Absolute(path))) == nullptr && ParentOf(Absolute(path)) != "/") {
    return Failed<FileHandle>(kNotFound);
  }
  Node& node = Put(path, EntryKind::File);
  node.bytes.clear();
  return Succeeded(NewHandle(Absolute(path)));
}

}  // namespace

Result<FileHandle> CreateForWriting(const std::string& path) { return Create(path, false); }

Result<FileHandle> CreateNewFile(const std::string& path) { return Create(path, true); }

// The fake's temporary file has its name from the start.
Result<FileHandle> CreateTemporary(const std::string& path) { return Create(path, true); }

Result<Done> StoreAndName(FileHandle file, const std::string&) { return StoreAndClose(file); }

Result<std::size_t> WriteToFile(FileHandle handle, const std::string& bytes) {
  const std::size_t count = bytes.size();
  OpenFile* file = FileOf(handle);
  Node* node = file != nullptr ? Find(file->path) : nullptr;
  if (node == nullptr) return Failed<std::size_t>(kBadHandle);
  std::size_t take = count;
  const auto limit = S().write_limits.find(file->path);
  if (limit != S().write_limits.end()) {
    const std::size_t room = limit->second.room > file->position ? limit->second.room - file->position : 0;
    if (room == 0 && count > 0) return Failed<std::size_t>(limit->second.error);
    take = std::min(take, room);
  }
  // Over what stands at the file's position, as a real file is written.
  node->bytes.resize(std::max(node->bytes.size(), file->position + take));
  node->bytes.replace(file->position, take, bytes, 0, take);
  file->position += take;
  return Succeeded(take);
}

Result<Done> StoreAndClose(FileHandle handle) {
  const OpenFile* file = FileOf(handle);
  if (file == nullptr) return Failed<Done>(kBadHandle);
  const auto failure = S().store_failures.find(file->path);
  CloseFile(handle);
  if (failure != S().store_failures.end()) return Failed<Done>(failure->second);
  return Succeeded(Done{});
}

Result<std::optional<FileHandle>> OpenToRewrite(const std::string& path) {
  std::string full = Absolute(path);
  if (const auto failure = Hit(S().open_failures, full)) return Failed<std::optional<FileHandle>>(*failure);
  const Node* node = FindAbsolute(full);
  if (node == nullptr) return Succeeded(std::optional<FileHandle>());
  if (node->kind == EntryKind::Folder) return Failed<std::optional<FileHandle>>(kIsFolder);
  if (!node->link.empty()) return Failed<std::optional<FileHandle>>(kTooManyLinks);  // not followed
  if (node->kind != EntryKind::File) return Failed<std::optional<FileHandle>>(kNotRegular);
  return Succeeded(std::optional<FileHandle>(NewHandle(std::move(full))));
}

Result<Done> EmptyFile(FileHandle handle) {
  OpenFile* file = FileOf(handle);
  Node* node = file != nullptr ? Find(file->path) : nullptr;
  if (node == nullptr) return Failed<Done>(kBadHandle);
  const auto failure = S().truncate_failures.find(file->path);
  if (failure != S().truncate_failures.end()) return Failed<Done>(failure->second);
  node->bytes.clear();
  file->position = 0;
  return Succeeded(Done{});
}

// The fake's files have no owner and no mode: only the injected failure.
Result<Done> TakeOwnerAndMode(FileHandle handle, FileHandle model) {
  const OpenFile* file = FileOf(handle);
  if (file == nullptr || FileOf(model) == nullptr) return Failed<Done>(kBadHandle);
  const auto failure = S().owner_failures.find(file->path);
  if (failure != S().owner_failures.end()) return Failed<Done>(failure->second);
  return Succeeded(Done{});
}

Result<Done> TakeExtendedAttributes(FileHandle handle, FileHandle model) {
  const OpenFile* file = FileOf(handle);
  if (file == nullptr || FileOf(model) == nullptr) return Failed<Done>(kBadHandle);
  const auto failure = S().attribute_failures.find(file->path);
  if (failure != S().attribute_failures.end()) return Failed<Done>(failure->second);
  return Succeeded(Done{});
}

Result<FolderFacts> FolderFactsOf(const std::string& path) {
  const Node* folder = Find(ParentOf(Absolute(path)));
  if (folder == nullptr) return Failed<FolderFacts>(kNotFound);
  return Succeeded(FolderFacts{folder->owner, folder->shared});
}

Result<FileFacts> FileFactsOf(FileHandle handle) {
  const OpenFile* file = FileOf(handle);
  const Node* node = file != nullptr ? Find(file->path) : nullptr;
  if (node == nullptr) return Failed<FileFacts>(kBadHandle);
  return Succeeded(FileFacts{node->owner, node->names});
}

long CurrentUser() { return S().user; }

SystemError AccessDenied() { return kAccessDenied; }

Result<std::string> LinkTarget(const std::string& path, LinkCheck may_follow) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    const Node* node = Find(current);
    if (node == nullptr || node->link.empty()) return Succeeded(current);
    const Result<FolderFacts> folder = FolderFactsOf(current);
    if (!folder) return Failed<std::string>(folder.error);
    if (!may_follow(node->owner, *folder)) return Failed<std::string>(kAccessDenied);
    current = node->link[0] == '/' ? node->link : ParentOf(Absolute(current)) + "/" + node->link;
  }
  return Succeeded(current);
}

Result<Done> MoveIntoPlace(const std::string& from, const std::string& to) {
  if (const auto failure = Hit(S().rename_failures, Absolute(to))) return Failed<Done>(*failure);
  Node* source = Find(from);
  if (source == nullptr) return Failed<Done>(kNotFound);
  Node* target = Find(to);
  if (target != nullptr && target->kind == EntryKind::Folder) return Failed<Done>(kIsFolder);
  const std::string target_path = Absolute(to);
  if (target != nullptr) {
    *target = *source;
    target->path = target_path;
  } else {
    Node moved = *source;
    moved.path = target_path;
    S().nodes.push_back(moved);
  }
  const std::string source_path = Absolute(from);
  std::erase_if(S().nodes, [&](const Node& node) { return node.path == source_path; });
  return Succeeded(Done{});
}

Result<Done> RemoveFile(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return Failed<Done>(kNotFound);
  if (node->kind == EntryKind::Folder) return Failed<Done>(kIsFolder);
  const std::string full = Absolute(path);
  std::erase_if(S().nodes, [&](const Node& entry) { return entry.path == full; });
  return Succeeded(Done{});
}

unsigned long ProcessNumber() { return kProcessNumber; }

bool ProcessRunning(unsigned long number) {
  return number == kProcessNumber || std::find(S().running.begin(), S().running.end(), number) != S().running.end();
}

void Pause(unsigned milliseconds) { S().paused += milliseconds; }

Result<EntryKind> KindOfEntry(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr) return Failed<EntryKind>(kNotFound);
  return Succeeded(node->kind);
}

Result<std::vector<FolderEntry>> ListFolder(const std::string& folder, NameFilter wanted) {
  const std::string full = Absolute(folder.empty() ? std::string(kCurrentFolder) : folder);
  const Node* node = Find(full);
  if (full != "/" && (node == nullptr || node->kind != EntryKind::Folder)) {
    return Failed<std::vector<FolderEntry>>(kNotFound);
  }
  if (const auto failure = Hit(S().open_failures, full)) return Failed<std::vector<FolderEntry>>(*failure);
  std::vector<FolderEntry> entries;
  for (const Node& entry : S().nodes) {
    if (entry.path == full || ParentOf(entry.path) != full) continue;
    std::string name = entry.path.substr(entry.path.rfind('/') + 1);
    if (wanted != nullptr && !wanted(name)) continue;
    entries.push_back(FolderEntry{std::move(name), entry.kind, entry.attributes});
  }
  return Succeeded(std::move(entries));
}

Result<std::string> FullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return Succeeded(name);
  return Succeeded(kCurrentFolder + name);
}

Result<OutputKind> StandardOutputKind() { return Succeeded(S().output_kind); }

Result<std::size_t> WriteStandardOutput(const std::string& bytes) {
  if (S().output_kind == OutputKind::Missing) return Failed<std::size_t>(kBadHandle);
  std::size_t take = bytes.size();
  if (S().output_limit) {
    const std::size_t room =
        S().output_limit->room > S().output.size() ? S().output_limit->room - S().output.size() : 0;
    if (room == 0 && !bytes.empty()) return Failed<std::size_t>(S().output_limit->error);
    take = std::min(take, room);
  }
  S().output.append(bytes, 0, take);
  return Succeeded(take);
}

void WriteStandardError(const std::string& bytes) { S().error_output += bytes; }

bool NamesEqualIgnoreCase(const std::string& a, const std::string& b) { return EqualIgnoringAsciiCase(a, b); }

std::string LowerAnsi(const std::string& text) { return LowerAsciiText(text); }

std::string UpperAnsi(const std::string& text) { return UpperAsciiText(text); }

std::string AnsiFromUtf8(const std::string& utf8) { return utf8; }

std::string ToOemCodePage(const std::string& text) { return text; }

LocaleValues ReadLocaleValues() { return S().locale; }

LocalTime LocalNow() {
  ++S().counts.clock_readings;
  const LocalTime now = S().clock;
  if (S().clock_moves) {
    // One minute on, within the hour: enough for any two readings to differ.
    LocalTime& clock = S().clock;
    clock.minute = (clock.minute + 1) % 60;
  }
  return now;
}

Result<std::string> VolumeLabel(unsigned char drive_letter) {
  const auto label = S().labels.find(static_cast<unsigned char>(drive_letter & ~0x20));
  if (label == S().labels.end()) return Failed<std::string>(kNoDevice);
  return Succeeded(label->second);
}

void InstallFaultHandler(void (*report)(const Fault&)) { S().fault_report = report; }

Result<CodeModule> ModuleOfAddress(const void*) { return Succeeded(CodeModule{"/fake/lemezolv", 0}); }

}  // namespace platform
