// Code translation: which switch values turn a kind on, and what a code
// becomes for every shape of translation line.
#include "settings/translate.h"

#include <gtest/gtest.h>

namespace settings {

namespace {

TEST(SwitchIsOn, ExactlyTheRunsOfYYiItT) {
  const char* const on[] = {"y",   "Y",   "i",   "I",   "t",    "T",    "yY",   "Yi",    "iI",    "It",    "tT",
                            "yYi", "YiI", "iIt", "ItT", "yYiI", "YiIt", "iItT", "yYiIt", "YiItT", "yYiItT"};
  for (const char* value : on) EXPECT_TRUE(SwitchIsOn(value)) << "\"" << value << "\"";

  const char* const off[] = {"",   "Yes", "yes", "igen", "true", "1", "YY",  "iT",      "Y ",
                             " Y", "yi",  "Ty",  "yt",   "TyY",  "n", "\tY", "yYiItTy", "yYiItT "};
  for (const char* value : off) EXPECT_FALSE(SwitchIsOn(value)) << "\"" << value << "\"";
}

struct TranslateCase {
  const char* what;
  SettingsList settings;
  const char* code;
  int kind;
  const char* expected;
};

TEST(TranslateCode, Table) {
  const TranslateCase cases[] = {
      {"switch on", {"LANG_CHANGE=Y", "en=English"}, "en", kAudioLanguageCode, "English"},
      {"switch missing", {"en=English"}, "en", kAudioLanguageCode, "en"},
      {"switch empty", {"LANG_CHANGE=", "en=English"}, "en", kAudioLanguageCode, "en"},
      {"switch Yes", {"LANG_CHANGE=Yes", "en=English"}, "en", kAudioLanguageCode, "en"},
      {"switch Y and a blank", {"LANG_CHANGE=Y ", "en=English"}, "en", kAudioLanguageCode, "en"},
      {"switch key in lower case", {"lang_change=yYiItT", "en=English"}, "en", kAudioLanguageCode, "English"},
      {"switch on, no line for the code", {"LANG_CHANGE=Y", "de=Deutsch"}, "en", kAudioLanguageCode, "en"},
      {"blanks and tabs around the name", {"LANG_CHANGE=Y", "en= \tEnglish \t"}, "en", kAudioLanguageCode, "English"},
      {"control bytes trimmed, 33 kept",
       {"LANG_CHANGE=Y", "en=\x01!English!\x1f"},
       "en",
       kAudioLanguageCode,
       "!English!"},
      {"byte 160 is no blank",
       {"LANG_CHANGE=Y",
        "en=\xa0"
        "English"},
       "en",
       kAudioLanguageCode,
       "\xa0"
       "English"},
      {"blanks in the middle stay", {"AUDIO_CHANGE=Y", "AC36ch=Dolby  5.1"}, "AC36ch", kAudioFormatCode, "Dolby  5.1"},
      {"value only blanks: empty text", {"LANG_CHANGE=Y", "en=   "}, "en", kAudioLanguageCode, ""},
      {"nothing after =: the code", {"LANG_CHANGE=Y", "en="}, "en", kAudioLanguageCode, "en"},
      {"= inside the name", {"LANG_CHANGE=Y", "en=English=Angol"}, "en", kAudioLanguageCode, "English=Angol"},
      {"code line in upper case", {"LANG_CHANGE=Y", "EN=English"}, "en", kAudioLanguageCode, "English"},
      {"code in mixed case", {"LANG_CHANGE=Y", "en=English"}, "En", kAudioLanguageCode, "English"},
      {"first line wins", {"LANG_CHANGE=Y", "EN=Angol", "en=English"}, "en", kAudioLanguageCode, "Angol"},
      {"first switch line wins", {"LANG_CHANGE=n", "LANG_CHANGE=Y", "en=English"}, "en", kAudioLanguageCode, "en"},
      {"a blank before = hides the line", {"LANG_CHANGE=Y", "en =English"}, "en", kAudioLanguageCode, "en"},
      {"untranslated code comes back untrimmed", {"LANG_CHANGE=Y"}, " en ", kAudioLanguageCode, " en "},
      {"translation equal to the code", {"LANG_CHANGE=Y", "en= en "}, "en", kAudioLanguageCode, "en"},
      // The kinds share one line but each has its own switch.
      {"language on for audio",
       {"LANG_CHANGE=Y", "LANG_SUB_CHANGE=N", "en=English"},
       "en",
       kAudioLanguageCode,
       "English"},
      {"... off for subtitles",
       {"LANG_CHANGE=Y", "LANG_SUB_CHANGE=N", "en=English"},
       "en",
       kSubtitleLanguageCode,
       "en"},
      {"subtitles on", {"LANG_SUB_CHANGE=t", "en=English"}, "en", kSubtitleLanguageCode, "English"},
      {"audio formats off", {"LANG_CHANGE=Y", "AC36ch=5.1"}, "AC36ch", kAudioFormatCode, "AC36ch"},
      {"audio formats on", {"AUDIO_CHANGE=I", "AC36ch=5.1"}, "AC36ch", kAudioFormatCode, "5.1"},
      // An empty code finds the first line that begins with "=".
      {"empty code, switch on", {"LANG_CHANGE=Y", "=none"}, "", kAudioLanguageCode, "none"},
      {"empty code, first = line empty", {"LANG_CHANGE=Y", "=", "=none"}, "", kAudioLanguageCode, ""},
      {"empty code, switch off", {"=none"}, "", kAudioLanguageCode, ""},
      // A kind without a switch counts as switched on.
      {"kind 0", {"en=English"}, "en", 0, "English"},
      {"kind 4", {"en=English"}, "en", 4, "English"},
  };
  for (const TranslateCase& c : cases) {
    EXPECT_EQ(TranslateCode(c.settings, c.code, c.kind), c.expected) << c.what;
  }
}

}  // namespace

}  // namespace settings
