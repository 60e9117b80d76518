// Turns the C library's locale texts (nl_langinfo) into the locale values the
// date and time texts are built from, as Windows would give them for the same
// locale. Portable, so both builds test it.
#pragma once

#include "platform/platform.h"

namespace report {

// The C ("POSIX") locale gives the defaults of a locale without values.
// Takes the texts by value: their names move into the result.
platform::LocaleValues LocaleValuesFromPosix(platform::PosixLocaleTexts texts);

}  // namespace report
