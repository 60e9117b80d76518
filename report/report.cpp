// One filling of the report: the title set's stream descriptions from the
// IFO reader, one clock reading, and the volume tag the disc view gave.
#include "report/report.h"

#include "platform/platform.h"
#include "report/datetime.h"
#include "report/lines.h"

namespace report {

namespace {

// The reader's texts are copied at once; a null text reads as empty.
std::string Copy(const char* text) { return text == nullptr ? std::string() : std::string(text); }

StreamDescriptions ReadDescriptions(IfoHandle handle) {
  StreamDescriptions descriptions;
  descriptions.video = Copy(ifoGetVideoDesc(handle));
  const int audio_count = ifoGetNumAudio(handle);
  for (int i = 0; i < audio_count; ++i) descriptions.audio.push_back(Copy(ifoGetAudioDesc(handle, i)));
  const int subpicture_count = ifoGetNumSubPic(handle);
  for (int i = 0; i < subpicture_count; ++i) descriptions.subpicture.push_back(Copy(ifoGetSubPicDesc(handle, i)));
  return descriptions;
}

}  // namespace

void FillReportLines(IfoHandle handle, const std::optional<std::string>& disk_tag,
                     const settings::SettingsList& settings, ReportLines& lines) {
  const StreamDescriptions descriptions = ReadDescriptions(handle);
  // One reading serves the comment and the DATE and TIME lines, so they
  // always name the same instant, also across midnight.
  const platform::LocalTime now = platform::LocalNow();
  AppendReportLines(descriptions, settings, DateText(now), TimeText(now), disk_tag, lines);
}

}  // namespace report
