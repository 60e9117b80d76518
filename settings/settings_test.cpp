// Settings file lines, lookups and the number rule.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace settings {

namespace {

using Lines = std::vector<std::string>;

TEST(SplitSettingsLines, LineEnds) {
  struct Case {
    std::string content;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
      {"a=1\nb=2\n", {"a=1", "b=2"}},
      {"a=1\rb=2\r", {"a=1", "b=2"}},
      {"a=1\n\rb=2", {"a=1", "", "b=2"}},  // LF CR is two line ends
      {"a=1\r\n\r\nb=2", {"a=1", "", "b=2"}},
      {"a=1\r\nb=2", {"a=1", "b=2"}},  // last line without a line end
      {"\r\n", {""}},
      {std::string("a=1\0b=2\r\nc=3", 13), {"a=1"}},  // a NUL ends its line and everything after it
      {std::string("a=1\r\nb\0=2\r\nc=3", 14), {"a=1", "b"}},
      {std::string("\0", 1), {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitSettingsLines(c.content), c.lines) << testing::PrintToString(c.content);
  }
}

// Stands in for the system's conversion from UTF-8: shows what it was given.
std::string MarkConverted(const std::string& text) { return "<" + text + ">"; }

TEST(SettingsText, ByteOrderMark) {
  struct Case {
    std::string file_bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"a=1\r\nb=2", "a=1\r\nb=2"},  // no mark: the bytes as they stand
      {"\xEF\xBB\xBF", "<>"},
      {"\xEF\xBB\xBF"
       "a=1\r\nb=2",
       "<a=1\r\nb=2>"},
      {"\xEF\xBB\xBF"
       "COMMENTS=\xC3\xA9",
       "<COMMENTS=\xC3\xA9>"},
      {"\xEF\xBB\xBF"
       "de=N\xE9met",
       "<de=N\xE9met>"},  // the mark decides: the system replaces what is no UTF-8
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a=1",
       "<\xEF\xBB\xBF"
       "a=1>"},  // only one mark is skipped
      {"\xEF\xBB"
       "a=1",
       "\xEF\xBB"
       "a=1"},  // two of its bytes are no mark
      {"a=1\r\n\xEF\xBB\xBF"
       "b=2",
       "<a=1\r\n\xEF\xBB\xBF"
       "b=2>"},  // not at the start: a character like any other
      {std::string("\xEF\xBB\xBF"
                   "a\0b",
                   6),
       std::string("<a\0b>", 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsText(c.file_bytes, MarkConverted), c.text) << testing::PrintToString(c.file_bytes);
  }
}

// Notepad's plain "UTF-8": valid UTF-8 with a byte from 0x80 up is taken as
// UTF-8; anything else stays bytes in the ANSI code page.
TEST(SettingsText, Utf8WithoutMark) {
  struct Case {
    std::string file_bytes;
    std::string text;
  };
  const Case cases[] = {
      {"de=N\xC3\xA9met\r\n", "<de=N\xC3\xA9met\r\n>"},
      {"COMMENTS=R\xC3\xA9gi id\xC5\x91k", "<COMMENTS=R\xC3\xA9gi id\xC5\x91k>"},
      {"a=\xE4\xB8\x83\xE4\xBA\xBA", "<a=\xE4\xB8\x83\xE4\xBA\xBA>"},  // three-byte characters
      {"a=\xF0\x9F\x8E\xAC", "<a=\xF0\x9F\x8E\xAC>"},                  // four bytes
      {"de=N\xE9met\r\n", "de=N\xE9met\r\n"},  // "Német" in code page 1250 or 1252: stays bytes
      {"hu=Magyar\r\nx=\xF5\xFB", "hu=Magyar\r\nx=\xF5\xFB"},
      {"de=N\xC3\xA9met\r\nfr=Fran\xE7"
       "ais",
       "de=N\xC3\xA9met\r\nfr=Fran\xE7"
       "ais"},                       // one ANSI letter among UTF-8 keeps the whole file bytes
      {"a=\x80", "a=\x80"},          // a continuation byte alone
      {"a=\xC3", "a=\xC3"},          // cut off at the end
      {"a=\xC0\xAF", "a=\xC0\xAF"},  // overlong "/"
      {"a=\xE0\x80\xAF", "a=\xE0\x80\xAF"},
      {"a=\xED\xA0\x80", "a=\xED\xA0\x80"},          // a surrogate
      {"a=\xF4\x90\x80\x80", "a=\xF4\x90\x80\x80"},  // beyond U+10FFFF
      {"a=1\r\nb=2", "a=1\r\nb=2"},                  // ASCII only: nothing to convert
      {std::string("a=1\0\xC3\xA9", 6), std::string("<a=1\0\xC3\xA9>", 8)},
      // The ANSI 1250 text "NĂ©met" (Ă is 0xC3, © 0xA9) is the UTF-8 of
      // "Német": such text reads as UTF-8.
      {"de=N\xC3\xA9met", "<de=N\xC3\xA9met>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsText(c.file_bytes, MarkConverted), c.text) << testing::PrintToString(c.file_bytes);
  }
}

// Notepad's "UTF-16 LE" and "UTF-16 BE": decoded by the mark, then converted
// from UTF-8 as any UTF-8 file.
TEST(SettingsText, Utf16) {
  const std::string le = "\xFF\xFE", be = "\xFE\xFF", r = "\xEF\xBF\xBD";
  struct Case {
    std::string file_bytes;
    std::string text;
  };
  const Case cases[] = {
      {le, "<>"},  // a lone mark
      {be, "<>"},
      {le + std::string("d\0e\0=\0N\0\xE9\0m\0e\0t\0\r\0\n\0", 20), "<de=N\xC3\xA9met\r\n>"},
      {be + std::string("\0d\0e\0=\0N\0\xE9\0m\0e\0t\0\r\0\n", 20), "<de=N\xC3\xA9met\r\n>"},
      {le + "\x51\x01", "<\xC5\x91>"},  // U+0151, o with double acute
      {be + "\x01\x51", "<\xC5\x91>"},
      {le + "\x3C\xD8\xAC\xDF", "<\xF0\x9F\x8E\xAC>"},  // a surrogate pair
      {be + "\xD8\x3C\xDF\xAC", "<\xF0\x9F\x8E\xAC>"},
      {le + std::string("\x00\xD8"
                        "a\0",
                        4),
       "<" + r + "a>"},  // a lone surrogate
      {le + std::string("\xAC\xDF", 2), "<" + r + ">"},
      {le + std::string("a\0b", 3), "<a" + r + ">"},  // odd length: half a character at the end
      {le + "b", "<" + r + ">"},
      {le + std::string("a\0\0\0b\0", 6), std::string("<a\0b>", 5)},  // U+0000 stays a NUL
      {le + std::string("\xFF\xFE"
                        "a\0",
                        4),
       "<\xEF\xBB\xBF"
       "a>"},  // a second mark is a character
      {std::string("a\0=\0"
                   "1\0",
                   6),
       std::string("a\0=\0"
                   "1\0",
                   6)},  // without a mark: bytes
      {"\xFF", "\xFF"},  // one byte is no mark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsText(c.file_bytes, MarkConverted), c.text) << testing::PrintToString(c.file_bytes);
  }
}

TEST(SettingsText, KeyOnTheFirstLineAfterTheMark) {
  const std::string file_bytes =
      "\xEF\xBB\xBF"
      "IFO_OPEN_MOD=1\r\nCOMMENTS=x\r\n";
  const SettingsList settings = SplitSettingsLines(SettingsText(file_bytes, platform::AnsiFromUtf8));
  EXPECT_EQ(settings, (Lines{"IFO_OPEN_MOD=1", "COMMENTS=x"}));
  EXPECT_EQ(LookupInteger(settings, "IFO_OPEN_MOD", 0), 1);
}

TEST(SettingsText, KeyOnTheFirstLineOfUtf16) {
  const std::string file_bytes = std::string(
      "\xFF\xFE"
      "I\0F\0O\0_\0O\0P\0E\0N\0_\0M\0O\0D\0=\0"
      "1\0\r\0\n\0",
      34);
  const SettingsList settings = SplitSettingsLines(SettingsText(file_bytes, platform::AnsiFromUtf8));
  EXPECT_EQ(settings, (Lines{"IFO_OPEN_MOD=1"}));
  EXPECT_EQ(LookupInteger(settings, "IFO_OPEN_MOD", 0), 1);
}

TEST(LookupValue, Names) {
  const SettingsList settings = {
      "[Lemezolv]",
      "; COMMENTS=not a comment syntax, just a name that matches nothing",
      "IFO_OPEN_MOD =1",
      " LANG_CHANGE=Y",
      "comments=Film: %DATE% = mai nap",
      "COMMENTS=second one",
      "AUDIO_CHANGE",
      "hu=Magyar",
      "=empty name",
      "en=",
  };
  struct Case {
    std::string name;
    std::string value;
  };
  const Case cases[] = {
      {"COMMENTS", "Film: %DATE% = mai nap"},  // case ignored, first wins, "=" kept
      {"Comments", "Film: %DATE% = mai nap"},
      {"IFO_OPEN_MOD", ""},  // a blank before "=" belongs to the name
      {"IFO_OPEN_MOD ", "1"},
      {"LANG_CHANGE", ""},   // a blank at the start too
      {"AUDIO_CHANGE", ""},  // a line without "=" is never found
      {"HU", "Magyar"},
      {"", "empty name"},
      {"en", ""},
      {"missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupValue(settings, c.name), c.value) << c.name;
}

TEST(ParseSettingsNumber, NumberRule) {
  struct Case {
    std::string text;
    bool is_number;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"1", true, 1},
      {"+1", true, 1},
      {"01", true, 1},
      {"   1", true, 1},
      {"$1", true, 1},
      {"x1", true, 1},
      {"X1", true, 1},
      {"0x1", true, 1},
      {"0X1", true, 1},
      {"-0", true, 0},
      {"$0", true, 0},
      {"-1", true, -1},
      {"132", true, 132},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"$FFFFFFFF", true, -1},
      {"-$FFFFFFFF", true, 1},  // the negation of -1 in 32 bits
      {"$80000000", true, -2147483647 - 1},
      {"$0000000001", true, 1},  // leading zeros are not significant
      {"0xaBc", true, 0xABC},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"- 1", false, 0},
      {"+-1", false, 0},
      {"1 ", false, 0},
      {"1\t", false, 0},
      {"\t1", false, 0},
      {"1.0", false, 0},
      {"one", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},  // nine significant digits
      {"$1G", false, 0},
      {"0x-1", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(ParseSettingsNumber(c.text, value), c.is_number) << '"' << c.text << '"';
    if (c.is_number) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(LookupInteger, DefaultWhenNoNumber) {
  EXPECT_EQ(LookupInteger({"IFO_OPEN_MOD=1 "}, "IFO_OPEN_MOD", 0), 0);
  EXPECT_EQ(LookupInteger({"ifo_open_mod= 1"}, "IFO_OPEN_MOD", 0), 1);
  EXPECT_EQ(LookupInteger({}, "IFO_OPEN_MOD", 7), 7);
}

}  // namespace

}  // namespace settings
