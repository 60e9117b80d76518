// Processor faults anywhere in the process, and the code module an address
// lies in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/result.h"

namespace platform {

// --- faults -------------------------------------------------------------
enum class AccessKind { Unknown, Read, Write, Execute };

// A processor fault as the system reports it. Its kind is one of the error
// kinds for faults (error.h): AccessViolation, DivideByZero, MathError (any
// other floating-point or arithmetic fault), StackOverflow, Privilege (an
// illegal or privileged instruction), ExternalException (any other).
struct Fault {
  ErrorKind kind = ErrorKind::ExternalException;
  const void* code = nullptr;  // code position where it arose
  std::uintptr_t target = 0;   // address accessed (AccessViolation)
  AccessKind access = AccessKind::Unknown;
  unsigned long system_code = 0;  // the system's own number for the fault
};

// Calls `report` when the processor raises a fault in any code of the
// process; the process ends with exit code 1 after `report` returns.
void InstallFaultHandler(void (*report)(const Fault&));

// The program file or library that holds `address`: its full path, and the
// address's offset into it.
struct CodeModule {
  std::string path;
  std::uintptr_t offset = 0;
};
Result<CodeModule> ModuleOfAddress(const void* address);

}  // namespace platform
