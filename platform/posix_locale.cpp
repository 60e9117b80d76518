// Placeholder until the date and time work lands: every value unset.
#include "platform/posix_locale.h"

namespace platform {

LocaleValues LocaleValuesFromPosix(const PosixLocaleTexts&) { return {}; }

}  // namespace platform
