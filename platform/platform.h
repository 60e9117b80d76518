// The operating-system boundary, by concern: files and folders, the
// console, text, locale and clock, volumes, faults. The system calls have one
// whole implementation per system (win32.cpp, posix.cpp), and a fake one in
// memory for the unit tests (fake.cpp), chosen by CMake at link time. Each
// call that can fail gives the system's error number and the system's own
// text (result.h); what the tool makes of a failure (its messages, its name
// rules) is decided above this layer. files.cpp builds the helpers marked so
// on those calls, the same on every system.
#pragma once

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/result.h"
#include "platform/volumes.h"
