// Splitting the command line, argument 1 and the banner rule.
#include "app/cmdline.h"

#include <gtest/gtest.h>

namespace {

bool NoLeadBytes(unsigned char) { return false; }
// A stand-in double-byte code page: bytes from 0x81 to 0x9F start a character.
bool ShiftJisLike(unsigned char c) { return c >= 0x81 && c <= 0x9F; }

using Args = std::vector<std::string>;

TEST(SplitCommandLine, Rules) {
  struct Case {
    std::string line;
    Args args;
  };
  const Case cases[] = {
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
      {"lemezolv\x01\x1F" "D:", {"lemezolv", "D:"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line, NoLeadBytes), c.args) << testing::PrintToString(c.line);
  }
}

TEST(SplitCommandLine, SecondByteOfDoubleByteCharacterIsNoSeparator) {
  // 0x81 0x20 is one character: its second byte is not a blank, and 0x81 0x22
  // is not a quote.
  EXPECT_EQ(SplitCommandLine("p \x81\x20x \x81\"y", ShiftJisLike), (Args{"p", "\x81\x20x", "\x81\"y"}));
  EXPECT_EQ(SplitCommandLine("p \x81\x20x", NoLeadBytes), (Args{"p", "\x81", "x"}));
}

TEST(ArgumentOne, FromWholeLineOrArgv) {
  const char* argv_empty_then_d[] = {"lemezolv", "", "D:"};
  const char* argv_none[] = {"lemezolv"};
  const char* argv_two[] = {"lemezolv", "D:", "E:"};
  EXPECT_EQ(ArgumentOne(std::string("lemezolv \"\" D:"), 0, nullptr, NoLeadBytes), "D:");
  EXPECT_EQ(ArgumentOne(std::string("lemezolv \"\""), 0, nullptr, NoLeadBytes), std::nullopt);
  EXPECT_EQ(ArgumentOne(std::string("lemezolv \""), 0, nullptr, NoLeadBytes), std::nullopt);
  EXPECT_EQ(ArgumentOne(std::string("lemezolv D: E:"), 0, nullptr, NoLeadBytes), "D:");
  EXPECT_EQ(ArgumentOne(std::nullopt, 3, argv_empty_then_d, NoLeadBytes), "D:");
  EXPECT_EQ(ArgumentOne(std::nullopt, 1, argv_none, NoLeadBytes), std::nullopt);
  EXPECT_EQ(ArgumentOne(std::nullopt, 3, argv_two, NoLeadBytes), "D:");
}

TEST(IsHelpSwitch, WholeArgumentOnly) {
  struct Case {
    std::string argument;
    bool is_help;
  };
  const Case cases[] = {
      {"/?", true},
      {"-h", true},
      {"--help", true},
      {"-H", false},  // exactly these spellings; anything else may be a folder
      {"/h", false},
      {"-?", false},
      {"--HELP", false},
      {"-help", false},
      {"/? ", false},
      {"D:\\/?", false},
      {"-h\\", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHelpSwitch(c.argument), c.is_help) << c.argument;
}

TEST(RepeatText, Counts) {
  EXPECT_EQ(RepeatText("-", 79), std::string(79, '-'));
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("-", 0), "");
  EXPECT_EQ(RepeatText("-", -5), "");
  EXPECT_EQ(RepeatText("", 10), "");
}

}  // namespace
