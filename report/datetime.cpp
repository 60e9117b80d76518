// Date and time texts: building the two formats from the locale values and
// writing a picture for one instant. A run builds its formats once
// (app/run.cpp), from the locale values it reads once.
#include "report/datetime.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "report/datetime_posix.h"

namespace report {

namespace {

using platform::IsAsciiLetter;
using platform::LowerAscii;

constexpr std::array<std::string_view, 12> kMonthShort = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kMonthLong = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kDayShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kDayLong = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// Fills the names the locale gives over the English ones, name by name.
template <std::size_t N>
void TakeNames(const std::vector<std::string>& given, std::array<std::string, N>& names) {
  if (given.size() != N) return;
  for (std::size_t i = 0; i < N; ++i) {
    if (!given[i].empty()) names[i] = given[i];
  }
}

// One piece of a picture: a run of one letter (kind = the letter in lower
// case, or 'A' for the AMPM designator) or text written as it stands (kind 0).
// The text is a view into the picture: the picture's bytes, or for quoted
// text the text inside the quotes.
struct Piece {
  char kind = 0;
  int count = 0;
  std::string_view text;
};

bool StartsAmPm(std::string_view picture, std::size_t pos) {
  static const char kAmPm[] = "ampm";
  if (pos + 4 > picture.size()) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (LowerAscii(picture[pos + i]) != kAmPm[i]) return false;
  }
  return true;
}

// The piece that starts at `pos`; moves `pos` past it.
Piece NextPiece(std::string_view picture, std::size_t& pos, const DateTimeTexts& texts) {
  const char c = picture[pos];
  Piece piece;
  if (texts.is_lead_byte != nullptr && texts.is_lead_byte(static_cast<unsigned char>(c)) && pos + 1 < picture.size()) {
    piece.text = picture.substr(pos, 2);
    pos += 2;
  } else if (c == '"' || c == '\'') {
    // Quoted text runs to the same quote character, or to the end.
    const std::size_t close = picture.find(c, pos + 1);
    const std::size_t end = close == std::string_view::npos ? picture.size() : close;
    piece.text = picture.substr(pos + 1, end - pos - 1);
    pos = close == std::string_view::npos ? picture.size() : close + 1;
  } else if (IsAsciiLetter(c) && StartsAmPm(picture, pos)) {
    piece.kind = 'A';
    piece.count = 4;
    piece.text = picture.substr(pos, 4);
    pos += 4;
  } else if (IsAsciiLetter(c)) {
    std::size_t end = pos;
    while (end < picture.size() && LowerAscii(picture[end]) == LowerAscii(c)) ++end;
    piece.kind = LowerAscii(c);
    piece.count = static_cast<int>(end - pos);
    piece.text = picture.substr(pos, end - pos);
    pos = end;
  } else {
    piece.kind = (c == '/' || c == ':') ? c : 0;
    piece.text = picture.substr(pos, 1);
    ++pos;
  }
  return piece;
}

std::string Number(int value, int min_digits) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < min_digits) {
    digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  return digits;
}

std::string_view FirstByte(const std::string& text) { return std::string_view(text).substr(0, text.empty() ? 0 : 1); }

// Month and day numbers are kept in range so a bad instant cannot index out
// of the name tables.
std::size_t MonthIndex(const platform::LocalTime& time) {
  return time.month >= 1 && time.month <= 12 ? static_cast<std::size_t>(time.month - 1) : 0;
}
std::size_t DayIndex(const platform::LocalTime& time) {
  return time.day_of_week >= 0 && time.day_of_week <= 6 ? static_cast<std::size_t>(time.day_of_week) : 0;
}

}  // namespace

DateTimeTexts EnglishDateTimeTexts() {
  DateTimeTexts texts;
  for (std::size_t i = 0; i < 12; ++i) {
    texts.month_short[i] = kMonthShort[i];
    texts.month_long[i] = kMonthLong[i];
  }
  for (std::size_t i = 0; i < 7; ++i) {
    texts.day_short[i] = kDayShort[i];
    texts.day_long[i] = kDayLong[i];
  }
  return texts;
}

DateTimeFormats BuildDateTimeFormats(platform::LocaleValues values) {
  // A POSIX system gives its C library's texts, which stand for the values.
  if (values.posix_texts) values = LocaleValuesFromPosix(std::move(*values.posix_texts));
  DateTimeFormats formats{values.short_date.value_or("m/d/yy"), "", EnglishDateTimeTexts()};

  // A number that cannot be read counts as 0: 12-hour clock, no leading
  // zero, designator after the time.
  const bool leading_zero = values.itlzero.value_or(0) != 0;
  const bool twelve_hour = values.itime.value_or(0) == 0;
  const bool mark_in_front = values.itimemarkposn.value_or(0) != 0;
  formats.long_time = leading_zero ? "hh:mm:ss" : "h:mm:ss";
  if (twelve_hour) formats.long_time = mark_in_front ? "AMPM " + formats.long_time : formats.long_time + " AMPM";

  DateTimeTexts& texts = formats.texts;
  if (values.s1159) texts.am = *values.s1159;
  if (values.s2359) texts.pm = *values.s2359;
  if (values.date_separator) texts.date_separator = *values.date_separator;
  if (values.time_separator) texts.time_separator = *values.time_separator;
  TakeNames(values.month_short, texts.month_short);
  TakeNames(values.month_long, texts.month_long);
  TakeNames(values.day_short, texts.day_short);
  TakeNames(values.day_long, texts.day_long);
  return formats;
}

std::string FormatDateTime(const std::string& picture, const platform::LocalTime& time, const DateTimeTexts& texts) {
  std::string out;
  // An AMPM anywhere in the picture puts the hours on the 12-hour clock.
  bool twelve_hour = false;
  for (std::size_t pos = 0; pos < picture.size() && !twelve_hour;) {
    twelve_hour = NextPiece(picture, pos, texts).kind == 'A';
  }

  char last_letter = 0;  // kind of the nearest letter run before, for the minute rule
  for (std::size_t pos = 0; pos < picture.size();) {
    const Piece piece = NextPiece(picture, pos, texts);
    const int two = piece.count >= 2 ? 2 : 1;
    switch (piece.kind) {
      case 'd':
        if (piece.count <= 2)
          out += Number(time.day, piece.count);
        else
          out += (piece.count == 3 ? texts.day_short : texts.day_long)[DayIndex(time)];
        break;
      case 'm':
        if (piece.count <= 2 && last_letter == 'h')
          out += Number(time.minute, piece.count);
        else if (piece.count <= 2)
          out += Number(time.month, piece.count);
        else
          out += (piece.count == 3 ? texts.month_short : texts.month_long)[MonthIndex(time)];
        break;
      case 'y': out += piece.count <= 2 ? Number(time.year % 100, 2) : Number(time.year, 4); break;
      case 'h': {
        int hour = time.hour;
        if (twelve_hour) hour = hour % 12 == 0 ? 12 : hour % 12;
        out += Number(hour, two);
        break;
      }
      case 'n': out += Number(time.minute, two); break;
      case 's': out += Number(time.second, two); break;
      case 'A': out += time.hour < 12 ? texts.am : texts.pm; break;
      case 'g': break;  // era name: only the Gregorian calendar is written
      case '/': out += FirstByte(texts.date_separator); break;
      case ':': out += FirstByte(texts.time_separator); break;
      default: out += piece.text; break;
    }
    if (piece.kind == 'A' || (piece.kind >= 'a' && piece.kind <= 'z')) last_letter = piece.kind;
  }
  return out;
}

}  // namespace report
