// Writing the result for the catalogue application, byte for byte, so that
// it never finds a file cut off in the middle.
#include "app/result.h"

#include "app/console.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::string& name, const platform::SystemError& error) {
  Raise(ErrorKind::FileCreate,
        "Cannot create file \"" + platform::FullPathOrName(name) + "\". " + platform::SystemErrorText(error));
}

}  // namespace

std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void ReplaceFileContent(const std::string& name, const std::string& bytes) {
  // Beside `name`, so that taking its place is a rename within one folder;
  // the process number keeps two runs in one folder apart.
  const std::string temporary = name + "." + std::to_string(platform::ProcessNumber()) + ".tmp";
  const platform::Result<platform::FileHandle> file = platform::CreateForWriting(temporary);
  if (!file) RaiseCreateError(name, file.error);
  bool stored = true;
  if (!bytes.empty()) {
    const platform::Result<std::size_t> put = platform::WriteToFile(*file, bytes);
    stored = put && *put == bytes.size();
  }
  // A file that could not be stored whole is no result: the earlier one stays.
  const bool closed = static_cast<bool>(platform::StoreAndClose(*file));
  if (!stored || (!closed && !bytes.empty())) {
    platform::RemoveFile(temporary);
    Raise(ErrorKind::StreamWrite, "Stream write error");
  }
  const platform::Result<platform::Done> replaced = platform::MoveIntoPlace(temporary, name);
  if (!replaced) {
    platform::RemoveFile(temporary);
    RaiseCreateError(name, replaced.error);
  }
}

void WriteResultFile(const std::vector<std::string>& lines) { ReplaceFileContent("Lemezolv.out", ReportText(lines)); }

void EchoReport(const std::vector<std::string>& lines) { ConsoleLine(ReportText(lines)); }
