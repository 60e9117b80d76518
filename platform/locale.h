// Text in the system's code pages, the user's locale and the clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// --- text and locale ----------------------------------------------------
// Whether a byte starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char byte);

// UTF-8 text in the system's ANSI code page, characters without an ANSI form
// as their nearest look-alike or "?" (Windows). POSIX has no ANSI code page:
// the bytes stay as they are.
std::string AnsiFromUtf8(const std::string& utf8);

// Names in the settings file: equal without regard to letter case by the
// rules of the user's locale.
bool NamesEqualIgnoreCase(const std::string& a, const std::string& b);

// Case conversion of a volume label by the system's ANSI code page rules.
std::string LowerAnsi(const std::string& text);
std::string UpperAnsi(const std::string& text);

// The tool's own text (paths and system texts in it are UTF-8 on Windows) in
// the OEM code page of the console, characters it lacks as their best fit;
// unchanged where there is no such code page (POSIX).
std::string ToOemCodePage(const std::string& text);

// The C library's LC_TIME texts (nl_langinfo), as a POSIX system gives them.
struct PosixLocaleTexts {
  std::string d_fmt;       // strftime picture of the date, e.g. "%m/%d/%y"
  std::string t_fmt;       // strftime picture of the time, e.g. "%H:%M:%S"
  std::string t_fmt_ampm;  // 12-hour time picture, e.g. "%I:%M:%S %p"
  std::string am, pm;
  std::vector<std::string> abmon, mon;  // 12 each
  std::vector<std::string> abday, day;  // 7 each, from Sunday
};

// Raw locale values used for the date and time texts; a value that cannot be
// read stays unset and the caller takes its default. Windows gives the
// values; POSIX gives its C library's texts in `posix_texts` instead, which
// the date and time texts turn into values (report/datetime_posix.h).
struct LocaleValues {
  std::optional<std::string> short_date;  // picture, e.g. "yyyy. MM. dd."
  std::optional<int> itime;               // 0: 12-hour clock
  std::optional<int> itlzero;             // 0: hours without leading zero
  std::optional<int> itimemarkposn;       // 0: designator after the time
  std::optional<std::string> s1159, s2359;
  std::optional<std::string> date_separator, time_separator;
  std::vector<std::string> month_short, month_long;  // 12 each, or empty
  std::vector<std::string> day_short, day_long;      // 7 each from Sunday, or empty
  std::optional<PosixLocaleTexts> posix_texts;
};
LocaleValues ReadLocaleValues();

struct LocalTime {
  int year = 1980, month = 1, day = 1;  // month 1..12, day 1..31
  int day_of_week = 0;                  // 0 Sunday .. 6 Saturday
  int hour = 0, minute = 0, second = 0;
};
LocalTime LocalNow();

}  // namespace platform
