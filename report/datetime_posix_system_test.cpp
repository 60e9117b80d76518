// Every locale this system has (`locale -a`): the DATE and TIME texts built
// from its LC_TIME texts are valid text in the locale's own character set.
#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/posix_locale.h"
#include "report/datetime.h"
#include "report/datetime_posix.h"

namespace {

std::vector<std::string> SystemLocales() {
  std::vector<std::string> names;
  FILE* list = popen("locale -a 2>/dev/null", "r");
  if (list == nullptr) return names;
  std::string line;
  for (int c = std::fgetc(list); c != EOF; c = std::fgetc(list)) {
    if (c != '\n') {
      line += static_cast<char>(c);
    } else if (!line.empty()) {
      names.push_back(line);
      line.clear();
    }
  }
  pclose(list);
  return names;
}

// True when `text` is a whole sequence of characters of the calling thread's
// LC_CTYPE character set.
bool Decodes(const std::string& text) {
  std::mbstate_t state{};
  std::size_t pos = 0;
  while (pos < text.size()) {
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) return false;
    pos += length == 0 ? 1 : length;
  }
  return true;
}

std::string Visible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

TEST(SystemLocales, DateAndTimeTextsAreTextOfTheLocale) {
  const std::vector<std::string> names = SystemLocales();
  if (names.empty()) GTEST_SKIP() << "locale -a lists no locales here";
  int checked = 0;
  for (const std::string& name : names) {
    const locale_t locale = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
      ADD_FAILURE() << name << ": listed but cannot be opened";
      continue;
    }
    const std::string codeset = nl_langinfo_l(CODESET, locale);
    const std::optional<platform::PosixLocaleTexts> texts = platform::PosixLocaleTextsOf(name.c_str());
    ASSERT_TRUE(texts) << name;
    const report::DateTimeFormats formats = report::BuildDateTimeFormats(report::LocaleValuesFromPosix(*texts));
    const locale_t previous = uselocale(locale);
    // Every month and weekday name, and a time before and after noon.
    for (int month = 1; month <= 12; ++month) {
      const platform::LocalTime time{2026, month, 20 + month % 7, month % 7, month * 2 - 1, 18, 22};
      const std::string date = report::FormatDateTime(formats.short_date, time, formats.texts);
      const std::string clock = report::FormatDateTime(formats.long_time, time, formats.texts);
      EXPECT_TRUE(Decodes(date)) << name << " (" << codeset << "): DATE=" << Visible(date) << " from "
                                 << Visible(formats.short_date);
      EXPECT_TRUE(Decodes(clock)) << name << " (" << codeset << "): TIME=" << Visible(clock) << " from "
                                  << Visible(formats.long_time);
    }
    uselocale(previous);
    freelocale(locale);
    ++checked;
  }
  std::printf("%d locales checked\n", checked);
}

}  // namespace
