// The report lines from plain values: the audio and subtitle lists with
// their placement and whole-entry duplicates, switches per kind, the comment
// template passes, and whole line sets for small fixtures.
#include "report/lines.h"

#include <gtest/gtest.h>

#include "report/report.h"
#include "version.h"

namespace report {

namespace {

using Descriptions = std::vector<std::string>;

// Settings files of the cases, one text per line.
const settings::SettingsList kNoSettings = {};
const settings::SettingsList kEnglish = {"LANG_CHANGE=Y", "en=English"};
const settings::SettingsList kEnglishMagyar = {"LANG_CHANGE=Y", "en=English", "hu=Magyar"};

struct ListCase {
  const char* what;
  settings::SettingsList settings;
  Descriptions descriptions;
  const char* expected;
};

TEST(AudioList, Table) {
  const Descriptions worked = {"en F 6", "hu F 2", "en F 6"};
  const ListCase cases[] = {
      // The three streams of the worked example.
      {"no translation", kNoSettings, worked, "huF2 enF6 "},
      {"en translated", kEnglish, worked, "huF2 EnglishF6 "},
      {"en and hu translated", kEnglishMagyar, worked, "EnglishF6 MagyarF2 "},
      {"no streams", kNoSettings, {}, ""},
      {"untranslated come out reversed",
       kNoSettings,
       {"en AC3 6ch 48kHz", "de AC3 2ch 48kHz", "fr MP2 2ch 48kHz"},
       "frMP22ch deAC32ch enAC36ch "},
      {"same language, other format", kNoSettings, {"en AC3 6ch", "en DTS 6ch"}, "enDTS6ch enAC36ch "},
      {"a repeat stays where it came first",
       kNoSettings,
       {"en AC3 6ch", "de AC3 2ch", "en AC3 6ch"},
       "deAC32ch enAC36ch "},
      // Whole entries: nAC36ch lies inside enAC36ch but is a stream of its own.
      {"entry inside a longer one", kNoSettings, {"en AC3 6ch", "n AC3 6ch"}, "nAC36ch enAC36ch "},
      // Empty entries are never duplicates: each adds a blank in front.
      {"empty descriptions", kNoSettings, {"", ""}, "  "},
      {"empty after a stream", kNoSettings, {"en AC3 6ch", ""}, " enAC36ch "},
      {"one field", kNoSettings, {"en"}, "en "},
      {"format translated, placement by language",
       {"AUDIO_CHANGE=y", "AC36ch=Dolby 5.1"},
       {"en AC3 6ch", "hu AC3 2ch"},
       "huAC32ch enDolby 5.1 "},
      {"both kinds translated",
       {"LANG_CHANGE=T", "AUDIO_CHANGE=t", "hu=Magyar", "AC32ch= Stereo\t"},
       {"hu AC3 2ch", "en AC3 2ch"},
       "enStereo MagyarStereo "},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(AudioList(c.descriptions, c.settings), c.expected) << c.what;
  }
}

TEST(SubtitleList, Table) {
  const Descriptions worked = {"en", "hu", "en", "de"};
  const settings::SettingsList magyar = {"LANG_SUB_CHANGE=Y", "hu=Magyar"};
  const ListCase cases[] = {
      {"no translation", kNoSettings, worked, "de hu en "},
      {"hu translated", magyar, worked, "de en Magyar "},
      {"no streams", kNoSettings, {}, ""},
      // A substring test would lose ar: "ar " ends "Magyar ".
      {"ar after Magyar", magyar, {"hu", "ar"}, "ar Magyar "},
      {"ar before Magyar", magyar, {"ar", "hu"}, "ar Magyar "},
      {"only field 1 counts", kNoSettings, {"en Normal", "en Large"}, "en "},
      {"translated repeats", magyar, {"hu", "hu"}, "Magyar "},
      // An empty entry stands only in an empty list.
      {"empty first", kNoSettings, {"", "en"}, "en  "},
      {"empty later", kNoSettings, {"en", ""}, "en "},
      {"two empty", kNoSettings, {"", ""}, " "},
      {"translated to nothing", {"LANG_SUB_CHANGE=Y", "xx=   "}, {"xx", "en"}, "en  "},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(SubtitleList(c.descriptions, c.settings), c.expected) << c.what;
  }
}

TEST(ReportLists, EachKindHasItsOwnSwitch) {
  const Descriptions audio = {"en AC3 6ch"};
  const Descriptions subpicture = {"en"};
  struct SwitchCase {
    const char* what;
    settings::SettingsList settings;
    const char* languages;
    const char* subtitles;
  };
  const SwitchCase cases[] = {
      {"all off", {"en=English", "AC36ch=5.1"}, "enAC36ch ", "en "},
      {"audio language only",
       {"LANG_CHANGE=Y", "LANG_SUB_CHANGE=yes", "en=English", "AC36ch=5.1"},
       "EnglishAC36ch ",
       "en "},
      {"subtitle language only", {"LANG_SUB_CHANGE=i", "en=English", "AC36ch=5.1"}, "enAC36ch ", "English "},
      {"audio format only", {"AUDIO_CHANGE=It", "en=English", "AC36ch=5.1"}, "en5.1 ", "en "},
  };
  for (const SwitchCase& c : cases) {
    EXPECT_EQ(AudioList(audio, c.settings), c.languages) << c.what;
    EXPECT_EQ(SubtitleList(subpicture, c.settings), c.subtitles) << c.what;
  }
}

TEST(FillCommentTemplate, Passes) {
  struct TemplateCase {
    const char* comment_template;
    const char* date;
    const char* time;
    std::string expected;
  };
  const TemplateCase cases[] = {
      {"Ripped %DATE% at %TIME%, v%VER%", "3/5/24", "9:04:07 am",
       "Ripped 3/5/24 at 9:04:07 am, v" + std::string(kVersionText)},
      {"%DATE% %DATE%", "3/5/24", "t", "3/5/24 3/5/24"},
      {"%date% %Date% %ver%", "d", "t", "%date% %Date% %ver%"},  // exact case only
      {"no placeholders", "d", "t", "no placeholders"},
      {"", "d", "t", ""},
      {"%DATE%DATE%", "d", "t", "dDATE%"},  // no overlap
      {"%%VER%%", "d", "t", "%" + std::string(kVersionText) + "%"},
      {"%DATE%", "%DATE%", "t", "%DATE%"},  // the inserted text is not searched again
      {"%DATE%", "%TIME%", "t", "t"},       // ... but the next pass sees it
      {"%TIME%", "d", "%VER%", kVersionText},
      {"%TIME%", "d", "%DATE%", "%DATE%"},  // the date's pass came before
      {"%DATE%", "%VER%%TIME%", "t", std::string(kVersionText) + "t"},
      // Each pass goes over the whole text the pass before made, so %DATE%
      // is taken before a %TIME% that overlaps it; a single pass over the
      // template would give "tDATE%".
      {"%TIME%DATE%", "d", "t", "%TIMEd"},
      {"%VER%DATE%", "d", "t", "%VERd"},
      // The date text and the template around it can make a placeholder of
      // the next pass, never of its own.
      {"%DATE%IME%", "%T", "t", "t"},
      {"%DA%DATE%TE%", "x", "t", "%DAxTE%"},
      {"%DATE%TE%", "%DA", "t", "%DATE%"},
  };
  for (const TemplateCase& c : cases) {
    EXPECT_EQ(FillCommentTemplate(c.comment_template, c.date, c.time), c.expected)
        << "template \"" << c.comment_template << "\"";
  }
}

TEST(AppendReportLines, WholeReportForADrive) {
  StreamDescriptions descriptions;
  descriptions.video = "PAL 720x576 16:9 MPEG-2 25fps";
  descriptions.audio = {"hu AC3 6ch 48kHz", "en AC3 6ch 48kHz", "en AC3 2ch 48kHz"};
  descriptions.subpicture = {"hu", "en", "ar"};
  const settings::SettingsList settings = {"LANG_CHANGE=Y", "LANG_SUB_CHANGE=Y", "hu=Magyar",
                                           "COMMENTS=Felvetel: %DATE% %TIME% (%VER%)"};
  ReportLines lines;
  AppendReportLines(121, descriptions, settings, "2024. 03. 05.", "9:04:07", std::string("[FILM]"), lines);
  const ReportLines expected = {
      "Length=121",
      "VideoFormat=PAL 16:9 MPEG-2",
      "Resolution=720x576",
      "Languages=enAC32ch enAC36ch MagyarAC36ch ",
      "Subtitles=ar en Magyar ",
      "Comments=Felvetel: 2024. 03. 05. 9:04:07 (" + std::string(kVersionText) + ")",
      "DATE=2024. 03. 05.",
      "TIME=9:04:07",
      "VER=" + std::string(kVersionText),
      "DISK_NAME=[FILM]",
  };
  EXPECT_EQ(lines, expected);
}

TEST(AppendReportLines, ShortAndEmptyDescriptionsNoSettingsNoDrive) {
  struct VideoCase {
    const char* video;
    const char* video_format;
    const char* resolution;
  };
  const VideoCase cases[] = {
      {"A B", "VideoFormat=A  ", "Resolution=B"},
      {"", "VideoFormat=  ", "Resolution="},
  };
  for (const VideoCase& c : cases) {
    StreamDescriptions descriptions;
    descriptions.video = c.video;
    descriptions.audio = {""};
    descriptions.subpicture = {""};
    ReportLines lines;
    AppendReportLines(0, descriptions, kNoSettings, "d", "t", std::nullopt, lines);
    const ReportLines expected = {"Length=0",    c.video_format, c.resolution,
                                  "Languages= ", "Subtitles= ",  "Comments=",
                                  "DATE=d",      "TIME=t",       "VER=" + std::string(kVersionText)};
    EXPECT_EQ(lines, expected) << "video \"" << c.video << "\"";
  }
}

// The whole report from values: the date and time texts made once, in the
// run's formats, from the run's clock reading.
TEST(BuildReport, FromRunValues) {
  MainTitleSet title_set;
  title_set.minutes = 90;
  title_set.streams.video = "NTSC 720x480 4:3 MPEG-2 29.97fps";
  title_set.streams.audio = {"en AC3 6ch 48kHz normal", "ja AC3 2ch 48kHz normal"};
  title_set.streams.subpicture = {"hu normal", "ar normal"};
  RunValues run;
  run.settings = {"LANG_SUB_CHANGE=Y", "hu=Magyar", "COMMENTS=%DATE%|%TIME%"};
  platform::LocaleValues values;
  values.short_date = "yyyy. MM. dd.";
  values.itime = 1;
  values.itlzero = 1;
  run.formats = BuildDateTimeFormats(values);
  run.now = {2024, 3, 5, 2, 9, 4, 7};
  const ReportLines expected = {
      "Length=90",
      "VideoFormat=NTSC 4:3 MPEG-2",
      "Resolution=720x480",
      "Languages=jaAC32ch enAC36ch ",
      "Subtitles=ar Magyar ",
      "Comments=2024. 03. 05.|09:04:07",
      "DATE=2024. 03. 05.",
      "TIME=09:04:07",
      "VER=" + std::string(kVersionText),
      "DISK_NAME=[]",
  };
  EXPECT_EQ(BuildReport(title_set, std::string("[]"), run), expected);
}

}  // namespace

}  // namespace report
