// The text of the failure report.
#include "app/failure.h"

#include <gtest/gtest.h>

#include "test/error_names.h"

namespace app {

namespace {

// Every kind's name, against the table the end-to-end tests read too.
TEST(ErrorKindName, TheTableOfTheTests) {
  for (const test_names::ErrorNameRow& row : test_names::kExpectedErrorNames) {
    EXPECT_EQ(std::string(ErrorKindName(row.kind)), row.name);
  }
}

TEST(FailureReportText, FullStopAndPosition) {
  struct Case {
    std::string message;
    std::string expected_second_line;
  };
  const Case cases[] = {
      {"Stream write error", "Stream write error."},
      {"Cannot open file \"C:\\x\\Lemezolv.ini\". Access denied",
       "Cannot open file \"C:\\x\\Lemezolv.ini\". Access denied."},
      {"Ends already.", "Ends already."},  // no second full stop
      {"", ""},                            // an empty message gets none
  };
  // Each line ends as the system's console lines do: CR LF on Windows, LF on Linux.
  const std::string end = platform::kConsoleLineEnd;
  EXPECT_EQ(end, platform::kPathSeparator == '\\' ? "\r\n" : "\n");
  for (const Case& c : cases) {
    EXPECT_EQ(FailureReportText(platform::ErrorKind::StreamWrite, "lemezolv.exe", 0x1A2B, c.message),
              "Exception " + test_names::ExpectedErrorName(platform::ErrorKind::StreamWrite) +
                  " in module lemezolv.exe at 00001A2B." + end + c.expected_second_line + end);
  }
}

}  // namespace

}  // namespace app
