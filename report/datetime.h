// The DATE and TIME texts: the short date and long time formats fixed once
// from the user's locale, and our own formatter for their picture tokens.
#pragma once

#include <array>
#include <string>

#include "platform/platform.h"

namespace report {

// Everything the formatter needs besides the picture and the instant.
struct DateTimeTexts {
  std::string am = "am";                                // written for AMPM before noon
  std::string pm = "pm";                                // and from noon on
  std::string date_separator = "/";                     // its first byte replaces "/"; empty writes nothing
  std::string time_separator = ":";                     // its first byte replaces ":"; empty writes nothing
  std::array<std::string, 12> month_short, month_long;  // January first
  std::array<std::string, 7> day_short, day_long;       // Sunday first
  // Lead bytes of the ANSI code page: such a byte and the next are copied as
  // they stand, so a trail byte is never read as a picture letter.
  bool (*is_lead_byte)(unsigned char) = nullptr;
};

struct DateTimeFormats {
  std::string short_date;  // e.g. "m/d/yy" or "yyyy. MM. dd."
  std::string long_time;   // e.g. "h:mm:ss AMPM" or "hh:mm:ss"
  DateTimeTexts texts;
};

// English month and day names, for a locale that gives none.
DateTimeTexts EnglishDateTimeTexts();

// The two formats and their texts from raw locale values, or from the C
// library's texts where `values.posix_texts` holds them; an unset value takes
// its default (date "m/d/yy", numbers 0, "am", "pm", "/", ":", English
// names).
DateTimeFormats BuildDateTimeFormats(platform::LocaleValues values);

// Writes `picture` for the instant, token by token (a token is a run of one
// letter, either case): d dd ddd dddd, m mm mmm mmmm, y yy yyyy, h hh, n nn,
// s ss, AMPM, "/" ":", text in single or double quotes. An m or mm whose
// nearest letter before it is h gives minutes. g (era) writes nothing; other
// letters and characters are written as they stand.
std::string FormatDateTime(const std::string& picture, const platform::LocalTime& time, const DateTimeTexts& texts);

}  // namespace report
