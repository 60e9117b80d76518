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
  std::string path;  // absolute, without trailing "/"; empty: a file without a name, kept while open
  EntryKind kind = EntryKind::File;
  std::string bytes;
  unsigned attributes = 0;
  std::string link;  // kind Other: a symbolic link to this
  int number = 0;    // FileNumber: the same under every name of one file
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
  std::string path;  // the name it was opened by (reads)
  int number = 0;    // the file (writes): 0 for a folder held, the root
  bool open = false;
  std::size_t position = 0;  // where the next write goes
};

struct Hook {
  Call call;
  int nth = 0;
  void (*change)() = nullptr;  // none: the process is killed there
};

// A change made just before the `nth` read of a file.
struct ReadHook {
  std::string path;  // absolute
  int nth = 0;
  void (*change)() = nullptr;
};

struct State {
  std::vector<Node> nodes;
  std::map<std::string, Injected> open_failures;
  std::vector<ReadFailure> read_failures;
  std::optional<WriteLimit> disk;
  std::map<std::string, SystemError> locked_folders;
  std::map<Call, Injected> call_failures;
  std::vector<Hook> hooks;
  std::vector<ReadHook> read_hooks;
  std::map<std::string, int> reads_begun;  // by path, for the read hooks
  std::vector<Call> calls;
  bool killed = false;
  bool open_files_block_replace = false;
  long user = kUser;
  std::vector<unsigned long> running;
  int last_number = 0;
  unsigned paused = 0;
  std::vector<OpenFile> files;
  OutputKind output_kind = OutputKind::Pipe;
  std::optional<WriteLimit> output_limit;
  std::string output, error_output;
  LocalTime clock{2026, 12, 13, 0, 21, 54, 59};
  bool clock_moves = false;
  LocaleValues locale;
  std::map<unsigned char, std::string> labels;
  std::optional<std::string> mount_table;
  bool listing_without_kinds = false;
  std::vector<std::string> file_events;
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
const SystemError kExists{17, "File exists", false, true};
const SystemError kTooManyLinks{40, "Too many levels of symbolic links"};
const SystemError kAccessDenied{13, "Permission denied"};
const SystemError kNotFolder{20, "Not a directory"};
const SystemError kBusy{32, "The process cannot access the file because it is being used by another process.", true};

// The injected failure for this call on `full`, if it hits this one.
std::optional<SystemError> Hit(Injected& injected) {
  const int call = injected.calls++;
  if (call < injected.tries.after) return std::nullopt;
  if (injected.tries.times >= 0 && call >= injected.tries.after + injected.tries.times) return std::nullopt;
  return injected.error;
}

std::optional<SystemError> Hit(std::map<std::string, Injected>& failures, const std::string& full) {
  const auto found = failures.find(full);
  if (found == failures.end()) return std::nullopt;
  return Hit(found->second);
}

// A call of the kinds that replace a file begins: it is logged, the changes
// set for it are made, and its injected failure, if it hits, is given.
std::optional<SystemError> Begin(Call call) {
  if (S().killed) return kBadHandle;
  int nth = 0;
  for (Call made : S().calls) nth += made == call ? 1 : 0;
  S().calls.push_back(call);
  for (const Hook& hook : S().hooks) {
    if (hook.call != call || hook.nth != nth) continue;
    if (hook.change != nullptr) {
      hook.change();
    } else {
      S().killed = true;
      throw Killed{};
    }
  }
  const auto failure = S().call_failures.find(call);
  if (failure == S().call_failures.end()) return std::nullopt;
  return Hit(failure->second);
}

// A read of the file opened as `path` begins: the changes set for it are made.
void BeginRead(const std::string& path) {
  const int nth = S().reads_begun[path]++;
  for (const ReadHook& hook : S().read_hooks) {
    if (hook.path == path && hook.nth == nth) hook.change();
  }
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

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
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

Node* NodeOfNumber(int number) {
  for (Node& node : S().nodes) {
    if (node.number == number) return &node;
  }
  return nullptr;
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

FileHandle NewHandle(std::string full, int number) {
  S().files.push_back(OpenFile{std::move(full), number, true, 0});
  ++S().counts.open_handles;
  return static_cast<FileHandle>(S().files.size());
}

// The file an open handle writes.
Node* WrittenNode(FileHandle handle) {
  const OpenFile* file = FileOf(handle);
  return file != nullptr && file->number != 0 ? NodeOfNumber(file->number) : nullptr;
}

bool OpenHere(int number) {
  for (const OpenFile& file : S().files) {
    if (file.open && file.number == number) return true;
  }
  return false;
}

// Every node of one file gets the same bytes: a hard link shows them all.
void SetBytes(int number, const std::string& bytes) {
  for (Node& node : S().nodes) {
    if (node.number == number) node.bytes = bytes;
  }
}

// Takes the name away from its node: a file still open here stays, without
// a name, as the system keeps it.
void Unname(const std::string& full) {
  Node* node = FindAbsolute(full);
  if (node == nullptr) return;
  int others = 0;
  for (const Node& other : S().nodes) others += other.number == node->number && other.path != full ? 1 : 0;
  if (others == 0 && node->kind == EntryKind::File && OpenHere(node->number)) {
    node->path.clear();
    return;
  }
  for (Node& other : S().nodes) {
    if (other.number == node->number && other.names > 1) --other.names;
  }
  std::erase_if(S().nodes, [&](const Node& entry) { return entry.path == full; });
}

}  // namespace

void Reset() { S() = State{}; }

void AddFile(const std::string& path, const std::string& bytes, unsigned attributes) {
  Node& node = Put(path, EntryKind::File);
  node.attributes = attributes;
  SetBytes(node.number, bytes);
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

void AddHardLink(const std::string& path, const std::string& existing) {
  const Node original = *Find(existing);
  Node& node = Put(path, EntryKind::File);
  const std::string full = node.path;
  node = original;
  node.path = full;
  unsigned long names = 0;
  for (const Node& other : S().nodes) names += other.number == original.number ? 1 : 0;
  for (Node& other : S().nodes) {
    if (other.number == original.number) other.names = names;
  }
}

void RemoveName(const std::string& path) { Unname(Absolute(path)); }

void SetOwner(const std::string& path, long owner) {
  Node* node = Find(path);
  (node != nullptr ? *node : Put(path, EntryKind::File)).owner = owner;
}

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

void SetOpenFilesBlockReplace(bool blocks) { S().open_files_block_replace = blocks; }

void FailOpen(const std::string& path, const SystemError& error, Tries tries) {
  S().open_failures[Absolute(path)] = Injected{error, tries, 0};
}

void FailRead(const std::string& path, std::uint64_t offset, const SystemError& error) {
  S().read_failures.push_back(ReadFailure{Absolute(path), offset, error});
}

void ShortRead(const std::string& path, std::uint64_t offset) {
  S().read_failures.push_back(ReadFailure{Absolute(path), offset, std::nullopt});
}

void LockFolder(const std::string& path, const SystemError& error) { S().locked_folders[Absolute(path)] = error; }

void FillDisk(std::size_t room, const SystemError& error) { S().disk = WriteLimit{room, error}; }

const char* CallName(Call call) {
  switch (call) {
    case Call::FindPlace: return "FindPlace";
    case Call::OpenEarlier: return "OpenEarlier";
    case Call::ListPlace: return "ListPlace";
    case Call::RemoveLeftover: return "RemoveLeftover";
    case Call::CreateUnnamed: return "CreateUnnamed";
    case Call::CreateNamed: return "CreateNamed";
    case Call::TakeOwnerAndMode: return "TakeOwnerAndMode";
    case Call::TakeExtendedAttributes: return "TakeExtendedAttributes";
    case Call::Write: return "Write";
    case Call::Store: return "Store";
    case Call::Empty: return "Empty";
    case Call::NameTemporary: return "NameTemporary";
    case Call::MoveTemporary: return "MoveTemporary";
    case Call::CreateEmptyFile: return "CreateEmptyFile";
  }
  return "?";
}

std::vector<Call> CallsMade() { return S().calls; }

void FailCall(Call call, const SystemError& error, Tries tries) { S().call_failures[call] = Injected{error, tries, 0}; }

void BeforeCall(Call call, int nth, void (*change)()) { S().hooks.push_back(Hook{call, nth, change}); }

void BeforeRead(const std::string& path, int nth, void (*change)()) {
  S().read_hooks.push_back(ReadHook{Absolute(path), nth, change});
}

void KillBefore(Call call, int nth) { S().hooks.push_back(Hook{call, nth, nullptr}); }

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

void SetMountTable(const std::string& text) { S().mount_table = text; }
void ListWithoutKinds() { S().listing_without_kinds = true; }

Counts CallCounts() { return S().counts; }

std::vector<std::string> FileEvents() { return S().file_events; }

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
  const int number = node->number;
  S().file_events.push_back("open " + full);
  return Succeeded(NewHandle(std::move(full), number));
}

}  // namespace

Result<FileHandle> OpenForReading(const std::string& path, Sharing) { return OpenKind(path, false); }

Result<FileHandle> OpenImageForReading(const std::string& path) { return OpenKind(path, true); }

Result<std::uint64_t> FileSize(FileHandle handle) {
  const OpenFile* file = FileOf(handle);
  const Node* node = file != nullptr ? NodeOfNumber(file->number) : nullptr;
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
  if (file != nullptr) BeginRead(file->path);
  const Node* node = file != nullptr ? NodeOfNumber(file->number) : nullptr;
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
  S().file_events.push_back("read " + file->path);
  return Succeeded(got);
}

void CloseFile(FileHandle handle) {
  if (OpenFile* file = FileOf(handle)) {
    file->open = false;
    --S().counts.open_handles;
    // A file without a name goes with its last handle.
    const int number = file->number;
    if (number != 0 && !OpenHere(number)) {
      std::erase_if(S().nodes, [number](const Node& node) { return node.number == number && node.path.empty(); });
    }
  }
}

Result<std::size_t> WriteToFile(FileHandle handle, const std::string& bytes) {
  if (const auto failure = Begin(Call::Write)) return Failed<std::size_t>(*failure);
  OpenFile* file = FileOf(handle);
  const Node* node = WrittenNode(handle);
  if (node == nullptr) return Failed<std::size_t>(kBadHandle);
  std::size_t take = bytes.size();
  if (S().disk) {
    const std::size_t room = S().disk->room > file->position ? S().disk->room - file->position : 0;
    if (room == 0 && !bytes.empty()) return Failed<std::size_t>(S().disk->error);
    take = std::min(take, room);
  }
  // Over what stands at the file's position, as a real file is written.
  std::string content = node->bytes;
  content.resize(std::max(content.size(), file->position + take));
  content.replace(file->position, take, bytes, 0, take);
  SetBytes(node->number, content);
  file->position += take;
  return Succeeded(take);
}

Result<Done> StoreFile(FileHandle handle) {
  if (const auto failure = Begin(Call::Store)) return Failed<Done>(*failure);
  if (WrittenNode(handle) == nullptr) return Failed<Done>(kBadHandle);
  return Succeeded(Done{});
}

Result<Done> EmptyFile(FileHandle handle) {
  if (const auto failure = Begin(Call::Empty)) return Failed<Done>(*failure);
  const Node* node = WrittenNode(handle);
  if (node == nullptr) return Failed<Done>(kBadHandle);
  SetBytes(node->number, "");
  FileOf(handle)->position = 0;
  return Succeeded(Done{});
}

// The fake keeps an owner and attributes on its files, but no mode.
Result<Done> TakeOwnerAndMode(FileHandle handle, FileHandle model) {
  if (const auto failure = Begin(Call::TakeOwnerAndMode)) return Failed<Done>(*failure);
  Node* node = WrittenNode(handle);
  const Node* from = WrittenNode(model);
  if (node == nullptr || from == nullptr) return Failed<Done>(kBadHandle);
  node->owner = from->owner;
  return Succeeded(Done{});
}

Result<Done> TakeExtendedAttributes(FileHandle handle, FileHandle model) {
  if (const auto failure = Begin(Call::TakeExtendedAttributes)) return Failed<Done>(*failure);
  Node* node = WrittenNode(handle);
  const Node* from = WrittenNode(model);
  if (node == nullptr || from == nullptr) return Failed<Done>(kBadHandle);
  node->attributes = from->attributes;
  return Succeeded(Done{});
}

long CurrentUser() { return S().user; }

SystemError AccessDenied() { return kAccessDenied; }

namespace {

FolderFacts FactsOfFolder(const std::string& folder) {
  const Node* node = FindAbsolute(folder);
  if (node == nullptr) return FolderFacts{0, false};  // the root
  return FolderFacts{node->owner, node->shared};
}

// The path of the folder a place holds, where it is still there.
std::optional<std::string> FolderOf(const Place& place) {
  const OpenFile* file = FileOf(place.folder);
  if (file == nullptr) return std::nullopt;
  if (file->number == 0) return std::string("/");
  const Node* node = NodeOfNumber(file->number);
  if (node == nullptr || node->kind != EntryKind::Folder || !node->link.empty()) return std::nullopt;
  return node->path;
}

// Where a new entry would go in the place's folder, or why none can.
Result<std::string> NewEntryPath(const Place& place, const std::string& name) {
  const std::optional<std::string> folder = FolderOf(place);
  if (!folder) return Failed<std::string>(kNotFound);
  const auto locked = S().locked_folders.find(*folder);
  if (locked != S().locked_folders.end()) return Failed<std::string>(locked->second);
  const std::string full = Join(*folder, name);
  if (FindAbsolute(full) != nullptr) return Failed<std::string>(kExists);
  return Succeeded(full);
}

}  // namespace

Result<Place> FindPlace(const std::string& path, std::vector<LinkFacts>& links) {
  if (const auto failure = Begin(Call::FindPlace)) return Failed<Place>(*failure);
  std::vector<std::string> names;
  PushPathNames(path, names);
  std::string folder = !path.empty() && path[0] == '/' ? "/" : Absolute(kCurrentFolder);
  int links_met = 0;
  while (!names.empty()) {
    const std::string name = names.back();
    names.pop_back();
    if (name == "..") {
      if (names.empty()) return Failed<Place>(kIsFolder);
      folder = ParentOf(folder);
      continue;
    }
    const std::string full = Join(folder, name);
    const Node* node = FindAbsolute(full);
    if (node != nullptr && !node->link.empty()) {
      links.push_back(LinkFacts{node->owner, FactsOfFolder(folder)});
      if (++links_met > 40) return Failed<Place>(kTooManyLinks);
      if (node->link[0] == '/') folder = "/";
      PushPathNames(node->link, names);
      if (names.empty()) return Failed<Place>(kIsFolder);
      continue;
    }
    if (names.empty()) {
      Place place;
      const Node* held = FindAbsolute(folder);
      place.folder = NewHandle(folder, held != nullptr ? held->number : 0);
      place.name = name;
      place.facts = FactsOfFolder(folder);
      return Succeeded(std::move(place));
    }
    if (node == nullptr) return Failed<Place>(kNotFound);
    if (node->kind != EntryKind::Folder) return Failed<Place>(kNotFolder);
    folder = full;
  }
  return Failed<Place>(kIsFolder);
}

void LeavePlace(const Place& place) { CloseFile(place.folder); }

bool OpenFilesBlockReplace() { return S().open_files_block_replace; }

Result<std::optional<HeldFile>> OpenEarlier(const Place& place) {
  using Held = std::optional<HeldFile>;
  if (const auto failure = Begin(Call::OpenEarlier)) return Failed<Held>(*failure);
  const std::optional<std::string> folder = FolderOf(place);
  if (!folder) return Failed<Held>(kNotFound);
  std::string full = Join(*folder, place.name);
  if (const auto failure = Hit(S().open_failures, full)) return Failed<Held>(*failure);
  const Node* node = FindAbsolute(full);
  if (node == nullptr) return Succeeded(Held());
  if (node->kind == EntryKind::Folder) return Failed<Held>(kIsFolder);
  if (!node->link.empty()) return Failed<Held>(kTooManyLinks);  // not followed
  if (node->kind != EntryKind::File) return Failed<Held>(kNotRegular);
  HeldFile held;
  held.facts = FileFacts{node->owner, node->names};
  held.handle = NewHandle(std::move(full), node->number);
  return Succeeded(Held(held));
}

Result<Temporary> CreateUnnamed(const Place& place) {
  if (const auto failure = Begin(Call::CreateUnnamed)) return Failed<Temporary>(*failure);
  // No name yet: only whether the folder takes a new entry at all.
  const Result<std::string> where = NewEntryPath(place, std::string());
  if (!where) return Failed<Temporary>(where.error);
  Node added;
  added.number = ++S().last_number;
  added.owner = S().user;
  S().nodes.push_back(added);
  Temporary temporary;
  temporary.file = NewHandle(std::string(), added.number);
  return Succeeded(std::move(temporary));
}

Result<Temporary> CreateNamed(const Place& place, const std::string& name) {
  if (const auto failure = Begin(Call::CreateNamed)) return Failed<Temporary>(*failure);
  const Result<std::string> full = NewEntryPath(place, name);
  if (!full) return Failed<Temporary>(full.error);
  if (const auto failure = Hit(S().open_failures, *full)) return Failed<Temporary>(*failure);
  const Node& node = Put(*full, EntryKind::File);
  Temporary temporary;
  temporary.file = NewHandle(*full, node.number);
  temporary.name = name;
  return Succeeded(std::move(temporary));
}

Result<Done> NameTemporary(const Place& place, Temporary& temporary, const std::string& name) {
  if (const auto failure = Begin(Call::NameTemporary)) return Failed<Done>(*failure);
  const Result<std::string> full = NewEntryPath(place, name);
  if (!full) return Failed<Done>(full.error);
  Node* node = WrittenNode(temporary.file);
  if (node == nullptr || !node->path.empty()) return Failed<Done>(kBadHandle);
  node->path = *full;
  temporary.name = name;
  return Succeeded(Done{});
}

Result<Done> MoveTemporary(const Place& place, Temporary& temporary) {
  if (const auto failure = Begin(Call::MoveTemporary)) return Failed<Done>(*failure);
  const std::optional<std::string> folder = FolderOf(place);
  if (!folder) return Failed<Done>(kNotFound);
  const std::string from = Join(*folder, temporary.name);
  const std::string to = Join(*folder, place.name);
  if (FindAbsolute(from) == nullptr) return Failed<Done>(kNotFound);
  const Node* target = FindAbsolute(to);
  if (target != nullptr && target->kind == EntryKind::Folder) return Failed<Done>(kIsFolder);
  if (target != nullptr && S().open_files_block_replace && OpenHere(target->number)) return Failed<Done>(kBusy);
  Unname(to);
  FindAbsolute(from)->path = to;
  CloseFile(temporary.file);
  temporary = Temporary{};
  return Succeeded(Done{});
}

void DropTemporary(const Place& place, Temporary& temporary) {
  if (temporary.file == kNoFile || S().killed) return;
  const Node* node = WrittenNode(temporary.file);
  const std::optional<std::string> folder = FolderOf(place);
  if (node != nullptr && folder && !temporary.name.empty() && node->path == Join(*folder, temporary.name)) {
    Unname(node->path);
  }
  CloseFile(temporary.file);
  temporary = Temporary{};
}

Result<Done> CreateEmptyFile(const Place& place) {
  if (const auto failure = Begin(Call::CreateEmptyFile)) return Failed<Done>(*failure);
  const Result<std::string> full = NewEntryPath(place, place.name);
  if (!full) return Failed<Done>(full.error);
  Put(*full, EntryKind::File);
  return Succeeded(Done{});
}

Result<std::vector<std::string>> ListPlace(const Place& place, NameFilter wanted) {
  if (const auto failure = Begin(Call::ListPlace)) return Failed<std::vector<std::string>>(*failure);
  const std::optional<std::string> folder = FolderOf(place);
  if (!folder) return Failed<std::vector<std::string>>(kNotFound);
  std::vector<std::string> names;
  for (const Node& entry : S().nodes) {
    if (entry.path.empty() || entry.path == *folder || ParentOf(entry.path) != *folder) continue;
    std::string name = entry.path.substr(entry.path.rfind('/') + 1);
    if (wanted == nullptr || wanted(name)) names.push_back(std::move(name));
  }
  return Succeeded(std::move(names));
}

Result<Done> RemoveLeftover(const Place& place, const std::string& name) {
  if (const auto failure = Begin(Call::RemoveLeftover)) return Failed<Done>(*failure);
  const std::optional<std::string> folder = FolderOf(place);
  if (!folder) return Failed<Done>(kNotFound);
  const std::string full = Join(*folder, name);
  const Node* node = FindAbsolute(full);
  if (node == nullptr) return Failed<Done>(kNotFound);
  if (node->kind != EntryKind::File || !node->link.empty() || node->names != 1 || node->owner != S().user) {
    return Failed<Done>(kAccessDenied);
  }
  Unname(full);
  return Succeeded(Done{});
}

unsigned long ProcessNumber() { return kProcessNumber; }

// As on Linux.
bool PossibleProcessNumber(unsigned long number) { return number >= 1 && number < (1ul << 22); }

bool ProcessRunning(unsigned long number) {
  return number == kProcessNumber || std::find(S().running.begin(), S().running.end(), number) != S().running.end();
}

void Pause(unsigned milliseconds) { S().paused += milliseconds; }

Result<EntryKind> KindOfEntry(const std::string& path) {
  S().file_events.push_back("lookup " + Absolute(path));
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
    if (entry.path.empty() || entry.path == full || ParentOf(entry.path) != full) continue;
    std::string name = entry.path.substr(entry.path.rfind('/') + 1);
    if (wanted != nullptr && !wanted(name)) continue;
    if (S().listing_without_kinds) S().file_events.push_back("lookup " + entry.path);
    entries.push_back(FolderEntry{std::move(name), entry.kind, entry.attributes});
  }
  return Succeeded(std::move(entries));
}

Result<std::string> FullPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return Succeeded(name);
  return Succeeded(kCurrentFolder + name);
}

Result<std::string> RealPath(const std::string& path) {
  // The names still to walk, last first; links put their target's in front.
  std::vector<std::string> pending;
  const auto push_names = [&pending](const std::string& names) {
    std::vector<std::string> split;
    for (std::size_t at = 0; at <= names.size();) {
      const std::size_t slash = std::min(names.find('/', at), names.size());
      if (slash > at) split.push_back(names.substr(at, slash - at));
      at = slash + 1;
    }
    pending.insert(pending.end(), split.rbegin(), split.rend());
  };
  push_names(Absolute(path));
  std::string real;  // "" stands for the root
  for (int links = 0; !pending.empty();) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      real.resize(real.rfind('/') == std::string::npos ? 0 : real.rfind('/'));
      continue;
    }
    const Node* node = FindAbsolute(real + "/" + name);
    if (node == nullptr) return Failed<std::string>(kNotFound);
    if (node->link.empty()) {
      real += "/" + name;
      continue;
    }
    if (++links > 40) return Failed<std::string>(kTooManyLinks);
    if (node->link[0] == '/') real.clear();
    push_names(node->link);
  }
  return Succeeded(real.empty() ? std::string("/") : real);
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

Result<std::string> MountTable() {
  ++S().counts.mount_table_readings;
  if (!S().mount_table) return Failed<std::string>(kNotFound);
  return Succeeded(*S().mount_table);
}

// The links of the fake tree's /dev/disk/by-label, as udev would make them.
Result<std::vector<LabelLink>> LabelLinks() { return LabelLinksIn("/dev/disk/by-label/"); }

void InstallFaultHandler(void (*report)(const Fault&)) { S().fault_report = report; }

Result<CodeModule> ModuleOfAddress(const void*) { return Succeeded(CodeModule{"/fake/lemezolv", 0}); }

}  // namespace platform
