// The console's text helpers.
#include "app/console.h"

#include <gtest/gtest.h>

namespace app {

namespace {

TEST(RepeatText, Counts) {
  EXPECT_EQ(RepeatText("-", 79), std::string(79, '-'));
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("-", 0), "");
  EXPECT_EQ(RepeatText("-", -5), "");
  EXPECT_EQ(RepeatText("", 10), "");
}

}  // namespace

}  // namespace app
