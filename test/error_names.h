// The name the failure report gives each kind of error, as the tests expect
// it: one literal table that the unit tests include and the end-to-end tests
// read (harness.py, ERROR_NAMES), so a kind renamed in the program fails both.
#pragma once

#include <string>

#include "platform/error.h"

namespace test_names {

struct ErrorNameRow {
  platform::ErrorKind kind;
  const char* name;
};

inline constexpr ErrorNameRow kExpectedErrorNames[] = {
    {platform::ErrorKind::FileCreate, "EFCreateError"},
    {platform::ErrorKind::FileOpen, "EFOpenError"},
    {platform::ErrorKind::InOut, "EInOutError"},
    {platform::ErrorKind::StreamWrite, "EWriteError"},
    {platform::ErrorKind::OutOfMemory, "EOutOfMemory"},
    {platform::ErrorKind::AccessViolation, "EAccessViolation"},
    {platform::ErrorKind::DivideByZero, "EDivByZero"},
    {platform::ErrorKind::MathError, "EMathError"},
    {platform::ErrorKind::StackOverflow, "EStackOverflow"},
    {platform::ErrorKind::Privilege, "EPrivilege"},
    {platform::ErrorKind::ExternalException, "EExternalException"},
    {platform::ErrorKind::Other, "Exception"},
};

inline std::string ExpectedErrorName(platform::ErrorKind kind) {
  for (const ErrorNameRow& row : kExpectedErrorNames) {
    if (row.kind == kind) return row.name;
  }
  return "<no name in test/error_names.h>";
}

}  // namespace test_names
