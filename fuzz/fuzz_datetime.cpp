// Fuzz target: the date and time formatter on arbitrary pictures and locale
// texts, and the conversion of the C library's strftime pictures.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "report/datetime.h"
#include "report/datetime_posix.h"

namespace {

// The lead bytes of Shift JIS (code page 932).
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::vector<std::string> Names(FuzzedDataProvider& input, std::size_t count) {
  // Mostly a full set, sometimes a short one, which the locale code ignores.
  const std::size_t taken = input.ConsumeBool() ? count : input.ConsumeIntegralInRange<std::size_t>(0, count + 1);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < taken; ++i) names.push_back(input.ConsumeRandomLengthString(12));
  return names;
}

std::optional<std::string> MaybeText(FuzzedDataProvider& input, std::size_t length) {
  if (!input.ConsumeBool()) return std::nullopt;
  return input.ConsumeRandomLengthString(length);
}

std::optional<int> MaybeNumber(FuzzedDataProvider& input) {
  if (!input.ConsumeBool()) return std::nullopt;
  return input.ConsumeIntegral<int>();
}

// The clock only gives real instants; the formatter need not cope with others.
platform::LocalTime Instant(FuzzedDataProvider& input) {
  platform::LocalTime time;
  time.year = input.ConsumeIntegralInRange(1601, 30827);
  time.month = input.ConsumeIntegralInRange(1, 12);
  time.day = input.ConsumeIntegralInRange(1, 31);
  time.day_of_week = input.ConsumeIntegralInRange(0, 6);
  time.hour = input.ConsumeIntegralInRange(0, 23);
  time.minute = input.ConsumeIntegralInRange(0, 59);
  time.second = input.ConsumeIntegralInRange(0, 59);
  return time;
}

void FormatBoth(const report::DateTimeFormats& formats, const platform::LocalTime& time) {
  report::FormatDateTime(formats.short_date, time, formats.texts);
  report::FormatDateTime(formats.long_time, time, formats.texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The pictures come first, so plain-text seeds start as pictures.
  const std::string picture = input.ConsumeRandomLengthString(256);
  platform::PosixLocaleTexts posix;
  posix.d_fmt = input.ConsumeRandomLengthString(64);
  posix.t_fmt = input.ConsumeRandomLengthString(64);
  posix.t_fmt_ampm = input.ConsumeRandomLengthString(64);
  posix.am = input.ConsumeRandomLengthString(8);
  posix.pm = input.ConsumeRandomLengthString(8);
  posix.abmon = Names(input, 12);
  posix.mon = Names(input, 12);
  posix.abday = Names(input, 7);
  posix.day = Names(input, 7);
  const platform::LocalTime time = Instant(input);

  // A picture written with texts from the input.
  report::DateTimeTexts texts = report::EnglishDateTimeTexts();
  texts.am = input.ConsumeRandomLengthString(8);
  texts.pm = input.ConsumeRandomLengthString(8);
  texts.date_separator = input.ConsumeRandomLengthString(4);
  texts.time_separator = input.ConsumeRandomLengthString(4);
  if (input.ConsumeBool()) texts.is_lead_byte = ShiftJisLeadByte;
  report::FormatDateTime(picture, time, texts);

  // Windows-style locale values from the input.
  platform::LocaleValues values;
  values.short_date = MaybeText(input, 64);
  values.itime = MaybeNumber(input);
  values.itlzero = MaybeNumber(input);
  values.itimemarkposn = MaybeNumber(input);
  values.s1159 = MaybeText(input, 8);
  values.s2359 = MaybeText(input, 8);
  values.date_separator = MaybeText(input, 4);
  values.time_separator = MaybeText(input, 4);
  values.month_short = Names(input, 12);
  values.month_long = Names(input, 12);
  values.day_short = Names(input, 7);
  values.day_long = Names(input, 7);
  FormatBoth(report::BuildDateTimeFormats(values), time);

  // The C library's texts, turned into values and written.
  FormatBoth(report::BuildDateTimeFormats(report::LocaleValuesFromPosix(posix)), time);
  return 0;
}
