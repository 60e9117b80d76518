// Fuzz target: the command-line splitting rule and the choice of argument 1,
// on bytes with a single-byte code page and with a stand-in double-byte one,
// and on the same data as UTF-16 units (the Windows command line).
#include <cstdint>
#include <string>
#include <vector>

#include "app/cmdline.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// The lead bytes of Shift JIS (code page 932).
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  for (auto* is_lead_byte : {NoLeadBytes, ShiftJisLeadByte}) {
    const std::vector<std::string> arguments = app::SplitCommandLine(line, is_lead_byte);
    // The split only ever drops bytes: no argument is longer than the line.
    std::size_t total = 0;
    for (const std::string& argument : arguments) total += argument.size();
    if (total > line.size()) __builtin_trap();
  }

  std::u16string wide_line(size / 2, u'\0');
  for (std::size_t i = 0; i < wide_line.size(); ++i) {
    wide_line[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  std::size_t total = 0;
  for (const std::u16string& argument : app::SplitCommandLine(wide_line)) total += argument.size();
  if (total > wide_line.size()) __builtin_trap();
  app::ArgumentOne(wide_line, 0, nullptr);

  // The same bytes as an argv the system has split already, at each NUL.
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t nul = line.find('\0', start);
    parts.push_back(line.substr(start, nul - start));
    if (nul == std::string::npos) break;
    start = nul + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& part : parts) argv.push_back(part.c_str());
  argv.push_back(nullptr);
  app::ArgumentOne(std::nullopt, static_cast<int>(parts.size()), argv.data());
  return 0;
}
