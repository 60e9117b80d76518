// Turns the C library's locale texts (nl_langinfo) into the locale values the
// date and time texts are built from. Portable, so both builds test it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct PosixLocaleTexts {
  std::string d_fmt;       // strftime picture of the date, e.g. "%m/%d/%y"
  std::string t_fmt;       // strftime picture of the time, e.g. "%H:%M:%S"
  std::string t_fmt_ampm;  // 12-hour time picture, e.g. "%I:%M:%S %p"
  std::string am, pm;
  std::vector<std::string> abmon, mon;  // 12 each
  std::vector<std::string> abday, day;  // 7 each, from Sunday
};

// The C ("POSIX") locale gives the defaults of a locale without values.
// Takes the texts by value: their names move into the result.
LocaleValues LocaleValuesFromPosix(PosixLocaleTexts texts);

// What LocaleValuesFromPosix gives for the C locale's texts, without reading
// them: the run's usual case. The names are left empty, as the English ones
// the date and time texts start from are the C locale's.
LocaleValues CLocaleValues();

// The LC_TIME texts of the named locale ("" for the one the environment
// names); nothing when the C library has no such locale. POSIX builds only.
std::optional<PosixLocaleTexts> PosixLocaleTextsOf(const char* name);

}  // namespace platform
