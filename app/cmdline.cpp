// Splitting the command line the way the tool always has: no escapes, quotes
// only group.
#include "app/cmdline.h"

namespace {

bool IsSeparatorByte(unsigned char c) { return c <= 32; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line, bool (*is_lead_byte)(unsigned char)) {
  std::vector<std::string> arguments;
  const std::size_t size = line.size();
  std::size_t pos = 0;
  for (;;) {
    // Blanks, control bytes and empty pairs of quotes before an argument.
    for (;;) {
      if (pos < size && line[pos] != '\0' && IsSeparatorByte(static_cast<unsigned char>(line[pos]))) {
        ++pos;
      } else if (pos + 1 < size && line[pos] == '"' && line[pos + 1] == '"') {
        pos += 2;
      } else {
        break;
      }
    }
    if (pos >= size || line[pos] == '\0') break;
    std::string argument;
    while (pos < size) {
      const unsigned char c = static_cast<unsigned char>(line[pos]);
      if (IsSeparatorByte(c)) break;
      if (c == '"') {
        ++pos;
        while (pos < size && line[pos] != '"') {
          if (line[pos] == '\0') break;
          if (is_lead_byte(static_cast<unsigned char>(line[pos])) && pos + 1 < size) argument += line[pos++];
          argument += line[pos++];
        }
        if (pos < size && line[pos] == '\0') break;
        if (pos < size) ++pos;  // the closing quote
        continue;
      }
      if (is_lead_byte(c) && pos + 1 < size) argument += line[pos++];
      argument += line[pos++];
    }
    arguments.push_back(argument);
    if (pos < size && line[pos] == '\0') break;
  }
  return arguments;
}

std::optional<std::string> ArgumentOne(const std::optional<std::string>& raw, int argc, const char* const* argv,
                                       bool (*is_lead_byte)(unsigned char)) {
  if (raw) {
    const std::vector<std::string> arguments = SplitCommandLine(*raw, is_lead_byte);
    if (arguments.size() < 2 || arguments[1].empty()) return std::nullopt;
    return arguments[1];
  }
  // The system has split the line already: an empty argument is never argument 1.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') return std::string(argv[i]);
  }
  return std::nullopt;
}

bool IsHelpSwitch(const std::string& argument) {
  return argument == "/?" || argument == "-h" || argument == "--help";
}

std::string RepeatText(const std::string& text, std::int32_t count) {
  std::string result;
  while (count > 0 && !text.empty()) {
    result += text;
    --count;
  }
  return result;
}
