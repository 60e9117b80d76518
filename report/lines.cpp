// The report lines from plain values: the length, stream descriptions,
// settings, the date and time texts. Nothing here talks to the IFO reader.
#include <algorithm>
#include <string_view>

#include "report/field.h"
#include "report/lines.h"
#include "settings/translate.h"
#include "version.h"

namespace report {

namespace {

std::string Field(const std::string& description, std::int32_t n) { return PickField(description, " ", n); }

bool AlreadyTaken(const std::vector<std::string>& taken, const std::string& entry) {
  return std::find(taken.begin(), taken.end(), entry) != taken.end();
}

// Untranslated entries go in front (so they end up in reverse stream order),
// translated ones behind; every entry carries its trailing blank.
void Place(std::string& list, const std::string& entry, bool translated) {
  if (translated)
    list += entry + " ";
  else
    list.insert(0, entry + " ");
}

// One pass over `text`: every `placeholder`, left to right and without
// overlap, gives way to `value`. The result is built anew, so the value put in
// is never searched again, and a long template with many placeholders costs
// its length once.
std::string ReplaceAll(std::string_view text, std::string_view placeholder, std::string_view value) {
  std::string result;
  std::size_t from = 0;
  std::size_t at = text.find(placeholder);
  while (at != std::string_view::npos) {
    result += text.substr(from, at - from);
    result += value;
    from = at + placeholder.size();
    at = text.find(placeholder, from);
  }
  result += text.substr(from);
  return result;
}

}  // namespace

// Duplicates are whole entries: a substring search would drop "ar" after
// "Magyar", or an entry that happens to lie inside a longer one.
std::string AudioList(const std::vector<std::string>& descriptions, const settings::SettingsList& settings) {
  std::string list;
  std::vector<std::string> taken;
  for (const std::string& description : descriptions) {
    const std::string language = Field(description, 1);
    const std::string format = Field(description, 2) + Field(description, 3);
    const std::string translated_language = settings::TranslateCode(settings, language, settings::kAudioLanguageCode);
    const std::string entry =
        translated_language + settings::TranslateCode(settings, format, settings::kAudioFormatCode);
    // An empty entry is never a duplicate: each one adds a blank.
    if (!entry.empty() && AlreadyTaken(taken, entry)) continue;
    taken.push_back(entry);
    Place(list, entry, translated_language != language);
  }
  return list;
}

std::string SubtitleList(const std::vector<std::string>& descriptions, const settings::SettingsList& settings) {
  std::string list;
  std::vector<std::string> taken;
  for (const std::string& description : descriptions) {
    const std::string code = Field(description, 1);
    const std::string entry = settings::TranslateCode(settings, code, settings::kSubtitleLanguageCode);
    if (AlreadyTaken(taken, entry)) continue;
    // An empty entry only ever stands alone: a list with anything in it holds a blank.
    if (entry.empty() && !list.empty()) continue;
    taken.push_back(entry);
    Place(list, entry, entry != code);
  }
  return list;
}

std::string FillCommentTemplate(const std::string& comment_template, const std::string& date_text,
                                const std::string& time_text) {
  // Each placeholder has its pass over what the pass before made, so a date
  // text that holds "%TIME%" has it filled in too.
  const std::string dated = ReplaceAll(comment_template, "%DATE%", date_text);
  const std::string timed = ReplaceAll(dated, "%TIME%", time_text);
  return ReplaceAll(timed, "%VER%", kVersionText);
}

void AppendReportLines(std::int32_t minutes, const StreamDescriptions& descriptions,
                       const settings::SettingsList& settings, const std::string& date_text,
                       const std::string& time_text, const std::optional<std::string>& disk_tag, ReportLines& lines) {
  const std::string& video = descriptions.video;
  lines.push_back("Length=" + std::to_string(minutes));
  lines.push_back("VideoFormat=" + Field(video, 1) + " " + Field(video, 3) + " " + Field(video, 4));
  lines.push_back("Resolution=" + Field(video, 2));
  lines.push_back("Languages=" + AudioList(descriptions.audio, settings));
  lines.push_back("Subtitles=" + SubtitleList(descriptions.subpicture, settings));
  lines.push_back("Comments=" + FillCommentTemplate(settings::LookupValue(settings, "COMMENTS"), date_text, time_text));
  lines.push_back("DATE=" + date_text);
  lines.push_back("TIME=" + time_text);
  lines.push_back(std::string("VER=") + kVersionText);
  if (disk_tag) lines.push_back("DISK_NAME=" + *disk_tag);
}

}  // namespace report
