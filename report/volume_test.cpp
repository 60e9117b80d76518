// The case rule of the volume tag, by the drive letter's byte value. The
// real drive queries are exercised by the end-to-end tests.
#include "report/volume.h"

#include <gtest/gtest.h>

namespace report {

namespace {

struct TagCase {
  unsigned char letter;
  const char* label;
  const char* expected;
};

TEST(BracketedLabel, CaseFollowsTheLetterByteValue) {
  const TagCase cases[] = {
      {'d', "Film", "[film]"},         {'D', "Film", "[FILM]"},
      {'a', "MyDisc 2", "[mydisc 2]"},                   // 97 is the first value that lowers
      {'`', "Film", "[FILM]"},                           // 96: below the lower-case letters
      {'{', "Film", "[film]"},                           // 123: no letter, but above 97
      {200, "Film", "[film]"},                           // bytes from 128 up lower too
      {'1', "Film", "[FILM]"},         {'d', "", "[]"},  // no label, or a drive that could not be read
  };
  for (const TagCase& c : cases) {
    EXPECT_EQ(BracketedLabel(c.letter, c.label), c.expected) << "letter byte " << int{c.letter};
  }
}

}  // namespace

}  // namespace report
