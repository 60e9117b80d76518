// Fuzz target: arbitrary content as the settings file, then every lookup the
// tool makes and the number rule on the content itself.
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "settings/settings.h"
#include "settings/translate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  // As the tool reads the file: UTF-8 or UTF-16 by the byte-order mark, UTF-8
  // when valid, else bytes.
  const settings::SettingsList settings =
      settings::SplitSettingsLines(settings::SettingsText(content, platform::AnsiFromUtf8));

  // A name from the input itself: the first line's name part, so lookups
  // that match are reached as often as ones that do not.
  const std::string first = settings.empty() ? std::string() : settings.front();
  const std::string own_name = first.substr(0, first.find('='));

  const std::string language_code = "hu";
  for (const std::string& name :
       {std::string("COMMENTS"), std::string("IFO_OPEN_MOD"), std::string("LANG_CHANGE"), std::string("AUDIO_CHANGE"),
        std::string("LANG_SUB_CHANGE"), language_code, std::string(), own_name}) {
    settings::LookupValue(settings, name);
    settings::LookupInteger(settings, name, -7);
  }
  // Every kind on a code the input names and on one it may name further down;
  // a code's lookup is the same for every kind, only the switch differs, so
  // more codes would repeat the same scans.
  for (const std::string& code : {own_name, language_code}) {
    for (const int kind : {0, int{settings::kAudioFormatCode}, int{settings::kAudioLanguageCode},
                           int{settings::kSubtitleLanguageCode}, 99}) {
      settings::TranslateCode(settings, code, kind);
    }
  }
  settings::SwitchIsOn(settings::LookupValue(settings, own_name));

  std::int32_t value = 0;
  settings::ParseSettingsNumber(content, value);
  for (const std::string& line : settings) settings::ParseSettingsNumber(line, value);
  return 0;
}
