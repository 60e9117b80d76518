// The platform layer against a real temporary folder: both builds keep the
// same contract.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("lemezolv-platform-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // The folder as the tool names folders: ending in the separator.
  std::string Folder() const { return path_.string() + platform::kPathSeparator; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path Path(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

TEST(FilePresent, FilesFoldersAndTimeStamps) {
  TempFolder temp;
  temp.Write("VTS_01_0.IFO", "x");
  temp.Write("OLD.IFO", "x");
  fs::create_directory(temp.Path("FOLDER.IFO"));
  // A copy with a time stamp before 1980 is still a file.
  fs::last_write_time(temp.Path("OLD.IFO"), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 50));
  EXPECT_TRUE(platform::FilePresent(temp.Folder() + "VTS_01_0.IFO"));
  EXPECT_TRUE(platform::FilePresent(temp.Folder() + "OLD.IFO"));
  EXPECT_FALSE(platform::FilePresent(temp.Folder() + "FOLDER.IFO"));
  EXPECT_FALSE(platform::FilePresent(temp.Folder() + "MISSING.IFO"));
  EXPECT_FALSE(platform::FilePresent(temp.Folder() + "NO_SUCH_FOLDER" + platform::kPathSeparator + "VTS_01_0.IFO"));
  EXPECT_FALSE(platform::FilePresent(""));
}

TEST(ResolveName, FindsNamesWhateverTheirCase) {
  TempFolder temp;
  temp.Write("vts_01_0.ifo", "x");
  const std::string resolved = platform::ResolveName(temp.Folder(), "VTS_01_0.IFO");
  EXPECT_TRUE(platform::FilePresent(temp.Folder() + resolved)) << resolved;
  EXPECT_EQ(platform::ResolveName(temp.Folder(), "MISSING.IFO"), "MISSING.IFO");
}

TEST(ListFolder, EntriesWithTheirKind) {
  TempFolder temp;
  for (const char* name : {"VTS_01_0.IFO", "vts_02_0.ifo", "VIDEO_TS.BUP"}) temp.Write(name, "x");
  fs::create_directory(temp.Path("VTS_03_0.IFO"));
  platform::Result<std::vector<platform::FolderEntry>> listed = platform::ListFolder(temp.Folder());
  ASSERT_TRUE(listed);
  std::vector<std::string> seen;
  for (const platform::FolderEntry& entry : *listed.value) {
    seen.push_back(entry.name + (entry.kind == platform::EntryKind::Folder ? "/" : ""));
    EXPECT_EQ(entry.attributes, 0u) << entry.name;
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_03_0.IFO/", "vts_02_0.ifo"}));
  const auto missing = platform::ListFolder(temp.Folder() + "missing" + platform::kPathSeparator);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.code, 0);
  EXPECT_FALSE(missing.error.text.empty());
}

TEST(KindOfEntry, FileFolderMissing) {
  TempFolder temp;
  temp.Write("file", "x");
  fs::create_directory(temp.Path("folder"));
  EXPECT_EQ(*platform::KindOfEntry(temp.Folder() + "file"), platform::EntryKind::File);
  EXPECT_EQ(*platform::KindOfEntry(temp.Folder() + "folder"), platform::EntryKind::Folder);
  EXPECT_FALSE(platform::KindOfEntry(temp.Folder() + "missing"));
}

TEST(ReadAt, OneOpenManyReads) {
  TempFolder temp;
  temp.Write("data", "0123456789");
  fs::create_directory(temp.Path("folder"));
  const platform::Result<platform::FileHandle> file = platform::OpenForReading(temp.Folder() + "data");
  ASSERT_TRUE(file);
  EXPECT_EQ(*platform::FileSize(*file), 10u);
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(*platform::ReadAt(*file, 2, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, buffer + 3), "234");
  EXPECT_EQ(*platform::ReadAt(*file, 8, buffer, 8), 2u);  // short only at the end
  EXPECT_EQ(*platform::ReadAt(*file, 50, buffer, 4), 0u);
  EXPECT_EQ(*platform::ReadToEnd(*file), "0123456789");
  platform::CloseFile(*file);
  // Neither a missing file nor a folder opens; each says why.
  for (const char* name : {"missing", "folder"}) {
    const platform::Result<platform::FileHandle> failed = platform::OpenForReading(temp.Folder() + name);
    EXPECT_FALSE(failed) << name;
    EXPECT_NE(failed.error.code, 0) << name;
    EXPECT_FALSE(failed.error.text.empty()) << name;
  }
}

TEST(CreateForWriting, ReplacesWholeFile) {
  TempFolder temp;
  const std::string name = temp.Folder() + "Lemezolv.out";
  temp.Write("Lemezolv.out", std::string(1000, 'o'));
  const platform::Result<platform::FileHandle> file = platform::CreateForWriting(name);
  ASSERT_TRUE(file);
  EXPECT_EQ(*platform::WriteToFile(*file, "Length=1\r\n", 10), 10u);
  EXPECT_TRUE(platform::CloseWrittenFile(*file));
  EXPECT_EQ(temp.Read("Lemezolv.out"), "Length=1\r\n");
  const platform::Result<platform::FileHandle> again = platform::CreateForWriting(name);
  ASSERT_TRUE(again);
  EXPECT_TRUE(platform::CloseWrittenFile(*again));
  EXPECT_TRUE(fs::exists(temp.Path("Lemezolv.out")));
  EXPECT_EQ(temp.Read("Lemezolv.out"), "");
}

TEST(CreateForWriting, FolderInTheWay) {
  TempFolder temp;
  fs::create_directory(temp.Path("Lemezolv.out"));
  const platform::Result<platform::FileHandle> file = platform::CreateForWriting(temp.Folder() + "Lemezolv.out");
  EXPECT_FALSE(file);
  EXPECT_NE(file.error.code, 0);
  EXPECT_FALSE(file.error.text.empty());
}

TEST(RenameOver, ReplacesInOneStepAndRemoves) {
  TempFolder temp;
  temp.Write("new", "new content");
  temp.Write("old", "old content, longer");
  EXPECT_TRUE(platform::RenameOver(temp.Folder() + "new", temp.Folder() + "old"));
  EXPECT_EQ(temp.Read("old"), "new content");
  EXPECT_FALSE(fs::exists(temp.Path("new")));
  EXPECT_FALSE(platform::RenameOver(temp.Folder() + "new", temp.Folder() + "old"));
  EXPECT_TRUE(platform::RemoveFile(temp.Folder() + "old"));
  EXPECT_FALSE(fs::exists(temp.Path("old")));
  EXPECT_FALSE(platform::RemoveFile(temp.Folder() + "old"));
}

TEST(FullPath, RelativeNamesLieInTheCurrentFolder) {
  const platform::Result<std::string> full = platform::FullPath("Lemezolv.out");
  ASSERT_TRUE(full);
  EXPECT_EQ(fs::path(*full), fs::current_path() / "Lemezolv.out");
}

TEST(NamesEqualIgnoreCase, AsciiNames) {
  EXPECT_TRUE(platform::NamesEqualIgnoreCase("COMMENTS", "comments"));
  EXPECT_TRUE(platform::NamesEqualIgnoreCase("Lang_Sub_Change", "LANG_SUB_CHANGE"));
  EXPECT_TRUE(platform::NamesEqualIgnoreCase("", ""));
  EXPECT_FALSE(platform::NamesEqualIgnoreCase("COMMENTS ", "COMMENTS"));
  EXPECT_FALSE(platform::NamesEqualIgnoreCase(" COMMENTS", "COMMENTS"));
  EXPECT_FALSE(platform::NamesEqualIgnoreCase("AC36ch", "AC32ch"));
}

TEST(TrimmedSystemMessage, TrailingBlanksControlsAndFullStops) {
  EXPECT_EQ(TrimmedSystemMessage("Access denied. \r\n"), "Access denied");
  EXPECT_EQ(TrimmedSystemMessage("Is a directory"), "Is a directory");
  EXPECT_EQ(TrimmedSystemMessage("...  "), "");
  EXPECT_EQ(TrimmedSystemMessage("a.b."), "a.b");
}

TEST(CaseConversion, AsciiLetters) {
  EXPECT_EQ(platform::LowerAnsi("FILM 2"), "film 2");
  EXPECT_EQ(platform::UpperAnsi("film 2"), "FILM 2");
}

}  // namespace
