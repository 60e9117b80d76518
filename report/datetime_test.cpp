// Date and time texts: building the formats from locale values, and the
// formatter over a table of pictures and fixed instants.
#include "report/datetime.h"

#include <gtest/gtest.h>

namespace report {

namespace {

platform::LocalTime At(int year, int month, int day, int day_of_week, int hour, int minute, int second) {
  platform::LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.day_of_week = day_of_week;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

// Tuesday, 5 March 2024, a morning and an evening; Sunday 2 January 2005 at
// midnight; a Saturday noon.
const platform::LocalTime kMorning = At(2024, 3, 5, 2, 9, 4, 7);
const platform::LocalTime kEvening = At(2024, 3, 5, 2, 23, 59, 58);
const platform::LocalTime kMidnight = At(2005, 1, 2, 0, 0, 0, 0);
const platform::LocalTime kNoon = At(2024, 12, 28, 6, 12, 30, 0);

struct FormatsCase {
  const char* what;
  platform::LocaleValues values;
  const char* short_date;
  const char* long_time;
};

platform::LocaleValues Clock(std::optional<int> itime, std::optional<int> itlzero, std::optional<int> posn) {
  platform::LocaleValues values;
  values.itime = itime;
  values.itlzero = itlzero;
  values.itimemarkposn = posn;
  return values;
}

TEST(BuildDateTimeFormats, PicturesFromLocaleValues) {
  platform::LocaleValues hungarian = Clock(1, 0, 0);
  hungarian.short_date = "yyyy. MM. dd.";
  const FormatsCase cases[] = {
      {"nothing readable", {}, "m/d/yy", "h:mm:ss AMPM"},
      {"24-hour, leading zero", Clock(1, 1, 0), "m/d/yy", "hh:mm:ss"},
      {"24-hour, no zero", hungarian, "yyyy. MM. dd.", "h:mm:ss"},
      {"any non-zero ITIME is 24-hour", Clock(2, 1, 1), "m/d/yy", "hh:mm:ss"},
      {"12-hour, mark behind", Clock(0, 0, 0), "m/d/yy", "h:mm:ss AMPM"},
      {"12-hour, mark in front", Clock(0, 1, 1), "m/d/yy", "AMPM hh:mm:ss"},
      {"unreadable ITIME counts as 0", Clock(std::nullopt, 1, 1), "m/d/yy", "AMPM hh:mm:ss"},
  };
  for (const FormatsCase& c : cases) {
    const DateTimeFormats formats = BuildDateTimeFormats(c.values);
    EXPECT_EQ(formats.short_date, c.short_date) << c.what;
    EXPECT_EQ(formats.long_time, c.long_time) << c.what;
  }
}

TEST(BuildDateTimeFormats, TextsTakeTheirDefaultsOnlyWhenUnset) {
  const DateTimeTexts defaults = BuildDateTimeFormats({}).texts;
  EXPECT_EQ(defaults.am, "am");
  EXPECT_EQ(defaults.pm, "pm");
  EXPECT_EQ(defaults.date_separator, "/");
  EXPECT_EQ(defaults.time_separator, ":");
  EXPECT_EQ(defaults.month_long[11], "December");
  EXPECT_EQ(defaults.day_short[0], "Sun");

  platform::LocaleValues values;
  values.s1159 = "";  // read, but empty: a 24-hour locale
  values.s2359 = "du.";
  values.date_separator = ".";
  values.month_long = {"januar", "februar",   "marcius",    "aprilis", "majus",    "junius",
                       "julius", "augusztus", "szeptember", "oktober", "november", "december"};
  values.day_short = {"V", "H", "K"};  // not seven names: English ones stay
  const DateTimeTexts texts = BuildDateTimeFormats(values).texts;
  EXPECT_EQ(texts.am, "");
  EXPECT_EQ(texts.pm, "du.");
  EXPECT_EQ(texts.date_separator, ".");
  EXPECT_EQ(texts.time_separator, ":");
  EXPECT_EQ(texts.month_long[2], "marcius");
  EXPECT_EQ(texts.month_short[2], "Mar");
  EXPECT_EQ(texts.day_short[2], "Tue");
}

struct FormatCase {
  const char* picture;
  platform::LocalTime time;
  const char* expected;
};

void ExpectFormats(const FormatCase* begin, const FormatCase* end, const DateTimeTexts& texts) {
  for (const FormatCase* c = begin; c != end; ++c) {
    EXPECT_EQ(FormatDateTime(c->picture, c->time, texts), c->expected) << "picture \"" << c->picture << "\"";
  }
}

TEST(FormatDateTime, EnglishTexts) {
  const FormatCase cases[] = {
      // dates, leading zeros
      {"m/d/yy", kMorning, "3/5/24"},
      {"mm/dd/yyyy", kMorning, "03/05/2024"},
      {"MM/DD/YY", kMidnight, "01/02/05"},  // letters count in either case
      {"yyyy. MM. dd.", kNoon, "2024. 12. 28."},
      {"y yyy yyyyy", kMidnight, "05 2005 2005"},
      // names
      {"ddd dddd", kMorning, "Tue Tuesday"},
      {"mmm mmmm mmmmm", kNoon, "Dec December December"},
      {"dddd", kMidnight, "Sunday"},
      // 24-hour clock: no AMPM in the picture
      {"hh:mm:ss", kMorning, "09:04:07"},
      {"h:mm:ss", kMorning, "9:04:07"},
      {"hh:mm:ss", kMidnight, "00:00:00"},
      {"hh:mm:ss", kEvening, "23:59:58"},
      {"h:m:s", kMorning, "9:4:7"},
      {"hhh:mmm", kMorning, "09:Mar"},  // only m and mm can be minutes
      // 12-hour clock: AMPM anywhere in the picture, in any case
      {"h:mm:ss AMPM", kMorning, "9:04:07 am"},
      {"h:mm:ss AMPM", kEvening, "11:59:58 pm"},
      {"h:mm:ss AMPM", kMidnight, "12:00:00 am"},
      {"h:mm:ss AMPM", kNoon, "12:30:00 pm"},
      {"AMPM hh:mm:ss", kMorning, "am 09:04:07"},
      {"hh ampm", kEvening, "11 pm"},
      // minutes: m or mm whose nearest letter before is h
      {"mm", kMorning, "03"},
      {"H:MM", kMorning, "9:04"},
      {"mm:hh", kMorning, "03:09"},
      {"hh'h'mm", kMorning, "09h04"},    // quoted letters do not count
      {"hh x mm", kMorning, "09 x 03"},  // x is the nearest letter
      {"hh:mm mm", kMorning, "09:04 03"},
      {"h:nn", kMorning, "9:04"},  // n is the minute wherever it stands
      // quoted text and other characters
      {"\"Date: \"d", kMorning, "Date: 5"},
      {"'d'd", kMorning, "d5"},
      {"d 'open", kMorning, "5 open"},  // a quote without its end runs to the end
      {"d-m 123 (yy)", kMorning, "5-3 123 (24)"},
      {"gg yyyy", kMorning, " 2024"},  // no era name on the Gregorian calendar
      {"", kMorning, ""},
  };
  ExpectFormats(std::begin(cases), std::end(cases), EnglishDateTimeTexts());
}

TEST(FormatDateTime, TextsFromTheLocale) {
  DateTimeTexts texts = EnglishDateTimeTexts();
  texts.am = "de.";
  texts.pm = "du.";
  texts.date_separator = ".-";  // only the first byte is written
  texts.time_separator = "";    // writes nothing
  texts.month_short[2] = "marc.";
  texts.day_long[2] = "kedd";
  const FormatCase cases[] = {
      {"d/m/yyyy", kMorning, "5.3.2024"}, {"h:mm AMPM", kEvening, "1159 du."},
      {"AMPM h", kMorning, "de. 9"},      {"yyyy/mmm/dd, dddd", kMorning, "2024.marc..05, kedd"},
      {"'/':\":\"", kMorning, "/:"},  // quoted separators stay as written
  };
  ExpectFormats(std::begin(cases), std::end(cases), texts);
}

TEST(FormatDateTime, LeadByteAndItsTrailByteAreCopied) {
  DateTimeTexts texts = EnglishDateTimeTexts();
  texts.is_lead_byte = [](unsigned char byte) { return byte == 0x81; };
  // 0x81 'd' is one double-byte character; the d after it is the day.
  EXPECT_EQ(FormatDateTime("\x81"
                           "dd",
                           kMorning, texts),
            "\x81"
            "d5");
  EXPECT_EQ(FormatDateTime("d\x81", kMorning, texts), "5\x81");  // a lead byte at the end stands alone
}

// What POSIX locales give, from their nl_langinfo texts to the written
// DATE and TIME values.
TEST(DateTimeTexts, PosixLocales) {
  struct LocaleCase {
    const char* what;
    const char* d_fmt;
    const char* t_fmt;
    const char* am;
    const char* pm;
    const char* morning_date;
    const char* morning_time;
    const char* evening_time;
  };
  const LocaleCase cases[] = {
      {"C", "%m/%d/%y", "%H:%M:%S", "AM", "PM", "03/05/24", "09:04:07", "23:59:58"},
      {"en_US", "%m/%d/%Y", "%r", "AM", "PM", "03/05/2024", "09:04:07 AM", "11:59:58 PM"},
      {"hu_HU", "%Y-%m-%d", "%H:%M:%S", "", "", "2024-03-05", "09:04:07", "23:59:58"},
      // Korean: UTF-8 text around the fields, the designator in front. The
      // hour sign is no separator (its first byte alone is no character), so
      // the time keeps the default ":".
      {"ko_KR", "%Y\xeb\x85\x84 %m\xec\x9b\x94 %d\xec\x9d\xbc", "%p %I\xec\x8b\x9c %M\xeb\xb6\x84 %S\xec\xb4\x88", "AM",
       "PM", "2024\xeb\x85\x84 03\xec\x9b\x94 05\xec\x9d\xbc", "AM 09:04:07", "PM 11:59:58"},
      // Big5: the year sign 0xA6 0x7E ends in "~"; 0xA4 0x61 ends in the letter "a".
      {"zh_TW.BIG5", "%Y\xa6\x7e%m\xa4\x61%d", "%H\xae\xc9%M\xa4\xc0%S", "", "",
       "2024\xa6\x7e"
       "03\xa4\x61"
       "05",
       "09:04:07", "23:59:58"},
  };
  for (const LocaleCase& c : cases) {
    platform::PosixLocaleTexts texts;
    texts.d_fmt = c.d_fmt;
    texts.t_fmt = c.t_fmt;
    texts.t_fmt_ampm = "%I:%M:%S %p";
    texts.am = c.am;
    texts.pm = c.pm;
    platform::LocaleValues values;
    values.posix_texts = texts;  // as a POSIX system gives them: they stand for the values
    const DateTimeFormats formats = BuildDateTimeFormats(values);
    EXPECT_EQ(FormatDateTime(formats.short_date, kMorning, formats.texts), c.morning_date) << c.what;
    EXPECT_EQ(FormatDateTime(formats.long_time, kMorning, formats.texts), c.morning_time) << c.what;
    EXPECT_EQ(FormatDateTime(formats.long_time, kEvening, formats.texts), c.evening_time) << c.what;
  }
}

// The C locale's pictures with other separators, and numbers that do not
// fit in two digits.
TEST(FormatDateTime, TwoDigitPictures) {
  struct Case {
    const char* date_separator;
    const char* time_separator;
    platform::LocalTime time;
    const char* date;
    const char* time_text;
  };
  const Case cases[] = {
      {"/", ":", kMorning, "03/05/24", "09:04:07"},
      {"/", ":", kMidnight, "01/02/05", "00:00:00"},
      {"/", ":", At(1999, 12, 31, 5, 23, 59, 59), "12/31/99", "23:59:59"},
      {"/", ":", At(2100, 10, 10, 3, 10, 10, 10), "10/10/00", "10:10:10"},
      {"/", ":", At(2024, 100, 5, 2, 123, 4, 7), "100/05/24", "123:04:07"},
      {"/", ":", At(2024, 3, -1, 2, 9, -4, 7), "03/-1/24", "09:-4:07"},
      {"/", ":", At(-5, 3, 5, 2, 9, 4, 60), "03/05/-5", "09:04:60"},
      {".", ".", kEvening, "03.05.24", "23.59.58"},
      {"", "", kEvening, "030524", "235958"},
      {"-x", "h ", kEvening, "03-05-24", "23h59h58"},
      {"-x", "h ", At(2024, 3, -1, 2, 9, -4, 7), "03--1-24", "09h-4h07"},
  };
  for (const Case& c : cases) {
    DateTimeTexts texts = EnglishDateTimeTexts();
    texts.date_separator = c.date_separator;
    texts.time_separator = c.time_separator;
    EXPECT_EQ(FormatDateTime("mm/dd/yy", c.time, texts), c.date) << c.date;
    EXPECT_EQ(FormatDateTime("hh:mm:ss", c.time, texts), c.time_text) << c.time_text;
  }
}

// A locale that gives no values: the formats and texts of the C locale.
TEST(DateTimeTexts, FormatsOfALocaleWithoutValues) {
  const DateTimeFormats formats = BuildDateTimeFormats({});
  EXPECT_EQ(FormatDateTime(formats.short_date, kNoon, formats.texts), "12/28/24");
  EXPECT_EQ(FormatDateTime(formats.long_time, kMorning, formats.texts), "9:04:07 am");
}

}  // namespace

}  // namespace report
