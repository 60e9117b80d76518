// Translation of stream codes (languages, audio formats) into the user's
// own names, through code=name lines of the settings file.
#pragma once

#include <string>

#include "settings/settings.h"

namespace settings {

// Which switch governs a translation.
enum CodeKind : int {
  kAudioFormatCode = 1,       // AUDIO_CHANGE
  kAudioLanguageCode = 2,     // LANG_CHANGE
  kSubtitleLanguageCode = 3,  // LANG_SUB_CHANGE
};

// Whether a switch value turns its translation on: a non-empty run of
// consecutive characters of "yYiItT", exact case.
bool SwitchIsOn(const std::string& value);

// The user's name for `code` when the switch of `kind` is on and the settings
// give the code a non-empty value (trimmed of bytes up to 32); else the code.
std::string TranslateCode(const SettingsList& settings, const std::string& code, int kind);

}  // namespace settings
