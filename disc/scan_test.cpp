// The open flags that IFO_OPEN_MOD selects, the title-set name rule, and the
// choice of the main title set over title sets in the fake platform's memory.
#include "disc/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ifo/ifo.h"
#include "ifo/test_images.h"
#include "image/image.h"
#include "image/test_layout.h"
#include "image/udf_volume.h"
#include "platform/fake.h"
#include "version.h"

namespace disc {

namespace {

namespace fake = platform::fake;

TEST(OpenFlags, FromSettingsFile) {
  struct Case {
    settings::SettingsList settings;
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
    EXPECT_EQ(OpenFlagsFromSetting(settings::LookupInteger(c.settings, "IFO_OPEN_MOD", 0)), c.flags)
        << testing::PrintToString(c.settings);
  }
}

TEST(IsTitleSetFileName, ThePatternVtsStarIfo) {
  struct Case {
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"VTS_01_0.IFO", true},
      {"vts_01_0.ifo", true},  // discs mounted on Linux show lower case
      {"Vts_99_0.Ifo", true},
      {"VTS_.IFO", true},  // "*" may stand for nothing
      {"VTS_01_0.BUP", false},
      {"VTS_01_1.VOB", false},
      {"VIDEO_TS.IFO", false},
      {"VTS.IFO", false},
      {"VTS_01_0.IFOX", false},  // matches on Windows only through its 8.3 name
      {"XVTS_01_0.IFO", false},
      {"VTS_01_0.IFO.bak", false},
      {"", false},
      // Bytes that are no letter but a letter's bits and more.
      {"VTS_01_0.IF\xCF", false},
      {"\xD6TS_01_0.IFO", false},
      {"VTS\x7F"
       "01_0.IFO",
       false},
      {"VTS_01_0\x0EIFO", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTitleSetFileName(c.name), c.matches) << c.name;
}

// The view of a folder that holds VTS_01_0.IFO.
DiscView ListedFolder(const std::string& folder) {
  OpenedView opened = OpenFolderView(folder);
  EXPECT_TRUE(opened) << folder;
  return opened ? std::move(*opened.view) : DiscView{};
}

TEST(TitleSetFiles, FilesOnlyInSearchOrder) {
  fake::Reset();
  const std::string folder = "/disc/VIDEO_TS/";
  fake::AddFile(folder + "VTS_02_0.IFO", "x");
  fake::AddFile(folder + "VIDEO_TS.IFO", "x");
  fake::AddFile(folder + "VTS_01_0.IFO", "x");
  fake::AddFile(folder + "VTS_03_0.IFO", "x", platform::kAttributeHidden);
  fake::AddFile(folder + "VTS_04_0.IFO", "x", platform::kAttributeSystem);
  fake::AddFile(folder + "VTS_05_0.IFO", "x", platform::kAttributeVolumeLabel);
  fake::AddFolder(folder + "VTS_06_0.IFO");
  fake::AddOther(folder + "VTS_07_0.IFO");  // a FIFO or a device
  fake::AddFile(folder + "VTS_08_0.IFO", "x");
  EXPECT_EQ(TitleSetFiles(ListedFolder(folder)),
            (std::vector<std::string>{"VTS_02_0.IFO", "VTS_01_0.IFO", "VTS_08_0.IFO"}));
  // A folder whose first title set is there but that cannot be listed.
  fake::FailOpen(folder, {13, "Permission denied"});
  const OpenedView refused = OpenFolderView(folder);
  EXPECT_FALSE(refused);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(refused.refusal->kind, platform::ErrorKind::FileOpen);
  EXPECT_EQ(refused.refusal->message, "Cannot open folder \"/disc/VIDEO_TS/\". Permission denied");
}

// --- the choice ------------------------------------------------------------

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }

// One title-set file of the scene: its length, the audio language that tells
// it apart in the report, and what goes wrong with it.
enum class Trouble { None, OpenFails, SecondReadFails, CutShort, NoChain };

struct TitleSet {
  int hours = 0;
  int minutes = 0;
  char language = 'a';  // the audio language is this letter twice
  Trouble trouble = Trouble::None;
  bool backup = false;  // a sound .BUP of the same title set beside it
};

std::vector<std::uint8_t> Image(const TitleSet& title_set) {
  ifo_test::ImageSpec layout;
  const char letter = title_set.language;
  layout.audio = {{0x04, 0x05, static_cast<std::uint8_t>(letter), static_cast<std::uint8_t>(letter), 0, 1, 0, 0}};
  layout.chain_times = {{Bcd(title_set.hours), Bcd(title_set.minutes), 0x00, 0x40}};
  if (title_set.trouble == Trouble::NoChain) layout.chain_times.clear();
  return ifo_test::MakeVtsiImage(layout);
}

// Title sets in search order (VTS_01, VTS_02, ...) under IFO_OPEN_MOD; gives
// the Length line and the first two letters of the Languages value, or
// "none" when the report stays empty.
std::string Choose(const std::vector<TitleSet>& title_sets, const std::string& open_mode) {
  fake::Reset();
  const std::string folder = "/disc/VIDEO_TS/";
  for (std::size_t i = 0; i < title_sets.size(); ++i) {
    const std::string stem = folder + "VTS_0" + std::to_string(i + 1) + "_0";
    const TitleSet& title_set = title_sets[i];
    fake::AddFile(stem + ".IFO", Image(title_set));
    if (title_set.backup) fake::AddFile(stem + ".BUP", Image(title_set));
    if (title_set.trouble == Trouble::OpenFails) fake::FailOpen(stem + ".IFO", {13, "Permission denied"});
    // The header sector reads; the chain table after it does not.
    if (title_set.trouble == Trouble::SecondReadFails) {
      fake::FailRead(stem + ".IFO", ifo_test::kImagePgcit, {5, "Input/output error"});
    }
    // Reads end where the chain table should begin.
    if (title_set.trouble == Trouble::CutShort) fake::ShortRead(stem + ".IFO", ifo_test::kImagePgcit);
  }
  report::RunValues run;
  if (!open_mode.empty()) run.settings.push_back("IFO_OPEN_MOD=" + open_mode);
  const report::ReportLines lines = ScanTitleSets(ListedFolder(folder), run);
  if (lines.empty()) return "none";
  std::string languages;
  for (const std::string& line : lines) {
    if (line.rfind("Languages=", 0) == 0) languages = line.substr(10, 2);
  }
  return lines[0] + " " + languages;
}

TEST(ScanTitleSets, TheLongestFirstChainWins) {
  struct Case {
    const char* what;
    std::vector<TitleSet> title_sets;
    const char* open_mode;
    const char* chosen;
  };
  const Case cases[] = {
      {"strictly longer wins; of equals the first keeps the report",
       {{1, 30, 'a'}, {2, 0, 'b'}, {2, 0, 'c'}, {1, 0, 'd'}},
       "",
       "Length=120 bb"},
      {"equal lengths from the start", {{0, 45, 'a'}, {0, 45, 'b'}}, "", "Length=45 aa"},
      {"a minutes byte above 59 is added as it stands", {{1, 75, 'a'}, {2, 0, 'b'}}, "", "Length=135 aa"},
      {"the first title set wins even at 0 minutes", {{0, 0, 'a'}}, "", "Length=0 aa"},
      {"a title set without chain counts 0 minutes",
       {{3, 0, 'a', Trouble::OpenFails}, {0, 0, 'b', Trouble::NoChain}},
       "",
       "Length=0 bb"},
      {"... and a later one of 1 minute replaces it",
       {{3, 0, 'a', Trouble::OpenFails}, {0, 0, 'b', Trouble::NoChain}, {0, 1, 'c'}},
       "",
       "Length=1 cc"},
      {"a file that does not open is passed over", {{3, 0, 'a', Trouble::OpenFails}, {1, 30, 'b'}}, "", "Length=90 bb"},
      {"no file opens: no report", {{1, 0, 'a', Trouble::OpenFails}, {2, 0, 'b', Trouble::OpenFails}}, "", "none"},
      {"a second read that fails: the .BUP serves under flags 4",
       {{1, 30, 'a'}, {2, 0, 'b', Trouble::SecondReadFails, true}},
       "",
       "Length=120 bb"},
      {"... and under flags 132", {{1, 30, 'a'}, {2, 0, 'b', Trouble::SecondReadFails, true}}, "1", "Length=120 bb"},
      {"... but not under flags 0", {{1, 30, 'a'}, {2, 0, 'b', Trouble::SecondReadFails, true}}, "2", "Length=90 aa"},
      {"... nor without a .BUP", {{1, 30, 'a'}, {2, 0, 'b', Trouble::SecondReadFails}}, "", "Length=90 aa"},
      // Passed over, not counted as a title set of 0 minutes: the next one,
      // of 0 minutes too, keeps the report.
      {"a file whose second read fails is passed over under flags 0",
       {{2, 0, 'a', Trouble::SecondReadFails, true}, {0, 0, 'b', Trouble::NoChain}},
       "2",
       "Length=0 bb"},
      {"a file cut short before its chain table: strict reading passes it over",
       {{2, 0, 'a', Trouble::CutShort}, {0, 0, 'b', Trouble::NoChain}},
       "1",
       "Length=0 bb"},
      {"... lenient reading counts it without chains, and it comes first",
       {{2, 0, 'a', Trouble::CutShort}, {0, 0, 'b', Trouble::NoChain}},
       "2",
       "Length=0 aa"},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.title_sets, c.open_mode), c.chosen) << c.what;
}

// --- a tree that changes while the run reads it -------------------------------

const std::string kSecond = "/disc/VIDEO_TS/VTS_02_0.IFO";

// Another title set, of 3:00, in the second one's place: a new file.
void ReplaceSecond() {
  fake::RemoveName(kSecond);
  fake::AddFile(kSecond, Image({3, 0, 'c'}));
}
// The second title set's own file, grown or cut short where it lies.
void GrowSecond() { fake::AddFile(kSecond, fake::FileContent(kSecond) + std::string(64 * 1024, 'x')); }
void CutSecond() { fake::AddFile(kSecond, fake::FileContent(kSecond).substr(0, 2048)); }
void RemoveSecond() { fake::RemoveName(kSecond); }

// VTS_01 plays 1:30, VTS_02 2:00; VTS_02_0.IFO changes after the folder was
// listed: before the scan opens it, or between the reads of its header and
// of its chain table. What the run reports of a title set comes from one
// file, the one it opened, read through one handle; a file cut short while
// it is read gives no chain from bytes that are not there.
TEST(ScanTitleSets, ATitleSetFileThatChangesWhileTheRunReadsIt) {
  struct Case {
    const char* what;
    bool after_open;  // between the two reads, else before the open
    void (*change)();
    bool backup;  // a sound .BUP beside it
    const char* chosen;
  };
  const Case cases[] = {
      {"removed: passed over", false, RemoveSecond, false, "Length=90 aa"},
      {"removed: its .BUP serves", false, RemoveSecond, true, "Length=120 bb"},
      {"replaced: the new file, whole", false, ReplaceSecond, false, "Length=180 cc"},
      {"replaced while read: the file opened, whole", true, ReplaceSecond, false, "Length=120 bb"},
      {"removed while read: the file opened, whole", true, RemoveSecond, false, "Length=120 bb"},
      {"grown while read: the part there at the open", true, GrowSecond, false, "Length=120 bb"},
      // Its chain table cut off: no chain, so 0 minutes, or its .BUP.
      {"cut short while read", true, CutSecond, false, "Length=90 aa"},
      {"cut short while read: its .BUP serves", true, CutSecond, true, "Length=120 bb"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddFile("/disc/VIDEO_TS/VTS_01_0.IFO", Image({1, 30, 'a'}));
    fake::AddFile(kSecond, Image({2, 0, 'b'}));
    if (c.backup) fake::AddFile("/disc/VIDEO_TS/VTS_02_0.BUP", Image({2, 0, 'b'}));
    const DiscView view = ListedFolder("/disc/VIDEO_TS/");
    const std::string before = fake::FileContent(kSecond);
    if (c.after_open) {
      fake::BeforeRead(kSecond, 1, c.change);
    } else {
      c.change();
    }
    const report::ReportLines lines = ScanTitleSets(view, report::RunValues{});
    EXPECT_NE(fake::FileContent(kSecond), before) << c.what << ": the change came too late";
    ASSERT_GE(lines.size(), 4u) << c.what;
    EXPECT_EQ(lines[0] + " " + lines[3].substr(10, 2), c.chosen) << c.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << c.what;
  }
}

// On a disc in a drive the system reads a file's entry when the file is
// first looked up, and the entries lie together near the disc's start: the
// folder view looks up every title-set file, in the scan's order, before the
// scan opens or reads any, whether or not the listing gave their kinds (on
// Linux, UDF and ISO 9660 give none, and the listing looks each up itself).
TEST(ScanTitleSets, AFolderLooksUpEveryTitleSetBeforeReadingAny) {
  for (const bool listing_gives_kinds : {true, false}) {
    fake::Reset();
    const std::string folder = "/disc/VIDEO_TS/";
    fake::AddFile(folder + "VIDEO_TS.IFO", "x");
    for (int number : {3, 1, 2}) {  // the tree's own order is not the scan's
      const std::string stem = folder + "VTS_0" + std::to_string(number) + "_0";
      fake::AddFile(stem + ".IFO", Image({1, number, 'a'}));
      fake::AddFile(stem + ".BUP", Image({1, number, 'a'}));
    }
    if (!listing_gives_kinds) fake::ListWithoutKinds();
    const DiscView view = ListedFolder(folder);
    const std::vector<std::string> files = TitleSetFiles(view);
    ASSERT_EQ(files, (std::vector<std::string>{"VTS_03_0.IFO", "VTS_01_0.IFO", "VTS_02_0.IFO"}));
    EXPECT_EQ(ScanTitleSets(view, report::RunValues{}).at(0), "Length=63");
    // The lookups of title-set files up to the first open or read of one:
    // the last of them are one of each, in the scan's order.
    std::vector<std::string> looked_up;
    bool opened = false;
    for (const std::string& event : fake::FileEvents()) {
      const std::size_t at = event.find(' ');
      if (event.compare(at + 1, folder.size(), folder) != 0) continue;
      const std::string name = event.substr(at + 1 + folder.size());
      if (!IsTitleSetFileName(name)) continue;
      opened = event.compare(0, at, "lookup") != 0;
      if (opened) break;
      looked_up.push_back(name);
    }
    EXPECT_TRUE(opened);
    ASSERT_GE(looked_up.size(), files.size());
    EXPECT_EQ(std::vector<std::string>(looked_up.end() - static_cast<std::ptrdiff_t>(files.size()), looked_up.end()),
              files)
        << (listing_gives_kinds ? "a listing with kinds" : "a listing without kinds");
  }
}

// A whole report from a fixture title set read through our IFO reader, in
// the run's formats at its clock reading; and the reader's session, stopped
// when the scan returns: no handle is left and the default access is back.
TEST(ScanTitleSets, AFixtureTitleSetFromStartToStop) {
  fake::Reset();
  // NTSC 4:3, 1:30; audio en AC3 6ch, en MPEG1 2ch, fr LPCM 2ch, ja AC3 2ch; subtitles hu, ar, en.
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  const auto bytes =
      image_test::ReadWholeFile(std::string(source ? source : ".") + "/test/discs/ntsc-mixed/VIDEO_TS/VTS_01_0.IFO");
  ASSERT_TRUE(bytes);
  fake::AddFile("/disc/VIDEO_TS/VTS_01_0.IFO", *bytes);
  report::RunValues run;
  run.settings = {"LANG_SUB_CHANGE=Y", "hu=Magyar", "COMMENTS=%DATE%|%TIME%"};
  run.formats = report::BuildDateTimeFormats({});
  run.now = {2024, 3, 5, 2, 9, 4, 7};
  const report::ReportLines expected = {
      "Length=90",
      "VideoFormat=NTSC 4:3 MPEG-2",
      "Resolution=720x480",
      "Languages=jaAC32ch frLPCM2ch enMPEG12ch enAC36ch ",
      "Subtitles=en ar Magyar ",
      "Comments=3/5/24|9:04:07 am",
      "DATE=3/5/24",
      "TIME=9:04:07 am",
      "VER=" + std::string(kVersionText),
  };
  EXPECT_EQ(ScanTitleSets(ListedFolder("/disc/VIDEO_TS/"), run), expected);
  EXPECT_EQ(ifoGetNumPGCI(1), 0) << "a handle outlived the scan";
  EXPECT_EQ(ifoOpen("/disc/VIDEO_TS/VTS_01_0.IFO", 0), 1u) << "not the plain files of the default access";
  aspi_Done();
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
  EXPECT_EQ(fake::CallCounts().clock_readings, 0) << "the scan reads no clock";
}

// --- title sets inside a disc image -------------------------------------------

// Where a file of VIDEO_TS starts in the image.
std::uint64_t FileOffset(const std::vector<std::uint8_t>& bytes, const char* name) {
  const platform::ByteSource source = platform::MemoryBytes(bytes);
  const image::Disc disc = image::ReadDisc(source);
  const image::Entry* entry = image::FindEntry(disc, name);
  const auto file = entry ? image::OpenFile(source, disc, *entry) : std::nullopt;
  return file ? file->start : 0;
}

// Where the UDF file entry of the file `name` lies in the image; 0 when it has none.
std::uint64_t FileEntryOffset(const std::vector<std::uint8_t>& bytes, const char* name) {
  const image::Disc disc = image::ReadDisc(platform::MemoryBytes(bytes));
  const image::Entry* entry = image::FindEntry(disc, name);
  if (entry == nullptr || !entry->udf) return 0;
  return image::udf::BlockOffset(disc.partitions, {entry->icb_block, entry->icb_partition}, 1).value_or(0);
}

TEST(TitleSetFiles, FromAnImageInTheOrderOfTheirNames) {
  fake::Reset();
  const std::string folder = image_test::ImageFolder();
  const auto udf = image_test::ReadWholeFile(folder + "/pal-ties-udf.iso");
  const auto lower = image_test::ReadWholeFile(folder + "/ntsc-mixed-lower-iso.iso");
  if (!udf || !lower) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  fake::AddFile("/films/ties.iso", *udf);
  fake::AddDevice("/dev/sr0", *lower);
  EXPECT_EQ(TitleSetFiles(*OpenImageView("/films/ties.iso")),
            (std::vector<std::string>{"VTS_01_0.IFO", "VTS_02_0.IFO", "VTS_03_0.IFO", "VTS_04_0.IFO"}));
  EXPECT_EQ(TitleSetFiles(*OpenImageView("/dev/sr0")),
            (std::vector<std::string>{"vts_01_0.ifo", "vts_02_0.ifo", "vts_03_0.ifo"}));
  EXPECT_FALSE(OpenImageView("/films/other.iso"));
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

// The sample disc as an image: VTS_01 plays 0 minutes, VTS_02 1:47. A read
// of the image at VTS_02_0.IFO's first byte fails: the .BUP inside the image
// serves as it does in a folder.
TEST(ScanTitleSets, InsideAnImageWithTheBackupFallback) {
  struct Case {
    const char* open_mode;
    bool read_fails;
    const char* chosen;
  };
  const Case cases[] = {
      {"", false, "Length=107 en"},  {"", true, "Length=107 en"},  // flags 4: the .BUP
      {"1", true, "Length=107 en"},                                // flags 132: the .BUP
      {"2", false, "Length=107 en"}, {"2", true, "Length=0 en"},   // flags 0: passed over
  };
  const auto bytes = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-lower-udf.iso");
  if (!bytes) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  const std::uint64_t title_set_2 = FileOffset(*bytes, "VTS_02_0.IFO");
  ASSERT_NE(title_set_2, 0u);
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddFile("/films/sample.iso", *bytes);
    if (c.read_fails) fake::FailRead("/films/sample.iso", title_set_2, {5, "Input/output error"});
    report::RunValues run;
    if (*c.open_mode != '\0') run.settings.push_back(std::string("IFO_OPEN_MOD=") + c.open_mode);
    const report::ReportLines lines = ScanTitleSets(*OpenImageView("/films/sample.iso"), run);
    std::string languages;
    for (const std::string& line : lines) {
      if (line.rfind("Languages=", 0) == 0) languages = line.substr(10, 2);
    }
    EXPECT_EQ(lines.empty() ? "none" : lines[0] + " " + languages, c.chosen) << c.open_mode << " " << c.read_fails;
    EXPECT_EQ(lines.back(), "DISK_NAME=[sample]");
    EXPECT_EQ(fake::CallCounts().open_handles, 0);
    // The reader reads plain files again once the scan is over: a file of
    // the file system opens, and a path into the image names nothing.
    fake::AddFile("/disc/VTS_01_0.IFO", ifo_test::MakeVtsiImage({}));
    aspi_Init();
    EXPECT_NE(ifoOpen("/disc/VTS_01_0.IFO", 0), 0u);
    EXPECT_EQ(ifoOpen("/films/sample.iso/VIDEO_TS/VTS_02_0.IFO", 0), 0u);
    aspi_Done();
  }
}

// The sample disc's image changes after its listing was read: replaced by
// another file, the run goes on reading the image it opened; cut short in
// place just before VTS_02_0.IFO, that title set is passed over (its .BUP
// lies past the cut too) and VTS_01, of 0 minutes, is reported.
TEST(ScanTitleSets, AnImageThatChangesAfterItsListing) {
  const auto bytes = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-udf.iso");
  if (!bytes) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  const std::uint64_t title_set_2 = FileOffset(*bytes, "VTS_02_0.IFO");
  ASSERT_NE(title_set_2, 0u);
  const std::string image(bytes->begin(), bytes->end());
  struct Case {
    const char* what;
    bool replaced;  // else cut short
    const char* chosen;
  };
  const Case cases[] = {
      {"replaced", true, "Length=107 en"},
      {"cut short", false, "Length=0 en"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddFile("/films/sample.iso", *bytes);
    const OpenedView view = OpenImageView("/films/sample.iso");
    ASSERT_TRUE(view) << c.what;
    if (c.replaced) {
      fake::RemoveName("/films/sample.iso");
      fake::AddFile("/films/sample.iso", std::string(image.size(), '\0'));
    } else {
      fake::AddFile("/films/sample.iso", image.substr(0, title_set_2));
    }
    const report::ReportLines lines = ScanTitleSets(*view, report::RunValues{});
    ASSERT_GE(lines.size(), 4u) << c.what;
    EXPECT_EQ(lines[0] + " " + lines[3].substr(10, 2), c.chosen) << c.what;
  }
}

// A run over an image reads forward through the disc once its descriptors
// and VIDEO_TS listing are read: the file entries of the title-set files
// come with the listing, so each title set then costs reads at its .IFO. Only
// when an .IFO fails is its .BUP's file entry read, back among the others,
// and then its bytes, which lie after the .IFO. On a UDF image the
// descriptors and the listing go forward too.
TEST(ScanTitleSets, ReadsGoForwardThroughTheDisc) {
  struct Case {
    const char* image;
    const char* failing;  // a file whose first byte cannot be read, or null
    bool all_forward;     // from the first read on, not only after the listing
    bool device;          // an unmounted disc in the drive, not an image file
  };
  const Case cases[] = {
      {"pal-ties-udf.iso", nullptr, true, false},
      {"pal-ties-udf.iso", nullptr, true, true},  // as /dev/sr0 would be
      {"ntsc-mixed-lower-udf.iso", nullptr, true, false},
      {"sample-udf.iso", "VTS_01_0.IFO", true, false},  // VTS_01's .BUP, then VTS_02
      {"pal-lpcm-9vts-udf.iso", nullptr, true, false},  // the real disc, when present
      {"pal-ties-iso.iso", nullptr, false, false},
      {"ntsc-mixed-joliet.iso", nullptr, false, false},
  };
  int checked = 0;
  for (const Case& c : cases) {
    const auto bytes = image_test::ReadWholeFile(image_test::ImageFolder() + "/" + c.image);
    if (!bytes) continue;
    ++checked;
    fake::Reset();
    if (c.device) {
      fake::AddDevice("/films/disc.iso", *bytes);
    } else {
      fake::AddFile("/films/disc.iso", *bytes);
    }
    std::uint64_t failing = 0;
    if (c.failing != nullptr) {
      failing = FileOffset(*bytes, c.failing);
      ASSERT_NE(failing, 0u) << c.image;
      fake::FailRead("/films/disc.iso", failing, {5, "Input/output error"});
    }
    const auto view = OpenImageView("/films/disc.iso");
    ASSERT_TRUE(view) << c.image;
    const std::size_t listing = fake::ReadsOf("/films/disc.iso").size();
    EXPECT_FALSE(ScanTitleSets(*view, report::RunValues{}).empty()) << c.image;
    std::vector<fake::Read> reads = fake::ReadsOf("/films/disc.iso");
    if (c.failing != nullptr) {
      // The .BUP's file entry, read once, when the .IFO fails.
      const auto backup_entry = FileEntryOffset(*bytes, "VTS_01_0.BUP");
      EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                              [&](const fake::Read& read) { return read.offset == backup_entry; }),
                1)
          << c.image;
      std::erase_if(reads, [&](const fake::Read& read) { return read.offset == backup_entry; });
    }
    ASSERT_GT(reads.size(), listing) << c.image;
    std::string order;
    for (const fake::Read& read : reads)
      order += " " + std::to_string(read.offset / 2048) + "+" + std::to_string(read.bytes);
    for (std::size_t i = c.all_forward ? 1 : std::max<std::size_t>(listing, 1); i < reads.size(); ++i) {
      EXPECT_GE(reads[i].offset, reads[i - 1].offset + reads[i - 1].bytes)
          << c.image << ": read " << i << " of the sectors (+bytes)" << order;
    }
    if (c.failing != nullptr) {
      const std::uint64_t backup = FileOffset(*bytes, "VTS_01_0.BUP");
      EXPECT_TRUE(
          std::any_of(reads.begin(), reads.end(), [&](const fake::Read& read) { return read.offset == backup; }))
          << c.image << ": the .BUP is read" << order;
    }
  }
  if (checked == 0) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
}

}  // namespace

}  // namespace disc
