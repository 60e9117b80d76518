// The result lines from plain values: the length, the stream descriptions,
// the settings, the date and time texts and the disc's tag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace report {

using ReportLines = std::vector<std::string>;

// Copies of one title set's stream descriptions, stream 0 first.
struct StreamDescriptions {
  std::string video;
  std::vector<std::string> audio;
  std::vector<std::string> subpicture;
};

// The Languages value: one entry per audio stream (translated language and
// translated format code), each followed by a blank; streams whose language
// stays untranslated go to the front, translated ones to the end; a
// non-empty entry equal to one already taken is left out.
std::string AudioList(const std::vector<std::string>& descriptions, const settings::SettingsList& settings);

// The Subtitles value, placed like the audio list; an entry equal to one
// already taken is left out, and so is an empty one once the list has any.
std::string SubtitleList(const std::vector<std::string>& descriptions, const settings::SettingsList& settings);

// The COMMENTS template with every "%DATE%", then "%TIME%", then "%VER%"
// replaced (exact case, left to right, inserted text not searched again).
std::string FillCommentTemplate(const std::string& comment_template, const std::string& date_text,
                                const std::string& time_text);

// Every line from values: the main title set's minutes and streams, the date
// and time texts of one clock reading and the volume tag, if any.
void AppendReportLines(std::int32_t minutes, const StreamDescriptions& descriptions,
                       const settings::SettingsList& settings, const std::string& date_text,
                       const std::string& time_text, const std::optional<std::string>& disk_tag, ReportLines& lines);

}  // namespace report
