// The report lines from plain values: the length, stream descriptions,
// settings, the date and time texts. Nothing here talks to the IFO reader or
// the system.
#include <algorithm>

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

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  std::size_t pos = 0;
  while ((pos = text.find(placeholder, pos)) != std::string::npos) {
    text.replace(pos, placeholder.size(), value);
    pos += value.size();  // the inserted text is not searched again
  }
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
  std::string text = comment_template;
  ReplaceAll(text, "%DATE%", date_text);
  ReplaceAll(text, "%TIME%", time_text);
  ReplaceAll(text, "%VER%", kVersionText);
  return text;
}

void AppendReportLines(std::int32_t minutes, const StreamDescriptions& descriptions,
                       const settings::SettingsList& settings, const std::string& date_text,
                       const std::string& time_text, const std::optional<std::string>& disk_tag, ReportLines& lines) {
  const std::string& video = descriptions.video;
  lines.reserve(lines.size() + 10);
  // Each line is made in its own string, the name first.
  const auto line = [&lines](const char* name) -> std::string& { return lines.emplace_back(name); };
  line("Length=") += std::to_string(minutes);
  std::string& video_format = line("VideoFormat=");
  video_format += Field(video, 1);
  video_format += ' ';
  video_format += Field(video, 3);
  video_format += ' ';
  video_format += Field(video, 4);
  line("Resolution=") += Field(video, 2);
  line("Languages=") += AudioList(descriptions.audio, settings);
  line("Subtitles=") += SubtitleList(descriptions.subpicture, settings);
  line("Comments=") += FillCommentTemplate(settings::LookupValue(settings, "COMMENTS"), date_text, time_text);
  line("DATE=") += date_text;
  line("TIME=") += time_text;
  line("VER=") += kVersionText;
  if (disk_tag) lines.push_back("DISK_NAME=" + *disk_tag);
}

}  // namespace report
