// Splitting the command line the way the tool always has: no escapes, quotes
// only group. One rule for bytes and for UTF-16 units.
#include "app/cmdline.h"

#include <type_traits>

#include "platform/unicode.h"

namespace app {

namespace {

template <typename Unit>
std::uint32_t Code(Unit unit) {
  return static_cast<std::make_unsigned_t<Unit>>(unit);
}

// Blanks and control characters; the end of the text (0) is handled apart.
template <typename Unit>
bool IsSeparator(Unit unit) {
  return Code(unit) <= 32;
}

// `is_lead` tells a unit that starts a two-unit character: the unit after it
// is taken with it and never read as a blank, control character or quote.
template <typename Unit, typename IsLead>
std::vector<std::basic_string<Unit>> Split(const std::basic_string<Unit>& line, IsLead is_lead) {
  const Unit kEnd = 0;
  const Unit kQuote = '"';
  std::vector<std::basic_string<Unit>> arguments;
  const std::size_t size = line.size();
  std::size_t pos = 0;
  for (;;) {
    // Blanks, control characters and empty pairs of quotes before an argument.
    for (;;) {
      if (pos < size && line[pos] != kEnd && IsSeparator(line[pos])) {
        ++pos;
      } else if (pos + 1 < size && line[pos] == kQuote && line[pos + 1] == kQuote) {
        pos += 2;
      } else {
        break;
      }
    }
    if (pos >= size || line[pos] == kEnd) break;
    std::basic_string<Unit> argument;
    while (pos < size) {
      const Unit c = line[pos];
      if (IsSeparator(c)) break;
      if (c == kQuote) {
        ++pos;
        while (pos < size && line[pos] != kQuote) {
          if (line[pos] == kEnd) break;
          if (is_lead(line[pos]) && pos + 1 < size) argument += line[pos++];
          argument += line[pos++];
        }
        if (pos < size && line[pos] == kEnd) break;
        if (pos < size) ++pos;  // the closing quote
        continue;
      }
      if (is_lead(c) && pos + 1 < size) argument += line[pos++];
      argument += line[pos++];
    }
    arguments.push_back(argument);
    if (pos < size && line[pos] == kEnd) break;
  }
  return arguments;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line, bool (*is_lead_byte)(unsigned char)) {
  return Split(line, [is_lead_byte](char c) { return is_lead_byte(static_cast<unsigned char>(c)); });
}

std::vector<std::u16string> SplitCommandLine(const std::u16string& line) {
  // A surrogate is never a blank, a control character or a quote, so the
  // halves of a pair need no stepping over.
  return Split(line, [](char16_t) { return false; });
}

std::optional<std::string> ArgumentOne(const std::optional<std::u16string>& wide_line, int argc,
                                       const char* const* argv) {
  if (wide_line) {
    const std::vector<std::u16string> arguments = SplitCommandLine(*wide_line);
    if (arguments.size() < 2 || arguments[1].empty()) return std::nullopt;
    return platform::Utf8FromUtf16(arguments[1]);
  }
  // The system has split the line already: an empty argument is never argument 1.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && argv[i][0] != '\0') return std::string(argv[i]);
  }
  return std::nullopt;
}

Switch SwitchOf(const std::string& argument) {
  if (argument == "/?" || argument == "-h" || argument == "--help") return Switch::Usage;
  if (argument == "--version" || argument == "-V") return Switch::Version;
  return Switch::None;
}

}  // namespace app
