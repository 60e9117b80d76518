// The platform layer against a real temporary folder: both builds keep the
// same contract.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "test/temp_folder.h"

namespace fs = std::filesystem;

namespace {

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
  // A filter leaves the names it refuses out.
  listed = platform::ListFolder(temp.Folder(), [](std::string_view name) { return name.front() == 'V'; });
  ASSERT_TRUE(listed);
  seen.clear();
  for (const platform::FolderEntry& entry : *listed.value) seen.push_back(entry.name);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_03_0.IFO"}));
  const auto missing = platform::ListFolder(temp.Folder() + "missing" + platform::kPathSeparator);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.code, 0);
  EXPECT_FALSE(missing.error.text.empty());
}

// POSIX has no order of its own: byte order of the whole names, also where
// they first differ after 16 bytes, in a byte from 128 up, or in length.
TEST(ListFolder, PosixListsInByteOrder) {
  if (platform::kPathSeparator != '/') GTEST_SKIP() << "the system's own order";
  TempFolder temp;
  const std::vector<std::string> names = {
      "VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_01_0.IFO.long.name.b", "VTS_01_0.IFO.long.name.c", "VTS_01_0.IFOX", "a",
      "ab",           "vts_01_0.ifo", "\xC3\xA9t\xC3\xA9"};
  for (auto name = names.rbegin(); name != names.rend(); ++name) temp.Write(*name, "x");
  const auto listed = platform::ListFolder(temp.Folder());
  ASSERT_TRUE(listed);
  std::vector<std::string> seen;
  for (const platform::FolderEntry& entry : *listed.value) seen.push_back(entry.name);
  EXPECT_EQ(seen, names);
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

// Images open as files do; on POSIX a block device too, which the ordinary
// open refuses (so that no device or FIFO takes the settings file's place).
TEST(OpenImageForReading, FilesAndBlockDevices) {
  TempFolder temp;
  temp.Write("disc.iso", "image");
  fs::create_directory(temp.Path("folder.iso"));
  const auto file = platform::OpenImageForReading(temp.Folder() + "disc.iso");
  ASSERT_TRUE(file) << file.error.text;
  EXPECT_EQ(platform::FileSize(*file).value, std::optional<std::uint64_t>(5));
  platform::CloseFile(*file);
  EXPECT_FALSE(platform::OpenImageForReading(temp.Folder() + "folder.iso"));
  EXPECT_FALSE(platform::OpenImageForReading(temp.Folder() + "missing.iso"));
  if (platform::kPathSeparator != '/') return;
  EXPECT_FALSE(platform::OpenImageForReading("/dev/null"));  // a character device
  std::error_code error;
  for (const char* device : {"/dev/loop0", "/dev/sr0"}) {
    if (!fs::is_block_file(device, error)) continue;
    EXPECT_FALSE(platform::OpenForReading(device)) << device;
    const auto opened = platform::OpenImageForReading(device);
    if (!opened) continue;  // no permission for it here
    // Its size from its end, where its status says 0.
    EXPECT_TRUE(platform::FileSize(*opened)) << device;
    platform::CloseFile(*opened);
  }
}

// The place of a file in a folder of the test, held until the test ends.
struct HeldPlace {
  explicit HeldPlace(const std::string& path) {
    std::vector<platform::LinkFacts> links;
    const platform::Result<platform::Place> found = platform::FindPlace(path, links);
    EXPECT_TRUE(found) << path << ": " << found.error.text;
    if (found) place = *found;
  }
  ~HeldPlace() { platform::LeavePlace(place); }
  HeldPlace(const HeldPlace&) = delete;
  HeldPlace& operator=(const HeldPlace&) = delete;
  platform::Place place;
};

TEST(WritingFiles, CreateWriteStoreReplace) {
  TempFolder temp;
  temp.Write("Lemezolv.out", std::string(1000, 'o'));
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  EXPECT_EQ(held.place.name, "Lemezolv.out");
  platform::Result<platform::Temporary> file = platform::CreateNamed(held.place, "new.tmp");
  ASSERT_TRUE(file) << file.error.text;
  platform::Temporary temporary = *file;
  EXPECT_EQ(temporary.name, "new.tmp");
  EXPECT_EQ(*platform::WriteToFile(temporary.file, "Length="), 7u);
  EXPECT_EQ(*platform::WriteToFile(temporary.file, "1\r\n"), 3u);  // after what was written before
  EXPECT_TRUE(platform::StoreFile(temporary.file));
  EXPECT_EQ(temp.Read("Lemezolv.out"), std::string(1000, 'o'));  // untouched until replaced
  EXPECT_TRUE(platform::MoveTemporary(held.place, temporary));
  EXPECT_EQ(temporary.file, platform::kNoFile);    // closed: it is the place's file now
  platform::DropTemporary(held.place, temporary);  // nothing left to drop
  EXPECT_EQ(temp.Read("Lemezolv.out"), "Length=1\r\n");
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{"Lemezolv.out"});
}

TEST(WritingFiles, FailuresSayWhy) {
  TempFolder temp;
  fs::create_directory(temp.Path("folder"));
  temp.Write("file", "x");
  // No place in a folder that does not exist.
  std::vector<platform::LinkFacts> links;
  const auto missing = platform::FindPlace(temp.Folder() + "missing" + platform::kPathSeparator + "x", links);
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.code, 0);
  EXPECT_FALSE(missing.error.text.empty());
  // No new file where a file or a folder has the name: the name is taken.
  HeldPlace held(temp.Folder() + "folder");
  for (const char* name : {"folder", "file"}) {
    const auto made = platform::CreateNamed(held.place, name);
    EXPECT_FALSE(made) << name;
    EXPECT_TRUE(made.error.taken) << name << ": " << made.error.text;
    EXPECT_FALSE(made.error.text.empty()) << name;
    EXPECT_FALSE(platform::CreateEmptyFile(held.place)) << name;
  }
  // A file cannot take the place of a folder; it stays where it was.
  auto made = platform::CreateNamed(held.place, "new.tmp");
  ASSERT_TRUE(made);
  platform::Temporary temporary = *made;
  const platform::Result<platform::Done> replaced = platform::MoveTemporary(held.place, temporary);
  EXPECT_FALSE(replaced);
  EXPECT_FALSE(replaced.error.text.empty());
  EXPECT_NE(temporary.file, platform::kNoFile);
  EXPECT_EQ(temp.Read("new.tmp"), "");
  platform::DropTemporary(held.place, temporary);
  EXPECT_EQ(temp.Entries(), (std::vector<std::string>{"file", "folder"}));
}

TEST(WritingFiles, EarlierFileOpenedAsItStands) {
  TempFolder temp;
  temp.Write("Lemezolv.out", "0123456789");
  fs::create_directory(temp.Path("folder"));
  // Nothing there: no handle, and no error.
  HeldPlace nothing(temp.Folder() + "missing");
  const auto missing = platform::OpenEarlier(nothing.place);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  HeldPlace folder_place(temp.Folder() + "folder");
  const auto folder = platform::OpenEarlier(folder_place.place);
  EXPECT_FALSE(folder);
  EXPECT_FALSE(folder.error.text.empty());
  // Opening changes nothing; the file's facts come with it.
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  const auto opened = platform::OpenEarlier(held.place);
  ASSERT_TRUE(opened && *opened) << opened.error.text;
  EXPECT_EQ((**opened).facts.names, 1u);
  platform::CloseFile((**opened).handle);
  EXPECT_EQ(temp.Read("Lemezolv.out"), "0123456789");
  // Emptied, it is written from its start again.
  const auto file = platform::OpenEarlier(held.place);
  ASSERT_TRUE(file && *file) << file.error.text;
  const platform::FileHandle handle = (**file).handle;
  EXPECT_EQ(*platform::WriteToFile(handle, "ab"), 2u);
  EXPECT_TRUE(platform::EmptyFile(handle));
  EXPECT_EQ(*platform::WriteToFile(handle, "new"), 3u);
  EXPECT_TRUE(platform::StoreFile(handle));
  platform::CloseFile(handle);
  EXPECT_EQ(temp.Read("Lemezolv.out"), "new");
}

// A file with a second name is one file under both.
TEST(WritingFiles, EarlierFileWithTwoNames) {
  TempFolder temp;
  temp.Write("Lemezolv.out", "x");
  std::error_code error;
  fs::create_hard_link(temp.Path("Lemezolv.out"), temp.Path("film.out"), error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  const auto opened = platform::OpenEarlier(held.place);
  ASSERT_TRUE(opened && *opened) << opened.error.text;
  EXPECT_EQ((**opened).facts.names, 2u);
  platform::CloseFile((**opened).handle);
}

// A temporary file dropped is gone; one the run no longer has under its
// name, or that has taken the place, is not removed.
TEST(WritingFiles, DroppedTemporaryFile) {
  TempFolder temp;
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  auto made = platform::CreateNamed(held.place, "a.tmp");
  ASSERT_TRUE(made);
  platform::Temporary temporary = *made;
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{"a.tmp"});
  platform::DropTemporary(held.place, temporary);
  EXPECT_EQ(temporary.file, platform::kNoFile);
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{});
  EXPECT_TRUE(platform::CreateEmptyFile(held.place));
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{"Lemezolv.out"});
  EXPECT_EQ(temp.Read("Lemezolv.out"), "");
}

// Leftovers: only a plain file with one name goes.
TEST(WritingFiles, RemoveLeftoverOnlyAPlainFile) {
  TempFolder temp;
  temp.Write("plain.tmp", "x");
  temp.Write("other", "y");
  fs::create_directory(temp.Path("folder.tmp"));
  std::error_code error;
  fs::create_hard_link(temp.Path("other"), temp.Path("second.tmp"), error);
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  EXPECT_TRUE(platform::RemoveLeftover(held.place, "plain.tmp"));
  EXPECT_FALSE(platform::RemoveLeftover(held.place, "folder.tmp"));
  EXPECT_FALSE(platform::RemoveLeftover(held.place, "missing.tmp"));
  std::vector<std::string> left = {"folder.tmp", "other"};
  if (!error) {
    EXPECT_FALSE(platform::RemoveLeftover(held.place, "second.tmp"));
    left.push_back("second.tmp");
  }
  EXPECT_EQ(temp.Entries(), left);
  const auto names = platform::ListPlace(held.place, [](std::string_view name) { return name.ends_with(".tmp"); });
  ASSERT_TRUE(names);
  std::vector<std::string> listed = *names;
  std::sort(listed.begin(), listed.end());
  left.erase(std::find(left.begin(), left.end(), "other"));
  EXPECT_EQ(listed, left);
}

TEST(Processes, PossibleNumbers) {
  EXPECT_TRUE(platform::PossibleProcessNumber(platform::ProcessNumber()));
  EXPECT_FALSE(platform::PossibleProcessNumber(0));
  EXPECT_TRUE(platform::PossibleProcessNumber(4194300));   // multiple of 4, below Linux's highest limit
  EXPECT_FALSE(platform::PossibleProcessNumber(4194305));  // neither
}

// A file that is no link: its own place (Windows asks the open file for its
// final path: any path of the same file).
TEST(FindPlace, AFileThatIsNoLink) {
  TempFolder temp;
  temp.Write("Lemezolv.out", "x");
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  EXPECT_EQ(held.place.name, "Lemezolv.out");
  const auto opened = platform::OpenEarlier(held.place);
  ASSERT_TRUE(opened && *opened);
  EXPECT_TRUE(platform::EmptyFile((**opened).handle));  // the very file
  platform::CloseFile((**opened).handle);
  EXPECT_EQ(temp.Read("Lemezolv.out"), "");
  HeldPlace missing(temp.Folder() + "missing");
  EXPECT_EQ(missing.place.name, "missing");
}

TEST(AnsiFromUtf8, AsciiAndNulStayAsTheyAre) {
  EXPECT_EQ(platform::AnsiFromUtf8(""), "");
  EXPECT_EQ(platform::AnsiFromUtf8(std::string("a=1\r\n\0b", 7)), std::string("a=1\r\n\0b", 7));
}

// Paths are UTF-8 text on every system: a folder named with characters that
// no ANSI code page holds together (ő and Japanese) is reached by every call,
// and an error message names it in UTF-8.
TEST(Paths, Utf8NamesBeyondTheAnsiCodePage) {
  TempFolder temp;
  const std::u8string name = u8"Régi idők 七人の侍";
  const fs::path folder_path = temp.Path("") / fs::path(name);
  fs::create_directory(folder_path);
  std::ofstream(folder_path / "VTS_01_0.IFO", std::ios::binary) << "0123";
  fs::create_directory(folder_path / "Lemezolv.out");
  const std::string folder = temp.Folder() + std::string(name.begin(), name.end()) + platform::kPathSeparator;
  EXPECT_TRUE(platform::FilePresent(folder + "VTS_01_0.IFO"));
  const platform::Result<std::vector<platform::FolderEntry>> listed = platform::ListFolder(folder);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed.value->size(), 2u);
  EXPECT_TRUE(listed.value->at(0).name == "VTS_01_0.IFO" || listed.value->at(1).name == "VTS_01_0.IFO");
  const platform::Result<platform::FileHandle> file = platform::OpenForReading(folder + "VTS_01_0.IFO");
  ASSERT_TRUE(file);
  std::uint8_t bytes[2] = {};
  EXPECT_EQ(*platform::ReadAt(*file, 1, bytes, 2), 2u);
  EXPECT_EQ(std::string(bytes, bytes + 2), "12");
  platform::CloseFile(*file);
  {
    HeldPlace held(folder + "copy.out");
    auto copy = platform::CreateNamed(held.place, "copy.tmp");
    ASSERT_TRUE(copy) << copy.error.text;
    platform::Temporary temporary = *copy;
    EXPECT_EQ(*platform::WriteToFile(temporary.file, "x"), 1u);
    EXPECT_TRUE(platform::MoveTemporary(held.place, temporary));
    EXPECT_TRUE(fs::exists(folder_path / "copy.out"));
    HeldPlace in_the_way(folder + "Lemezolv.out");
    const auto opened = platform::OpenEarlier(in_the_way.place);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(opened.error.text.empty());
  }
  EXPECT_EQ(*platform::FullPath(folder + "Lemezolv.out"), folder + "Lemezolv.out");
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
  EXPECT_EQ(platform::TrimmedSystemMessage("Access denied. \r\n"), "Access denied");
  EXPECT_EQ(platform::TrimmedSystemMessage("Is a directory"), "Is a directory");
  EXPECT_EQ(platform::TrimmedSystemMessage("...  "), "");
  EXPECT_EQ(platform::TrimmedSystemMessage("a.b."), "a.b");
}

TEST(SystemErrorText, TidiedOrNamedByNumber) {
  EXPECT_EQ(platform::SystemErrorText({5, "Access is denied.\r\n"}), "Access is denied");
  EXPECT_EQ(platform::SystemErrorText({1392, ""}), "System error 1392");  // the system has no text for it
  EXPECT_EQ(platform::SystemErrorText({7, " . \r\n"}), "System error 7");
}

TEST(CaseConversion, AsciiLetters) {
  EXPECT_EQ(platform::LowerAnsi("FILM 2"), "film 2");
  EXPECT_EQ(platform::UpperAnsi("film 2"), "FILM 2");
}

// The last name of a path: after "/" everywhere, after "\\" too where the
// system's separator is that.
TEST(LastNameAt, AfterTheLastSeparator) {
  const bool backslash = platform::kPathSeparator == '\\';
  const struct {
    const char* path;
    std::size_t at;
  } cases[] = {
      {"", 0},
      {"VTS_01_0.IFO", 0},
      {"/", 1},
      {"disc/VIDEO_TS/VTS_01_0.IFO", 14},
      {"disc/VIDEO_TS/", 14},
      {"d:\\VIDEO_TS\\VTS_01_0.IFO", backslash ? 12u : 0u},
      {"a\\b/c", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::LastNameAt(c.path), c.at) << c.path;
}

// Reads of a run of a source: shorter at its end, empty past it; a run that
// does not lie inside its source is refused; an exact read wants every byte.
// Watched, the source counts the bytes its reads gave.
TEST(ByteSourceTest, ReadsOfARunAtItsEdges) {
  std::vector<std::uint8_t> image(40);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
  const platform::ReadWatch watch{platform::MemoryBytes(image)};
  const platform::ByteSource source = platform::WatchedBytes(watch);
  struct Case {
    const char* name;
    std::uint64_t start, size;  // the run, in the source
    std::uint64_t offset;       // in the run
    std::size_t count;
    std::optional<std::vector<std::uint8_t>> got;  // nothing: no such run
  };
  const Case cases[] = {
      {"inside", 10, 20, 0, 3, std::vector<std::uint8_t>{10, 11, 12}},
      {"across the run's end", 10, 20, 18, 5, std::vector<std::uint8_t>{28, 29}},
      {"at the run's end", 10, 20, 20, 5, std::vector<std::uint8_t>{}},
      {"far past the run's end", 10, 20, ~std::uint64_t{0}, 5, std::vector<std::uint8_t>{}},
      {"run ending at the source's end", 30, 10, 8, 5, std::vector<std::uint8_t>{38, 39}},
      {"run running past the source", 30, 20, 0, 1, std::nullopt},
      {"run starting past the source", 50, 1, 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto run = platform::SubRange(source, c.start, c.size);
    ASSERT_EQ(run.has_value(), c.got.has_value()) << c.name;
    if (!run) continue;
    std::vector<std::uint8_t> buffer(c.count);
    const auto got = platform::ReadBytes(*run, c.offset, buffer);
    ASSERT_TRUE(got) << c.name;
    buffer.resize(*got);
    EXPECT_EQ(buffer, *c.got) << c.name;
  }
  EXPECT_EQ(watch.bytes_read, 7u);
  std::array<std::uint8_t, 2> two;
  EXPECT_FALSE(platform::ReadExactly(source, 39, two)) << "a range past the source's end";
  EXPECT_FALSE(platform::ReadExactly(source, ~std::uint64_t{0}, two)) << "an offset that would wrap";
  EXPECT_TRUE(platform::ReadExactly(source, 38, two));
  EXPECT_EQ(two[1], 39);
  EXPECT_EQ(watch.first_error, std::nullopt);
}

// A read that fails gives the system's error, not a short count; a watch
// keeps the first error, whatever reads follow.
TEST(ByteSourceTest, AFailedReadGivesTheSystemsError) {
  std::array<std::uint8_t, 40> image{};
  platform::ByteSource failing = platform::MemoryBytes(image);
  failing.read = [](const platform::ByteSource&, std::uint64_t at, std::span<std::uint8_t> buffer) {
    if (at >= 20) return platform::Failed<std::size_t>({5, "Input/output error"});
    return platform::Succeeded(buffer.size());
  };
  const platform::ReadWatch watch{failing};
  const platform::ByteSource source = platform::WatchedBytes(watch);
  std::array<std::uint8_t, 2> two;
  EXPECT_TRUE(platform::ReadExactly(source, 0, two));
  const auto got = platform::ReadBytes(source, 30, two);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error.code, 5);
  EXPECT_FALSE(platform::ReadExactly(source, 30, two));
  const auto run = platform::SubRange(source, 20, 10);
  ASSERT_TRUE(run);
  EXPECT_FALSE(platform::ReadBytes(*run, 0, two));
  ASSERT_TRUE(watch.first_error);
  EXPECT_EQ(watch.first_error->text, "Input/output error");
  EXPECT_EQ(watch.bytes_read, 2u);
}

// Bytes read ahead serve the reads that lie wholly inside them, also through
// a run of the source; any other read goes to the source.
TEST(ByteSourceTest, HeldBytesServeTheReadsInsideThem) {
  std::vector<std::uint8_t> image(40);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i);
  const platform::ReadWatch watch{platform::MemoryBytes(image)};
  // Marked, so that a read shows where it came from: byte 10 + i held as 100 + i.
  const std::vector<std::uint8_t> ahead{100, 101, 102, 103, 104, 105};
  const platform::HeldBytes held{platform::WatchedBytes(watch), 10, ahead};
  const platform::ByteSource through = platform::HeldBytesOf(held);
  struct Case {
    const char* name;
    std::uint64_t start;  // of the run read, in the source
    std::uint64_t offset;
    std::vector<std::uint8_t> got;
    std::uint64_t counted;  // bytes read from the source
  };
  const Case cases[] = {
      {"all held", 0, 10, {100, 101, 102, 103, 104, 105}, 0},
      {"inside", 0, 12, {102, 103}, 0},
      {"across the held bytes' start", 0, 9, {9, 10}, 2},
      {"across their end", 0, 15, {15, 16}, 2},
      {"after them", 0, 30, {30, 31}, 2},
      {"through a run", 8, 5, {103, 104}, 0},
  };
  for (const Case& c : cases) {
    watch.bytes_read = 0;
    const auto run = platform::SubRange(through, c.start, through.size - c.start);
    ASSERT_TRUE(run) << c.name;
    std::vector<std::uint8_t> buffer(c.got.size());
    ASSERT_TRUE(platform::ReadExactly(*run, c.offset, buffer)) << c.name;
    EXPECT_EQ(buffer, c.got) << c.name;
    EXPECT_EQ(watch.bytes_read, c.counted) << c.name;
  }
}

}  // namespace
