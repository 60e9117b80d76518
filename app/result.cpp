// Writing the result for the catalogue application, byte for byte, so that
// it never finds a file cut off in the middle, nor the film of an earlier
// disc after a run that failed.
#include "app/result.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "app/console.h"
#include "platform/platform.h"

namespace app {

namespace {

using platform::FileHandle;

[[noreturn]] void RaiseCreateError(const std::string& name, const platform::SystemError& error) {
  platform::Raise(platform::ErrorKind::FileCreate,
                  "Cannot create file \"" + platform::FullPathOrName(name) + "\". " + platform::SystemErrorText(error));
}

[[noreturn]] void RaiseWriteError() { platform::Raise(platform::ErrorKind::StreamWrite, "Stream write error"); }

// How long one step waits in all for another program to let go of the file,
// in milliseconds, and the longest single pause.
constexpr unsigned kPatience = 2000;
constexpr unsigned kLongestPause = 50;

// Runs `step` until it succeeds, fails for good, or has waited about two
// seconds for another program that holds the file for a moment: on Windows
// virus scanners, the search indexer and backup agents open a file right
// after it is written, often without letting anyone else open or rename it.
template <typename Step>
auto Retrying(Step step) -> decltype(step()) {
  unsigned waited = 0;
  unsigned pause = 1;
  for (;;) {
    auto result = step();
    if (result || !result.error.busy || waited >= kPatience) return result;
    platform::Pause(pause);
    waited += pause;
    pause = std::min(pause * 2, kLongestPause);
  }
}

// In a shared folder (sticky and writable by others, such as /tmp) anyone
// may put a name. There, as the kernel's own rules for such folders have it
// (protected_symlinks, protected_regular), a link is followed and a file
// written in place only when it belongs to the user running the tool or to
// the folder's owner: else a name planted by another user would lead the
// tool's write to a file of the user's own (root's, in the worst case). The
// tool follows links itself and so must keep the rules itself.
bool Trusted(long owner, const platform::FolderFacts& folder) {
  return !folder.shared || owner == platform::CurrentUser() || owner == folder.owner;
}

bool MayFollowLink(long link_owner, const platform::FolderFacts& folder) { return Trusted(link_owner, folder); }

// Whether the earlier file may be written in place. A file with several
// names in a shared folder never is: who made the other names the system
// does not say, and a name made there by another user for a file of the
// user's own (root's, in the worst case) would pass the owner rule.
bool MayWriteInPlace(const platform::FileFacts& file, const platform::FolderFacts& folder) {
  return Trusted(file.owner, folder) && (file.names == 1 || !folder.shared);
}

// Whether all of `bytes` reached the open file.
bool WriteWhole(FileHandle file, const std::string& bytes) {
  if (bytes.empty()) return true;
  const platform::Result<std::size_t> put = platform::WriteToFile(file, bytes);
  return put && *put == bytes.size();
}

// Writes and closes the file; false when not all bytes were stored. An
// empty file that cannot be stored is still empty.
bool WriteAndClose(FileHandle file, const std::string& bytes) {
  const bool written = WriteWhole(file, bytes);
  const bool stored = static_cast<bool>(platform::StoreAndClose(file));
  return written && (stored || bytes.empty());
}

// After a failure once the new result is under way: the earlier result was
// taken over when its run ended, and the catalogue must not take it for
// this disc's, so the file is left empty (or made empty), waiting for
// another program that holds it as every step does. Emptying needs no free
// space; where even that fails, or the file may not be written in place
// (`may_empty` false), nothing more can be done.
void LeaveEmpty(const std::string& target, bool may_empty) {
  const platform::Result<std::optional<FileHandle>> earlier = Retrying([&] { return platform::OpenToRewrite(target); });
  if (!earlier) return;
  if (!*earlier) {
    const platform::Result<FileHandle> created = Retrying([&] { return platform::CreateNewFile(target); });
    if (created) platform::StoreAndClose(*created);
    return;
  }
  if (may_empty) platform::EmptyFile(**earlier);
  platform::StoreAndClose(**earlier);
}

// The result goes into the earlier file, emptied first: where the folder
// allows no new file, the new one cannot take the earlier one's owner or
// what it carries, or the file has other names that must show it too.
void RewriteInPlace(const std::string& name, const std::string& target, FileHandle file, const std::string& bytes) {
  const platform::Result<platform::Done> emptied = platform::EmptyFile(file);
  if (!emptied) {
    platform::CloseFile(file);
    RaiseCreateError(name, emptied.error);
  }
  if (!WriteAndClose(file, bytes)) {
    LeaveEmpty(target, true);
    RaiseWriteError();
  }
}

// The temporary file beside `target`, of the process with this number: the
// number keeps two runs in one folder apart, and tells a later run whether
// the run that made it still runs.
std::string TemporaryName(const std::string& target, unsigned long process) {
  return target + "." + std::to_string(process) + ".tmp";
}

// Removes the temporary files that runs killed before they ended left
// beside `target`: those of processes that run no longer, and one under
// this process's own number (an earlier process had it, or the name was put
// in this run's way). Temporary files of runs still going stay.
void RemoveLeftovers(const std::string& target) {
  const std::string folder = target.substr(0, platform::LastNameAt(target));
  const std::string prefix = target.substr(folder.size()) + ".";
  const platform::Result<std::vector<platform::FolderEntry>> entries =
      platform::ListFolder(folder, [](std::string_view entry) { return entry.ends_with(".tmp"); });
  if (!entries) return;
  const std::size_t suffix = std::string_view(".tmp").size();
  for (const platform::FolderEntry& entry : *entries.value) {
    if (entry.kind == platform::EntryKind::Folder || !entry.name.starts_with(prefix)) continue;
    if (entry.name.size() <= prefix.size() + suffix) continue;
    const std::string_view digits(entry.name.data() + prefix.size(), entry.name.size() - prefix.size() - suffix);
    unsigned long process = 0;
    const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), process);
    if (read.ec != std::errc() || read.ptr != digits.data() + digits.size()) continue;
    if (process == platform::ProcessNumber() || !platform::ProcessRunning(process)) {
      platform::RemoveFile(folder + entry.name);
    }
  }
}

}  // namespace

std::string ReportText(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void ReplaceFileContent(const std::string& name, const std::string& bytes) {
  // A link stays a link (users point it at the catalogue's import folder):
  // the file it leads to gets the new content.
  const platform::Result<std::string> linked = platform::LinkTarget(name, MayFollowLink);
  if (!linked) RaiseCreateError(name, linked.error);
  const std::string target = *linked;
  // A file that may not be written (read-only, held open by another
  // program) or a folder in its place keeps what it holds.
  const platform::Result<std::optional<FileHandle>> earlier = Retrying([&] { return platform::OpenToRewrite(target); });
  if (!earlier) RaiseCreateError(name, earlier.error);
  const std::optional<FileHandle> existing = *earlier;
  // Facts that cannot be had count as those of a shared folder and of a
  // file of nobody's.
  const platform::Result<platform::FolderFacts> folder_facts = platform::FolderFactsOf(target);
  const platform::FolderFacts folder = folder_facts ? *folder_facts : platform::FolderFacts{-1, true};
  platform::FileFacts facts;
  if (existing) {
    const platform::Result<platform::FileFacts> file_facts = platform::FileFactsOf(*existing);
    if (file_facts) facts = *file_facts;
  }
  const bool in_place = existing && MayWriteInPlace(facts, folder);
  // A file with other names (hard links, one in the catalogue's import
  // folder) is written in place, so that every name shows the new result.
  if (existing && facts.names > 1) {
    if (!in_place) {
      platform::CloseFile(*existing);
      RaiseCreateError(name, platform::AccessDenied());
    }
    RewriteInPlace(name, target, *existing, bytes);
    return;
  }
  RemoveLeftovers(target);
  // Beside the target, so that taking its place is a rename within one
  // folder; made only where no entry has its name, so that nothing put
  // there in its way (a link above all) is ever followed.
  const std::string temporary = TemporaryName(target, platform::ProcessNumber());
  platform::Result<FileHandle> file = Retrying([&] { return platform::CreateTemporary(temporary); });
  if (file && existing) {
    // The new file takes the earlier one's owner, permissions and what else
    // it carries (an access control list, extended attributes, Windows'
    // hidden attribute); where it cannot, the earlier file is written in
    // place and keeps its own.
    platform::Result<platform::Done> taken = platform::TakeOwnerAndMode(*file, *existing);
    if (taken) taken = platform::TakeExtendedAttributes(*file, *existing);
    if (!taken) {
      platform::CloseFile(*file);
      platform::RemoveFile(temporary);
      file = platform::Failed<FileHandle>(taken.error);
    }
  }
  if (!file) {
    if (!existing) RaiseCreateError(name, file.error);
    if (!in_place) {
      platform::CloseFile(*existing);
      RaiseCreateError(name, file.error);
    }
    RewriteInPlace(name, target, *existing, bytes);
    return;
  }
  // Windows cannot put a file in the place of one that is open.
  if (existing) platform::CloseFile(*existing);
  const bool written = WriteWhole(*file, bytes);
  const bool stored = static_cast<bool>(platform::StoreAndName(*file, temporary));
  if (!written || (!stored && !bytes.empty())) {
    platform::RemoveFile(temporary);
    LeaveEmpty(target, in_place || !existing);
    RaiseWriteError();
  }
  const platform::Result<platform::Done> replaced =
      Retrying([&] { return platform::MoveIntoPlace(temporary, target); });
  if (!replaced) {
    platform::RemoveFile(temporary);
    LeaveEmpty(target, in_place || !existing);
    RaiseCreateError(name, replaced.error);
  }
}

void WriteResultFile(const std::vector<std::string>& lines) { ReplaceFileContent("Lemezolv.out", ReportText(lines)); }

void EchoReport(const std::vector<std::string>& lines) {
  // Console lines, each ended as the system's console ends them (the file's
  // CR LF would show as ^M on Linux), and one empty line.
  for (const std::string& line : lines) ConsoleLine(line);
  ConsoleLine("");
}

}  // namespace app
