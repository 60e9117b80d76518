// Writing the result for the catalogue application, byte for byte.
#include "app/result.h"

#include "app/console.h"
#include "platform/platform.h"

std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {
const char kResultFileName[] = "Lemezolv.out";
}

void WriteResultFile(const std::vector<std::string>& lines) {
  const std::string text = ReportText(lines);
  const platform::Result<platform::FileHandle> file = platform::CreateForWriting(kResultFileName);
  if (!file) {
    Raise("EFCreateError", "Cannot create file \"" + platform::FullPathOrName(kResultFileName) + "\". " +
                               platform::SystemErrorText(file.error));
  }
  // An empty report is not written at all: the file stays at 0 bytes.
  bool failed = false;
  if (!text.empty()) {
    const platform::Result<std::size_t> put = platform::WriteToFile(*file, text.data(), text.size());
    failed = !put || *put != text.size();
  }
  // The file is closed in every case; what the system held back may fail there.
  if (!platform::CloseWrittenFile(*file) && !text.empty()) failed = true;
  if (failed) Raise("EWriteError", "Stream write error");
}

void EchoReport(const std::vector<std::string>& lines) { ConsoleLine(ReportText(lines)); }
