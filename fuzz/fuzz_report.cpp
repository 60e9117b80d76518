// Fuzz target: field picking, the audio and subtitle lists and the filling
// of the report lines from arbitrary descriptions and settings.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/field.h"
#include "report/lines.h"
#include "settings/settings.h"

namespace {

// Up to `most` descriptions: the reader never gives more than 8 audio and 32
// subpicture streams (fuzz_ifo checks it).
std::vector<std::string> Descriptions(FuzzedDataProvider& input, std::size_t most) {
  std::vector<std::string> descriptions(input.ConsumeIntegralInRange<std::size_t>(0, most));
  for (std::string& description : descriptions) description = input.ConsumeRandomLengthString(48);
  return descriptions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(256);
  const std::string delimiters = input.ConsumeRandomLengthString(8);
  const settings::SettingsList settings = settings::SplitSettingsLines(input.ConsumeRandomLengthString(1024));
  const std::string date_text = input.ConsumeRandomLengthString(32);
  const std::string time_text = input.ConsumeRandomLengthString(32);

  for (const std::int32_t n : {input.ConsumeIntegral<std::int32_t>(), 0, 1, 2, 3, INT32_MAX, INT32_MIN}) {
    report::PickField(text, delimiters, n);
  }

  report::StreamDescriptions descriptions;
  descriptions.video = input.ConsumeRandomLengthString(64);
  descriptions.audio = Descriptions(input, 8);
  descriptions.subpicture = Descriptions(input, 32);
  std::optional<std::string> disk_tag;
  if (input.ConsumeBool()) disk_tag = input.ConsumeRandomLengthString(34);

  report::FillCommentTemplate(text, date_text, time_text);
  report::ReportLines lines;
  report::AppendReportLines(input.ConsumeIntegral<std::int32_t>(), descriptions, settings, date_text, time_text,
                            disk_tag, lines);
  return 0;
}
