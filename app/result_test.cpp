// The bytes of the result text, and how a file gets its new content.
#include "app/result.h"

#include <gtest/gtest.h>

#include "test/temp_folder.h"

namespace app {

namespace {

using Names = std::vector<std::string>;

TEST(ReportText, EveryLineEndsInCrLf) {
  EXPECT_EQ(ReportText({}), "");
  EXPECT_EQ(ReportText({"Length=0"}), "Length=0\r\n");
  EXPECT_EQ(ReportText({"Length=120", "", "DISK_NAME=[\xC1RV\xCDZ]"}), "Length=120\r\n\r\nDISK_NAME=[\xC1RV\xCDZ]\r\n");
  const std::string long_line(100000, 'x');
  EXPECT_EQ(ReportText({long_line}), long_line + "\r\n");
}

TEST(ReplaceFileContent, NewContentWholeAndNothingBeside) {
  struct Case {
    const char* what;
    bool earlier_file;
    std::string bytes;
  };
  const Case cases[] = {
      {"no earlier file", false, "Length=1\r\n"},
      {"a longer earlier file leaves none of its bytes", true, "Length=1\r\n"},
      {"empty content gives a file of 0 bytes", true, ""},
      {"a big content", true, std::string(3 << 20, 'x')},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    if (c.earlier_file) temp.Write("Lemezolv.out", std::string(5000, 'o'));
    ReplaceFileContent(temp.Folder() + "Lemezolv.out", c.bytes);
    EXPECT_EQ(temp.Read("Lemezolv.out"), c.bytes) << c.what;
    EXPECT_EQ(temp.Entries(), Names{"Lemezolv.out"}) << c.what;
  }
}

TEST(ReplaceFileContent, FolderInTheWay) {
  TempFolder temp;
  std::filesystem::create_directory(temp.Path("Lemezolv.out"));
  const std::string name = temp.Folder() + "Lemezolv.out";
  try {
    ReplaceFileContent(name, "Length=1\r\n");
    FAIL() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.kind, platform::ErrorKind::FileCreate);
    EXPECT_EQ(error.message.rfind("Cannot create file \"" + name + "\". ", 0), 0u) << error.message;
    EXPECT_NE(error.message.back(), '.');
  }
  // The temporary file is gone again.
  EXPECT_EQ(temp.Entries(), Names{"Lemezolv.out"});
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path("Lemezolv.out")));
}

TEST(ReplaceFileContent, FolderThatDoesNotExist) {
  TempFolder temp;
  const std::string name = temp.Folder() + "missing" + platform::kPathSeparator + "Lemezolv.out";
  try {
    ReplaceFileContent(name, "");
    FAIL() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.kind, platform::ErrorKind::FileCreate);
    EXPECT_EQ(error.message.rfind("Cannot create file \"" + name + "\". ", 0), 0u) << error.message;
  }
  EXPECT_EQ(temp.Entries(), Names{});
}

}  // namespace

}  // namespace app
