// The result lines after the length line, built from the stream descriptions
// of the title set that has just become the longest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ifo/ifo.h"
#include "settings/settings.h"

using ReportLines = std::vector<std::string>;

// Appends VideoFormat, Resolution, Languages, Subtitles, Comments, DATE,
// TIME, VER and (for a folder on a drive letter) DISK_NAME to `lines`.
void FillReportLines(IfoHandle handle, const std::string& title_set_folder, const SettingsList& settings,
                     ReportLines& lines);

// Fixes the short date and long time formats from the user's locale; called
// once at start-up, before any report is built.
void InitDateTimeFormats();

// --- the parts of a filling that take plain values ---------------------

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
std::string AudioList(const std::vector<std::string>& descriptions, const SettingsList& settings);

// The Subtitles value, placed like the audio list; an entry equal to one
// already taken is left out, and so is an empty one once the list has any.
std::string SubtitleList(const std::vector<std::string>& descriptions, const SettingsList& settings);

// The COMMENTS template with every "%DATE%", then "%TIME%", then "%VER%"
// replaced (exact case, left to right, inserted text not searched again).
std::string FillCommentTemplate(const std::string& comment_template, const std::string& date_text,
                                const std::string& time_text);

// Whether a title-set folder gets a DISK_NAME line: its second character is ":".
bool FolderOnDriveLetter(const std::string& title_set_folder);

// Lines 2 to 10 from values: the date and time texts of one clock reading and
// the volume tag, if any.
void AppendReportLines(const StreamDescriptions& descriptions, const SettingsList& settings,
                       const std::string& date_text, const std::string& time_text,
                       const std::optional<std::string>& disk_tag, ReportLines& lines);
