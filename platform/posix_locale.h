// The C library's LC_TIME texts of a named locale (POSIX builds only).
#pragma once

#include <optional>

#include "platform/platform.h"

namespace platform {

// The LC_TIME texts of the named locale ("" for the one the environment
// names); nothing when the C library has no such locale.
std::optional<PosixLocaleTexts> PosixLocaleTextsOf(const char* name);

}  // namespace platform
