// The open flags that IFO_OPEN_MOD selects.
#include "disc/scan.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenFlags, FromSettingsFile) {
  struct Case {
    SettingsList settings;
    std::int32_t flags;
  };
  const Case cases[] = {
      {{}, 4},
      {{"COMMENTS=x"}, 4},
      {{"IFO_OPEN_MOD="}, 4},
      {{"IFO_OPEN_MOD=one"}, 4},
      {{"IFO_OPEN_MOD=1 "}, 4},  // no number, reads as 0
      {{"IFO_OPEN_MOD=0"}, 4},
      {{"IFO_OPEN_MOD=$0"}, 4},
      {{"IFO_OPEN_MOD=1"}, 132},
      {{"IFO_OPEN_MOD=01"}, 132},
      {{"IFO_OPEN_MOD=+1"}, 132},
      {{"IFO_OPEN_MOD=$1"}, 132},
      {{"IFO_OPEN_MOD=0x1"}, 132},
      {{"ifo_open_mod=  1"}, 132},
      {{"IFO_OPEN_MOD=-$FFFFFFFF"}, 132},
      {{"IFO_OPEN_MOD=2"}, 0},
      {{"IFO_OPEN_MOD=4"}, 0},  // 4 is not the flags 4
      {{"IFO_OPEN_MOD=-1"}, 0},
      {{"IFO_OPEN_MOD=132"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFlagsFromSetting(LookupInteger(c.settings, "IFO_OPEN_MOD", 0)), c.flags)
        << testing::PrintToString(c.settings);
  }
}

}  // namespace
