// Finding the main film: the title set whose first program chain plays longest.
#include "disc/scan.h"

#include <cstdlib>

#include "ifo/files.h"
#include "ifo/ifo.h"
#include "platform/platform.h"
#include "report/report.h"

namespace disc {

bool IsTitleSetFileName(std::string_view name) {
  return name.size() >= 8 && platform::EqualIgnoringAsciiCase(name.substr(0, 4), "VTS_") &&
         platform::EqualIgnoringAsciiCase(name.substr(name.size() - 4), ".IFO");
}

std::int32_t OpenFlagsFromSetting(std::int32_t mode) {
  switch (mode) {
    case 0: return IFO_USE_BACKUP;
    case 1: return IFO_USE_BACKUP | IFO_STRICT;
    default: return 0;
  }
}

namespace {

// Minutes of the first program chain; 0 when the title set has none.
std::int32_t TitleMinutes(IfoHandle handle) {
  if (ifoGetNumPGCI(handle) < 1) return 0;
  PgcTime time{};
  ifoGetPGCIInfo(handle, 0, &time);
  const std::int32_t minutes = time.hours * 60 + time.minutes;
  std::free(time.block);
  return minutes;
}

// One session of the reader: started and pointed at the view, stopped on
// every way out (which also puts its default file access back).
struct ReaderSession {
  explicit ReaderSession(const DiscView& view) {
    aspi_Init();  // our reader has nothing to start: it always comes up
    ifo::SetFileAccess(ViewFileAccess(view));
  }
  ~ReaderSession() { aspi_Done(); }
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;
};

// The reader's texts are copied at once; a null text reads as empty.
std::string Copy(const char* text) { return text == nullptr ? std::string() : std::string(text); }

report::StreamDescriptions ReadDescriptions(IfoHandle handle) {
  report::StreamDescriptions descriptions;
  descriptions.video = Copy(ifoGetVideoDesc(handle));
  const int audio_count = ifoGetNumAudio(handle);
  for (int i = 0; i < audio_count; ++i) descriptions.audio.push_back(Copy(ifoGetAudioDesc(handle, i)));
  const int subpicture_count = ifoGetNumSubPic(handle);
  for (int i = 0; i < subpicture_count; ++i) descriptions.subpicture.push_back(Copy(ifoGetSubPicDesc(handle, i)));
  return descriptions;
}

}  // namespace

report::ReportLines ScanTitleSets(const DiscView& view, const report::RunValues& run) {
  const ReaderSession session(view);
  const std::int32_t open_flags = OpenFlagsFromSetting(settings::LookupInteger(run.settings, "IFO_OPEN_MOD", 0));
  std::int32_t longest_minutes = -1;
  IfoHandle longest = 0;
  for (const std::string& name : TitleSetFiles(view)) {
    const IfoHandle handle = ifoOpen((view.title_set_folder + name).c_str(), open_flags);
    if (handle == 0) continue;
    const std::int32_t minutes = TitleMinutes(handle);
    // Of equally long title sets the one visited first keeps the report.
    if (minutes <= longest_minutes) continue;
    longest_minutes = minutes;
    longest = handle;
  }
  // The report is made once, from the longest title set, after all of them
  // have been timed, and before the session's end frees the handles.
  if (longest == 0) return {};
  return report::BuildReport({longest_minutes, ReadDescriptions(longest)}, DiskTag(view), run);
}

}  // namespace disc
