// The bytes of the result text.
#include "app/result.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportText, EveryLineEndsInCrLf) {
  EXPECT_EQ(ReportText({}), "");
  EXPECT_EQ(ReportText({"Length=0"}), "Length=0\r\n");
  EXPECT_EQ(ReportText({"Length=120", "", "DISK_NAME=[\xC1RV\xCDZ]"}), "Length=120\r\n\r\nDISK_NAME=[\xC1RV\xCDZ]\r\n");
  const std::string long_line(100000, 'x');
  EXPECT_EQ(ReportText({long_line}), long_line + "\r\n");
}

}  // namespace
