// Field picking: the whole table of cases, blanks never merged.
#include "report/field.h"

#include <gtest/gtest.h>

namespace report {

namespace {

struct PickCase {
  const char* text;
  const char* delimiters;
  std::int32_t n;
  const char* expected;
};

TEST(PickField, Table) {
  const PickCase cases[] = {
      {"p q r", " ", 1, "p"},
      {"p q r", " ", 2, "q"},
      {"p q r", " ", 3, "r"},
      {"p q r", " ", 4, ""},
      {"p q r", " ", 0, ""},
      {"p q r", " ", -1, ""},
      {"p q r", " ", INT32_MIN, ""},
      {"a  b", " ", 2, ""},  // two blanks enclose an empty field
      {"a  b", " ", 3, "b"},
      {" a", " ", 1, ""},
      {" a", " ", 2, "a"},
      {"a ", " ", 1, "a"},
      {"a ", " ", 2, ""},  // the empty last field exists ...
      {"a ", " ", 3, ""},  // ... and nothing beyond it
      {"", " ", 1, ""},
      {"abc", " ", 1, "abc"},
      {"abc", " ", 2, ""},
      {"x,y;z", ",;", 3, "z"},
      {"x,y;z", ";;,", 2, "y"},  // order and repetition of the set do not matter
      {"x,y", "", 2, "y"},       // an empty set means ","
      {"x,y", " ", 1, "x,y"},
      {"aXbxc", "x", 2, "c"},  // case counts: X is no delimiter
      {"PAL 720x576 16:9 MPEG-2 25fps", " ", 4, "MPEG-2"},
  };
  for (const PickCase& c : cases) {
    EXPECT_EQ(PickField(c.text, c.delimiters, c.n), c.expected)
        << "text \"" << c.text << "\" delimiters \"" << c.delimiters << "\" n " << c.n;
  }
}

}  // namespace

}  // namespace report
