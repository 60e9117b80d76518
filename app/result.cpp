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

void WriteResultFile(const std::vector<std::string>& lines) {
  platform::CreateAndWriteFile("Lemezolv.out", ReportText(lines));
}

void EchoReport(const std::vector<std::string>& lines) { ConsoleLine(ReportText(lines)); }
