// Code translation through the settings file.
#include "settings/translate.h"

namespace settings {

bool SwitchIsOn(const std::string& value) {
  return !value.empty() && std::string("yYiItT").find(value) != std::string::npos;
}

namespace {

const char* SwitchKey(int kind) {
  switch (kind) {
    case kAudioFormatCode: return "AUDIO_CHANGE";
    case kAudioLanguageCode: return "LANG_CHANGE";
    case kSubtitleLanguageCode: return "LANG_SUB_CHANGE";
    default: return nullptr;
  }
}

std::string TrimControlAndBlanks(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string TranslateCode(const SettingsList& settings, const std::string& code, int kind) {
  const char* key = SwitchKey(kind);
  // An unknown kind has no switch and counts as switched on.
  const bool on = key == nullptr || SwitchIsOn(LookupValue(settings, key));
  const std::string name = LookupValue(settings, code);
  if (on && !name.empty()) return TrimControlAndBlanks(name);
  return code;
}

}  // namespace settings
