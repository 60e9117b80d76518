// UTF-8 and UTF-16 conversion of paths and the \\?\ form of long paths.
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace {

using platform::ExtendedLengthPath;
using platform::Utf16FromUtf8;
using platform::Utf8FromUtf16;

TEST(Utf8FromUtf16, RoundTrip) {
  struct Case {
    std::u16string units;
    std::string text;
  };
  const Case cases[] = {
      {u"", ""},
      {u"C:\\Filmek\\disc", "C:\\Filmek\\disc"},
      {u"R\u00e9gi id\u0151k", "R\xc3\xa9gi id\xc5\x91k"},                                // two-byte sequences
      {u"\u4e03\u4eba\u306e\u4f8d", "\xe4\xb8\x83\xe4\xba\xba\xe3\x81\xae\xe4\xbe\x8d"},  // three-byte
      {u"\U0001F3AC", "\xf0\x9f\x8e\xac"},  // a surrogate pair: four bytes
      {u"\u007f\u0080\u07ff\u0800\uffff", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},  // the edges
      // Lone surrogates, which Windows allows in names, keep their code point.
      {std::u16string(1, char16_t(0xD800)) + u"x", "\xed\xa0\x80x"},
      {u"x" + std::u16string(1, char16_t(0xDFFF)), "x\xed\xbf\xbf"},
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xed\xb0\x80\xed\xa0\x80"},  // pair in the wrong order
      {std::u16string(1, u'\0') + u"a", std::string("\0a", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.units), c.text) << testing::PrintToString(c.text);
    EXPECT_EQ(Utf16FromUtf8(c.text), c.units) << testing::PrintToString(c.text);
  }
}

TEST(Utf16FromUtf8, InvalidBytesBecomeReplacementCharacters) {
  const std::u16string r(1, u'\uFFFD');
  struct Case {
    std::string text;
    std::u16string units;
  };
  const Case cases[] = {
      {"\x80", r},                          // a continuation byte alone
      {"a\xc3", u"a" + r},                  // cut off at the end
      {"\xc3(", r + u"("},                  // second byte no continuation byte
      {"\xc0\xaf", r + r},                  // an overlong spelling of "/"
      {"\xe0\x80\xaf", r + r + r},          // overlong in three bytes
      {"\xf4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xff\xfe", r + r},
      {"\xe9t\xe9", r + u"t" + r},  // ANSI text (code page 1252) is no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16FromUtf8(c.text), c.units) << testing::PrintToString(c.text);
}

// Text files may hold no lone surrogate: unlike in names, it is replaced.
TEST(Utf8FromUtf16Text, LoneSurrogatesReplaced) {
  const std::string r = "\xef\xbf\xbd";
  struct Case {
    std::u16string units;
    std::string text;
  };
  const Case cases[] = {
      {u"N\u00e9met", "N\xc3\xa9met"},
      {u"\U0001F3AC", "\xf0\x9f\x8e\xac"},  // a pair stays one character
      {std::u16string(1, char16_t(0xD800)) + u"x", r + "x"},
      {u"x" + std::u16string(1, char16_t(0xDBFF)), "x" + r},  // a high one at the very end
      {u"x" + std::u16string(1, char16_t(0xDFFF)), "x" + r},
      {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, r + r},  // pair in the wrong order
      {u"\uFFFD", r},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8FromUtf16Text(c.units), c.text) << testing::PrintToString(c.text);
}

TEST(IsValidUtf8, ShortestFormsOnly) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII", true},
      {std::string("a\0b", 3), true},
      {"N\xc3\xa9met", true},
      {"\xc2\x80\xdf\xbf", true},                  // the two-byte edges
      {"\xe0\xa0\x80\xef\xbf\xbf", true},          // three-byte edges
      {"\xed\x9f\xbf\xee\x80\x80", true},          // either side of the surrogates
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true},  // four-byte edges
      {"\xef\xbf\xbd", true},                      // U+FFFD itself
      {"N\xe9met", false},                         // code page 1250 or 1252
      {"\x80", false},                             // a continuation byte alone
      {"a\xc3", false},                            // cut off at the end
      {"\xe4\xb8", false},
      {"\xc3(", false},                     // second byte no continuation byte
      {"\xc0\xaf", false},                  // overlong "/"
      {"\xc1\xbf", false},                  // overlong in two bytes
      {"\xe0\x9f\xbf", false},              // overlong in three bytes
      {"\xf0\x8f\xbf\xbf", false},          // overlong in four bytes
      {"\xed\xa0\x80", false},              // a high surrogate
      {"\xed\xbf\xbf", false},              // a low surrogate
      {"\xed\xa0\xbd\xed\xb2\xa9", false},  // a pair spelt as two surrogates (CESU-8)
      {"\xf4\x90\x80\x80", false},          // beyond U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xfe\xff", false},
      {"N\xc3\xa9met N\xe9met", false},  // one bad byte spoils the whole
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(ExtendedLengthPath, Forms) {
  struct Case {
    std::u16string full_path;
    std::u16string extended;
  };
  const Case cases[] = {
      {u"C:\\Filmek\\disc\\", u"\\\\?\\C:\\Filmek\\disc\\"},
      {u"\\\\server\\share\\disc", u"\\\\?\\UNC\\server\\share\\disc"},
      {u"\\\\?\\C:\\disc", u"\\\\?\\C:\\disc"},  // already in the form
      {u"\\\\?\\UNC\\server\\share", u"\\\\?\\UNC\\server\\share"},
      {u"\\\\.\\D:\\disc", u"\\\\.\\D:\\disc"},  // a device path stays as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtendedLengthPath(c.full_path), c.extended) << Utf8FromUtf16(c.full_path);
  }
  EXPECT_TRUE(platform::IsExtendedOrDevicePath(u"\\\\?\\C:\\"));
  EXPECT_TRUE(platform::IsExtendedOrDevicePath(u"\\\\.\\PhysicalDrive0"));
  EXPECT_FALSE(platform::IsExtendedOrDevicePath(u"\\\\server\\share"));
  EXPECT_FALSE(platform::IsExtendedOrDevicePath(u"\\\\?"));
}

TEST(PathForWideCalls, LongPathsOnly) {
  const std::u16string d256(256, u'd');  // with "C:\\" in front: 259 characters
  const std::u16string d300(300, u'd');
  const std::u16string cwd = u"C:\\Users\\film\\";
  struct Case {
    std::u16string given;
    std::u16string full_path;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"disc", cwd + u"disc", u"disc"},  // short: exactly as typed
      {u"d:disc\\VIDEO_TS\\", u"D:\\disc\\VIDEO_TS\\", u"d:disc\\VIDEO_TS\\"},
      {u"C:\\" + d256, u"C:\\" + d256, u"C:\\" + d256},                              // 259: the longest ordinary path
      {u"C:\\" + d256 + u"x", u"C:\\" + d256 + u"x", u"\\\\?\\C:\\" + d256 + u"x"},  // 260
      {d300, cwd + d300, u"\\\\?\\" + cwd + d300},                                   // relative: made absolute first
      {u"VTS_01_0.IFO", u"C:\\" + d300 + u"\\VTS_01_0.IFO",
       u"\\\\?\\C:\\" + d300 + u"\\VTS_01_0.IFO"},                             // long only in full
      {u"..\\" + d300 + u"\\..\\x", u"C:\\Users\\x", u"\\\\?\\C:\\Users\\x"},  // long as typed
      {u"\\\\srv\\share\\" + d300, u"\\\\srv\\share\\" + d300, u"\\\\?\\UNC\\srv\\share\\" + d300},
      {u"//srv/share/" + d300, u"\\\\srv\\share\\" + d300, u"\\\\?\\UNC\\srv\\share\\" + d300},  // slashes normalised
      {u"\\\\?\\C:\\" + d300, u"\\\\?\\C:\\" + d300, u"\\\\?\\C:\\" + d300},                     // already extended
      {u"\\\\.\\D:\\" + d300, u"", u"\\\\.\\D:\\" + d300},                                       // a device path
      {d300, u"", d300},  // no absolute form: left to the system to refuse
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::PathForWideCalls(c.given, c.full_path), c.expected) << Utf8FromUtf16(c.given);
  }
}

// Each control character of a label is one "_"; ordinary text, accented
// letters and invalid bytes stay byte for byte.
TEST(ReplaceControlCharacters, OneUnderscoreForEach) {
  struct Case {
    std::string text;
    std::string cleaned;
  };
  const Case cases[] = {
      {"", ""},
      {"FILM_2 (1999) - A&B", "FILM_2 (1999) - A&B"},
      {"EVIL\r\nLength=999", "EVIL__Length=999"},
      {"MOVIE\r", "MOVIE_"},
      {std::string("a\0b", 3), "a_b"},
      {"\x01\x09\x0b\x0c\x1b\x1f\x7f", "_______"},
      {" !~", " !~"},                                                                    // 0x20, 0x21, 0x7E stay
      {"a\xc2\x80z\xc2\x85z\xc2\x9f", "a_z_z_"},                                         // U+0080, U+0085 (NEL), U+009F
      {"\xc2\xa0\xc3\xa9\xc5\x91\xe2\x80\xa8", "\xc2\xa0\xc3\xa9\xc5\x91\xe2\x80\xa8"},  // U+00A0, é, ő, U+2028
      {"\xe4\xb8\x83\xf0\x9f\x8e\xac", "\xe4\xb8\x83\xf0\x9f\x8e\xac"},                  // three and four bytes
      {"\xed\xa0\x80", "\xed\xa0\x80"},                                                  // a lone surrogate
      {"\xc2", "\xc2"},                                                                  // cut off at the end
      {"\x85\xc2\x41\xc3\x85", "\x85\xc2\x41\xc3\x85"},  // no C1 pair: a lone 0x85, C2 before "A", Å
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReplaceControlCharacters(c.text), c.cleaned) << testing::PrintToString(c.text);
  }
}

}  // namespace
