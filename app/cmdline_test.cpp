// Splitting the command line, argument 1 and the switches.
#include "app/cmdline.h"

#include <gtest/gtest.h>

namespace app {

namespace {

bool NoLeadBytes(unsigned char) { return false; }
// A stand-in double-byte code page: bytes from 0x81 to 0x9F start a character.
bool ShiftJisLike(unsigned char c) { return c >= 0x81 && c <= 0x9F; }

using Args = std::vector<std::string>;

struct SplitCase {
  std::string line;
  Args args;
};
const SplitCase kSplitCases[] = {
    {"", {}},
    {"lemezolv", {"lemezolv"}},
    {"lemezolv D:", {"lemezolv", "D:"}},
    {"lemezolv  \t D:  E:", {"lemezolv", "D:", "E:"}},
    {"lemezolv \"\"", {"lemezolv"}},  // an empty pair of quotes is passed over
    {"lemezolv \"\" D:", {"lemezolv", "D:"}},
    {"lemezolv \"\"\"\"D:", {"lemezolv", "D:"}},
    {"lemezolv \"", {"lemezolv", ""}},  // a lone quote at the end gives an empty argument
    {"lemezolv \"C:\\My Films\\Disc 1\"", {"lemezolv", "C:\\My Films\\Disc 1"}},
    {"lemezolv C:\\\"My Films\"\\x", {"lemezolv", "C:\\My Films\\x"}},  // a backslash escapes nothing
    {"lemezolv a\"b c\"d e", {"lemezolv", "ab cd", "e"}},
    {"lemezolv \"open to the end", {"lemezolv", "open to the end"}},
    {"\"C:\\Program Files\\lemezolv.exe\" D:\\", {"C:\\Program Files\\lemezolv.exe", "D:\\"}},
    {"lemezolv\x01\x1F"
     "D:",
     {"lemezolv", "D:"}},
};

TEST(SplitCommandLine, Rules) {
  for (const SplitCase& c : kSplitCases) {
    EXPECT_EQ(SplitCommandLine(c.line, NoLeadBytes), c.args) << testing::PrintToString(c.line);
  }
}

TEST(SplitCommandLine, SecondByteOfDoubleByteCharacterIsNoSeparator) {
  // 0x81 0x20 is one character: its second byte is not a blank, and 0x81 0x22
  // is not a quote.
  EXPECT_EQ(SplitCommandLine("p \x81\x20x \x81\"y", ShiftJisLike), (Args{"p", "\x81\x20x", "\x81\"y"}));
  EXPECT_EQ(SplitCommandLine("p \x81\x20x", NoLeadBytes), (Args{"p", "\x81", "x"}));
}

// The UTF-16 form follows the same rule: every row of the table, as UTF-16
// units, splits the same way.
TEST(SplitCommandLine, SameRuleOnUtf16Units) {
  for (const SplitCase& c : kSplitCases) {
    std::vector<std::u16string> expected;
    for (const std::string& argument : c.args) expected.emplace_back(argument.begin(), argument.end());
    EXPECT_EQ(SplitCommandLine(std::u16string(c.line.begin(), c.line.end())), expected)
        << testing::PrintToString(c.line);
  }
}

TEST(SplitCommandLine, WholeUtf16Units) {
  using Wide = std::vector<std::u16string>;
  struct Case {
    std::u16string line;
    Wide args;
  };
  const Case cases[] = {
      {u"p R\u00e9gi id\u0151k", {u"p", u"R\u00e9gi", u"id\u0151k"}},
      {u"p \"\u4e03\u4eba\u306e\u4f8d (1954)\"", {u"p", u"\u4e03\u4eba\u306e\u4f8d (1954)"}},
      // U+0120 and U+0122 end in the bytes of a blank and a quote: neither is one.
      {u"p a\u0120b\u0122c", {u"p", u"a\u0120b\u0122c"}},
      {u"p a\u3000b", {u"p", u"a\u3000b"}},  // the ideographic space is no separator
      {u"p \U0001F3AC\"x y\"", {u"p", u"\U0001F3ACx y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args);
}

TEST(ArgumentOne, FromWholeLineOrArgv) {
  const char* argv_empty_then_d[] = {"lemezolv", "", "D:"};
  const char* argv_none[] = {"lemezolv"};
  const char* argv_two[] = {"lemezolv", "D:", "E:"};
  const char* argv_bytes[] = {"lemezolv", "R\xe9gi"};  // POSIX: bytes as they stand
  struct Case {
    std::optional<std::u16string> wide_line;
    int argc;
    const char* const* argv;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {u"lemezolv \"\" D:", 0, nullptr, "D:"},
      {u"lemezolv \"\"", 0, nullptr, std::nullopt},
      {u"lemezolv \"", 0, nullptr, std::nullopt},
      {u"lemezolv D: E:", 0, nullptr, "D:"},
      // On Windows argument 1 comes out as UTF-8, whatever the ANSI code page.
      {u"lemezolv \"C:\\Filmek\\R\u00e9gi id\u0151k\"", 0, nullptr, "C:\\Filmek\\R\xc3\xa9gi id\xc5\x91k"},
      {u"lemezolv \u4e03\u4eba\u306e\u4f8d\\", 0, nullptr, "\xe4\xb8\x83\xe4\xba\xba\xe3\x81\xae\xe4\xbe\x8d\\"},
      {std::nullopt, 3, argv_empty_then_d, "D:"},
      {std::nullopt, 1, argv_none, std::nullopt},
      {std::nullopt, 3, argv_two, "D:"},
      {std::nullopt, 2, argv_bytes, "R\xe9gi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgumentOne(c.wide_line, c.argc, c.argv), c.expected) << testing::PrintToString(c.expected);
  }
}

TEST(SwitchOf, WholeArgumentOnly) {
  struct Case {
    std::string argument;
    Switch asked;
  };
  const Case cases[] = {
      {"/?", Switch::Usage},
      {"-h", Switch::Usage},
      {"--help", Switch::Usage},
      {"--version", Switch::Version},
      {"-V", Switch::Version},
      // Exactly these spellings; anything else may be a folder.
      {"-H", Switch::None},
      {"/h", Switch::None},
      {"-?", Switch::None},
      {"--HELP", Switch::None},
      {"-help", Switch::None},
      {"/? ", Switch::None},
      {"D:\\/?", Switch::None},
      {"-h\\", Switch::None},
      {"-v", Switch::None},
      {"-version", Switch::None},
      {"--VERSION", Switch::None},
      {"--version=1", Switch::None},
      {"/V", Switch::None},
      {"-V\\", Switch::None},
      {"", Switch::None},
  };
  for (const Case& c : cases) EXPECT_EQ(SwitchOf(c.argument), c.asked) << c.argument;
}

}  // namespace

}  // namespace app
