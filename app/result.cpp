// Writing the result for the catalogue application, byte for byte, so that
// it never finds a file cut off in the middle, nor the film of an earlier
// disc after a run that failed.
#include "app/result.h"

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
// this disc's, so the file is left empty (or made empty). Emptying needs no
// free space; where even that fails, nothing more can be done.
void LeaveEmpty(const std::string& target) {
  const platform::Result<std::optional<FileHandle>> earlier = platform::OpenToRewrite(target);
  if (!earlier) return;
  if (!*earlier) {
    const platform::Result<FileHandle> created = platform::CreateForWriting(target);
    if (created) platform::StoreAndClose(*created);
    return;
  }
  platform::EmptyFile(**earlier);
  platform::StoreAndClose(**earlier);
}

// The folder allows no new file, but the earlier one may be written: the
// result goes into it, emptied first.
void RewriteInPlace(const std::string& name, const std::string& target, FileHandle file, const std::string& bytes) {
  const platform::Result<platform::Done> emptied = platform::EmptyFile(file);
  if (!emptied) {
    platform::CloseFile(file);
    RaiseCreateError(name, emptied.error);
  }
  if (!WriteAndClose(file, bytes)) {
    LeaveEmpty(target);
    RaiseWriteError();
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
  const std::string target = platform::LinkTarget(name);
  // A file that may not be written (read-only, held open by another
  // program) or a folder in its place keeps what it holds.
  const platform::Result<std::optional<FileHandle>> earlier = platform::OpenToRewrite(target);
  if (!earlier) RaiseCreateError(name, earlier.error);
  const std::optional<FileHandle> existing = *earlier;
  // Beside the target, so that taking its place is a rename within one
  // folder; the process number keeps two runs in one folder apart.
  const std::string temporary = target + "." + std::to_string(platform::ProcessNumber()) + ".tmp";
  platform::Result<FileHandle> file = platform::CreateForWriting(temporary);
  if (file && existing) {
    // The new file takes the earlier one's owner and permissions; where it
    // cannot, the earlier file is written in place and keeps its own.
    const platform::Result<platform::Done> taken = platform::TakeOwnerAndMode(*file, *existing);
    if (!taken) {
      platform::CloseFile(*file);
      platform::RemoveFile(temporary);
      file = platform::Failed<FileHandle>(taken.error);
    }
  }
  if (!file) {
    if (!existing) RaiseCreateError(name, file.error);
    RewriteInPlace(name, target, *existing, bytes);
    return;
  }
  // Windows cannot put a file in the place of one that is open.
  if (existing) platform::CloseFile(*existing);
  if (!WriteAndClose(*file, bytes)) {
    platform::RemoveFile(temporary);
    LeaveEmpty(target);
    RaiseWriteError();
  }
  const platform::Result<platform::Done> replaced = platform::MoveIntoPlace(temporary, target);
  if (!replaced) {
    platform::RemoveFile(temporary);
    LeaveEmpty(target);
    RaiseCreateError(name, replaced.error);
  }
}

void WriteResultFile(const std::vector<std::string>& lines) { ReplaceFileContent("Lemezolv.out", ReportText(lines)); }

void EchoReport(const std::vector<std::string>& lines) { ConsoleLine(ReportText(lines)); }

}  // namespace app
