// The C library's locale texts mapped to locale values: pictures, clock
// numbers and separators for the C locale and for pictures real locales use.
#include "report/datetime_posix.h"

#include <gtest/gtest.h>

namespace report {
namespace {

using platform::LocaleValues;
using platform::PosixLocaleTexts;

PosixLocaleTexts Texts(const char* d_fmt, const char* t_fmt, const char* t_fmt_ampm = "%I:%M:%S %p") {
  PosixLocaleTexts texts;
  texts.d_fmt = d_fmt;
  texts.t_fmt = t_fmt;
  texts.t_fmt_ampm = t_fmt_ampm;
  texts.am = "AM";
  texts.pm = "PM";
  return texts;
}

struct MapCase {
  const char* what;
  PosixLocaleTexts texts;
  std::optional<std::string> short_date;
  std::optional<int> itime, itlzero, itimemarkposn;
  std::optional<std::string> date_separator, time_separator;
};

const std::nullopt_t kUnset = std::nullopt;

TEST(LocaleValuesFromPosix, Table) {
  const MapCase cases[] = {
      // The C locale: month/day/two-digit year and a 24-hour clock with zeros.
      {"C", Texts("%m/%d/%y", "%H:%M:%S"), "mm/dd/yy", 1, 1, 0, "/", ":"},
      {"en_US", Texts("%m/%d/%Y", "%r"), "mm/dd/yyyy", 0, 1, 0, "/", ":"},
      {"hu_HU", Texts("%Y-%m-%d", "%H:%M:%S"), "yyyy-mm-dd", 1, 1, 0, "-", ":"},
      {"de_DE", Texts("%d.%m.%Y", "%T"), "dd.mm.yyyy", 1, 1, 0, ".", ":"},
      {"%D and %R", Texts("%D", "%R"), "mm/dd/yy", 1, 1, 0, "/", ":"},
      {"%F and %k", Texts("%F", "%k.%M"), "yyyy-mm-dd", 1, 0, 0, "-", "."},
      {"no padding", Texts("%-d/%-m/%Y", "%l:%M:%S %p"), "d/m/yyyy", 0, 0, 0, "/", ":"},
      {"%e, names", Texts("%a %e %b %Y", "%-I:%M %P"), "ddd d mmm yyyy", 0, 0, 0, " ", ":"},
      {"E and O modifiers", Texts("%Ey.%Om.%Od", "%OH:%OM"), "yy.mm.dd", 1, 1, 0, ".", ":"},
      {"designator in front", Texts("%Y.%m.%d", "%p %I:%M:%S"), "yyyy.mm.dd", 0, 1, 1, ".", ":"},
      // Letters and quote characters are quoted; %M is the minute token n.
      {"letters", Texts("%d de %B de %Y", "%H h %M"), "dd \"de\" mmmm \"de\" yyyy", 1, 1, 0, " ", " "},
      {"quotes", Texts("%d'%m\"%Y", "%T"), "dd\"'\"mm'\"'yyyy", 1, 1, 0, "'", ":"},
      {"time in the date", Texts("%d %H:%M", "%T"), "dd hh:nn", 1, 1, 0, kUnset, ":"},
      // "/" and ":" stay bare only where the separator is the same byte.
      {"other date separator", Texts("%d.%m/%Y", "%H.%M"), "dd.mm\"/\"yyyy", 1, 1, 0, ".", "."},
      {"other time separator", Texts("%Y:%m:%d", "%H.%M"), "yyyy\":\"mm\":\"dd", 1, 1, 0, ":", "."},
      {"%% and unknown fields", Texts("%j%%%d", "%H:%M"), "%dd", 1, 1, 0, kUnset, ":"},
      // Text with bytes of 0x80 or more is quoted whole, and such text between
      // the fields is no separator: its first byte alone is no character.
      {"ko_KR UTF-8", Texts("%Y\xeb\x85\x84 %m\xec\x9b\x94 %d\xec\x9d\xbc", "%H\xec\x8b\x9c %M\xeb\xb6\x84"),
       "yyyy\"\xeb\x85\x84 \"mm\"\xec\x9b\x94 \"dd\"\xec\x9d\xbc\"", 1, 1, 0, kUnset, kUnset},
      {"ja_JP UTF-8", Texts("%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92"),
       "yyyy\"\xe5\xb9\xb4\"mm\"\xe6\x9c\x88\"dd\"\xe6\x97\xa5\"", 1, 1, 0, kUnset, kUnset},
      // Big5: the second byte of a character can be a letter (0xA4 0x61).
      {"Big5", Texts("%Y\xa6\x7e%m\xa4\x61%d", "%p %I\xae\xc9%M:%S"), "yyyy\"\xa6\x7e\"mm\"\xa4\x61\"dd", 0, 1, 1,
       kUnset, kUnset},
      // A quote and a "/" inside such text are written as they stand.
      {"quote in wide text", Texts("%d\xc2\xb7\"/%m/%Y", "%T"), "dd\"\xc2\xb7\"'\"'\"/\"mm/yyyy", 1, 1, 0, kUnset, ":"},
      // No time picture: the 12-hour one is read.
      {"empty t_fmt", Texts("%d.%m.%Y", ""), "dd.mm.yyyy", 0, 1, 0, ".", ":"},
      {"fields that touch", Texts("%Y%m%d", "%H%M%S"), "yyyymmdd", 1, 1, 0, kUnset, kUnset},
      {"nothing", Texts("", "", ""), kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
      {"%r naming itself", Texts("%x", "%r", "%r"), kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
  };
  for (const MapCase& c : cases) {
    const LocaleValues values = LocaleValuesFromPosix(c.texts);
    EXPECT_EQ(values.short_date, c.short_date) << c.what;
    EXPECT_EQ(values.itime, c.itime) << c.what;
    EXPECT_EQ(values.itlzero, c.itlzero) << c.what;
    EXPECT_EQ(values.itimemarkposn, c.itimemarkposn) << c.what;
    EXPECT_EQ(values.date_separator, c.date_separator) << c.what;
    EXPECT_EQ(values.time_separator, c.time_separator) << c.what;
  }
}

// %x and %r in their own pictures, many times over: without a bound the
// date picture would grow to 40 * 40 * 40 * 40 copies of "mm/dd/yy".
TEST(LocaleValuesFromPosix, PictureNamingItselfOftenStaysSmall) {
  std::string often;
  for (int i = 0; i < 40; ++i) often += "%D%x";
  const LocaleValues values = LocaleValuesFromPosix(Texts(often.c_str(), "%r", often.c_str()));
  ASSERT_TRUE(values.short_date);
  EXPECT_EQ(values.short_date->substr(0, 8), "mm/dd/yy");
  EXPECT_LE(values.short_date->size(), 8u * 1024u);
  EXPECT_EQ(values.date_separator, "/");
}

TEST(LocaleValuesFromPosix, DesignatorsAndNames) {
  PosixLocaleTexts texts = Texts("%m/%d/%y", "%H:%M:%S");
  texts.mon = {"januar", "februar",   "marcius",    "aprilis", "majus",    "junius",
               "julius", "augusztus", "szeptember", "oktober", "november", "december"};
  texts.abday = {"V", "H", "K", "Sze", "Cs", "P", "Szo"};
  texts.abmon = std::vector<std::string>(12, "x");
  texts.abmon[4] = "";       // one name missing: the locale gives none
  texts.day = {"vasarnap"};  // not seven
  LocaleValues values = LocaleValuesFromPosix(texts);
  EXPECT_EQ(values.s1159, "AM");
  EXPECT_EQ(values.s2359, "PM");
  EXPECT_EQ(values.month_long, texts.mon);
  EXPECT_EQ(values.day_short, texts.abday);
  EXPECT_TRUE(values.month_short.empty());
  EXPECT_TRUE(values.day_long.empty());

  texts.am = "";  // a 24-hour locale without designators
  texts.pm = "";
  values = LocaleValuesFromPosix(texts);
  EXPECT_FALSE(values.s1159);
  EXPECT_FALSE(values.s2359);
}

}  // namespace
}  // namespace report
