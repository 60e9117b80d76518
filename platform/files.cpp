// The file helpers built on the system calls of platform.h, the same for
// every system and for the fake one.
#include "platform/platform.h"

#include <algorithm>

#include "platform/ascii.h"

namespace platform {

std::size_t LastNameAt(std::string_view path) {
  const std::size_t cut = path.find_last_of(kPathSeparator == '/' ? std::string_view("/") : std::string_view("/\\"));
  return cut == std::string_view::npos ? 0 : cut + 1;
}

void PushPathNames(std::string_view path, std::vector<std::string>& names) {
  std::vector<std::string> in_order;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (!name.empty() && name != ".") in_order.emplace_back(name);
    start = end + 1;
  }
  names.insert(names.end(), in_order.rbegin(), in_order.rend());
}

bool FilePresent(const std::string& name) {
  if (name.empty()) return false;
  const Result<EntryKind> kind = KindOfEntry(name);
  return kind && *kind != EntryKind::Folder;
}

std::string ResolveName(const std::string& folder, const std::string& name) {
  if (KindOfEntry(folder + name)) return name;
  const Result<std::vector<FolderEntry>> entries = ListFolder(folder);
  if (!entries) return name;
  for (const FolderEntry& entry : *entries.value) {
    if (EqualIgnoringAsciiCase(entry.name, name)) return entry.name;
  }
  return name;
}

Result<std::vector<LabelLink>> LabelLinksIn(const std::string& folder) {
  Result<std::vector<FolderEntry>> entries = ListFolder(folder);
  if (!entries) return Failed<std::vector<LabelLink>>(entries.error);
  std::vector<LabelLink> links;
  for (FolderEntry& entry : *entries.value) {
    Result<std::string> device = RealPath(folder + entry.name);
    if (device) links.push_back(LabelLink{std::move(entry.name), std::move(*device.value)});
  }
  return Succeeded(std::move(links));
}

Result<std::string> ReadToEnd(FileHandle file) {
  Result<std::string> result;
  const Result<std::uint64_t> size = FileSize(file);
  if (!size) {
    result.error = size.error;
    return result;
  }
  // The size is a first guess only: the file may grow or shrink meanwhile.
  std::string content(static_cast<std::size_t>(*size) + 1, '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == content.size()) content.resize(content.size() * 2);
    const Result<std::size_t> got =
        ReadAt(file, done, reinterpret_cast<std::uint8_t*>(content.data() + done), content.size() - done);
    if (!got) {
      result.error = got.error;
      return result;
    }
    if (*got == 0) break;
    done += *got;
  }
  content.resize(done);
  result.value = std::move(content);
  return result;
}

std::string SystemErrorText(const SystemError& error) {
  const std::string text = TrimmedSystemMessage(error.text);
  return text.empty() ? "System error " + std::to_string(error.code) : text;
}

std::string CannotMessage(const std::string& action, const std::string& name, const std::string& reason) {
  const Result<std::string> full = FullPath(name);
  return "Cannot " + action + " \"" + (full ? *full : name) + "\". " + reason;
}

bool WriteStandardOutput(const std::string& bytes, int& error) {
  const Result<std::size_t> put = WriteStandardOutput(bytes);
  if (!put) error = static_cast<int>(put.error.code);
  return static_cast<bool>(put);
}

void WriteStandardErrorOem(const std::string& text) { WriteStandardError(ToOemCodePage(text)); }

}  // namespace platform
