// The whole run on the fake platform: for each failure injected at a system
// call, what reaches standard output, standard error and Lemezolv.out, and
// the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/entry.h"
#include "app/run.h"
#include "ifo/test_images.h"
#include "image/test_layout.h"
#include "platform/fake.h"
#include "test/error_names.h"
#include "version.h"

namespace app {

namespace {

namespace fake = platform::fake;

const std::string kRule(79, '-');
const std::string kBanner = kRule + "\n" +
                            " Lemezadat   ---- Kiegeszites az Mozitar programhoz ----\n"
                            " Lemezolv " +
                            std::string(kVersionText) +
                            " - a DVD-Video lemez fofilmjenek adatai\n"
                            " A VTS_xx_0.IFO allomanyokbol a Lemezolv.out allomanyba irja\n" +
                            kRule + "\n";
const std::string kUsage =
    " Hasznalat : Lemezolv PAR\n"
    "   PAR: A \"VTS_01_0.IFO\"-t tartalmazo lemezegyseg\n"
    "   ( automatikusan keresi a \"VIDEO_TS\" konyvtarban is\n";
const std::string kNotFound = " Nem talalom a \"VTS_01_0.IFO\" allomanyt a megadott utvonalon\n";
// The result is written here first, then put in the place of Lemezolv.out.
const std::string kTemporary = "Lemezolv.out." + std::to_string(fake::kProcessNumber) + ".tmp";
const std::string kEarlierResult = "Length=999\r\nfrom an earlier run\r\n";
// The fake clock stands at 2026-12-13 21:54:59; no locale values: m/d/yy and
// a 12-hour clock.
const std::string kResult =
    "Length=107\r\n"
    "VideoFormat=PAL 4:3 MPEG-2\r\n"
    "Resolution=720x576\r\n"
    "Languages=huAC36ch \r\n"
    "Subtitles=\r\n"
    "Comments=\r\n"
    "DATE=12/13/26\r\n"
    "TIME=9:54:59 pm\r\n"
    "VER=" +
    std::string(kVersionText) + "\r\n";

// The same title set on drive d:, at 2024-03-05 09:04:07 in a Hungarian
// locale, with the comment template "%DATE% %TIME%".
const std::string kHungarianMorning =
    "Length=107\r\n"
    "VideoFormat=PAL 4:3 MPEG-2\r\n"
    "Resolution=720x576\r\n"
    "Languages=huAC36ch \r\n"
    "Subtitles=\r\n"
    "Comments=2024. 03. 05. 09:04:07\r\n"
    "DATE=2024. 03. 05.\r\n"
    "TIME=09:04:07\r\n"
    "VER=" +
    std::string(kVersionText) +
    "\r\n"
    "DISK_NAME=[film]\r\n";

std::string Report(platform::ErrorKind kind, const std::string& message) {
  return "Exception " + test_names::ExpectedErrorName(kind) + " in module lemezolv at 00000000.\n" + message + "\n\n";
}

// The echo of a result file's text: its lines as console lines, which end in
// LF on the fake platform as on Linux, and one empty line.
std::string Echo(std::string result) {
  for (std::size_t at = result.find("\r\n"); at != std::string::npos; at = result.find("\r\n", at)) {
    result.erase(at, 1);
  }
  return result + "\n";
}

// A disc of one title set (1:47, Hungarian AC-3 5.1) in /disc/VIDEO_TS, and
// the result of an earlier run in the current folder.
void SetScene() {
  fake::Reset();
  ifo_test::ImageSpec layout;
  layout.audio = {{0x04, 0x05, 'h', 'u', 0, 1, 0, 0}};
  layout.chain_times = {{0x01, 0x47, 0x00, 0x40}};
  fake::AddFile("/disc/VIDEO_TS/VTS_01_0.IFO", ifo_test::MakeVtsiImage(layout));
  fake::AddFile("Lemezolv.out", kEarlierResult);
}

struct RunCase {
  const char* what;
  std::vector<const char*> argv;
  void (*inject)();
  std::string out, err, result;  // result "<none>": no Lemezolv.out at all
  int exit_code;
};

TEST(RunProcess, ConsoleResultFileAndExitCode) {
  const RunCase cases[] = {
      {"a whole run", {"lemezolv", "/disc"}, [] {}, kBanner + Echo(kResult), "", kResult, 0},
      {"the clock and the locale as the system gives them; a drive letter's label",
       {"lemezolv", "d:/disc"},
       [] {
         fake::AddFile("d:/disc/VTS_01_0.IFO", fake::FileContent("/disc/VIDEO_TS/VTS_01_0.IFO"));
         fake::AddFile("Lemezolv.ini", "COMMENTS=%DATE% %TIME%\r\n");
         fake::SetClock({2024, 3, 5, 2, 9, 4, 7});
         platform::LocaleValues hungarian;
         hungarian.short_date = "yyyy. MM. dd.";
         hungarian.itime = 1;
         hungarian.itlzero = 1;
         fake::SetLocale(hungarian);
         fake::SetVolumeLabel('d', "Film");
       },
       kBanner + Echo(kHungarianMorning),
       "",
       kHungarianMorning,
       0},
      {"no argument", {"lemezolv"}, [] {}, kBanner + kUsage, "", kEarlierResult, 0},
      {"a help switch", {"lemezolv", "/?"}, [] {}, kBanner + kUsage, "", kEarlierResult, 0},
      // The banner names the version; like the usage, it leaves the result alone.
      {"the version switch", {"lemezolv", "--version"}, [] {}, kBanner, "", kEarlierResult, 0},
      {"the version switch -V", {"lemezolv", "-V", "/disc"}, [] {}, kBanner, "", kEarlierResult, 0},
      {"-v is a path", {"lemezolv", "-v"}, [] {}, kBanner + kNotFound, "", "", 0},
      // The catalogue must not take the earlier disc's result for this one.
      {"no title-set file: an empty result", {"lemezolv", "/nowhere"}, [] {}, kBanner + kNotFound, "", "", 0},
      // A disc the system refuses ends the run with the report, and the
      // result is emptied: the catalogue must not take the earlier disc's.
      {"an image the user may not open",
       {"lemezolv", "/films/film.iso"},
       [] {
         fake::AddFile("/films/film.iso", std::string(64 * 1024, '\0'));
         fake::FailOpen("/films/film.iso", {13, "Permission denied"});
       },
       kBanner,
       Report(platform::ErrorKind::FileOpen, "Cannot open file \"/films/film.iso\". Permission denied."),
       "",
       1},
      {"an image that cannot be read",
       {"lemezolv", "/films/film.iso"},
       [] {
         fake::AddFile("/films/film.iso", std::string(64 * 1024, '\0'));
         fake::FailRead("/films/film.iso", 16 * 2048, {5, "Input/output error"});
       },
       kBanner,
       Report(platform::ErrorKind::InOut, "Cannot read file \"/films/film.iso\". Input/output error."),
       "",
       1},
      {"a title-set folder that cannot be listed",
       {"lemezolv", "/disc"},
       [] {
         fake::FailOpen("/disc/VIDEO_TS", {13, "Permission denied"});
       },
       kBanner,
       Report(platform::ErrorKind::FileOpen, "Cannot open folder \"/disc/VIDEO_TS/\". Permission denied."),
       "",
       1},
      {"a file that is no image: the not-found line",
       {"lemezolv", "/films/film.iso"},
       [] { fake::AddFile("/films/film.iso", std::string(64 * 1024, '\0')); },
       kBanner + kNotFound,
       "",
       "",
       0},
      {"the settings file does not open",
       {"lemezolv", "/disc"},
       [] {
         fake::AddFile("Lemezolv.ini", "COMMENTS=x");
         fake::FailOpen("Lemezolv.ini", {13, "Permission denied"});
       },
       kBanner,
       Report(platform::ErrorKind::FileOpen, "Cannot open file \"/current/Lemezolv.ini\". Permission denied."),
       kEarlierResult,
       1},
      {"the settings file is a FIFO: it fails at once",
       {"lemezolv", "/disc"},
       [] { fake::AddOther("Lemezolv.ini"); },
       kBanner,
       Report(platform::ErrorKind::FileOpen, "Cannot open file \"/current/Lemezolv.ini\". Invalid argument."),
       kEarlierResult,
       1},
      {"the settings file opens but cannot be read",
       {"lemezolv", "/disc"},
       [] {
         fake::AddFile("Lemezolv.ini", "COMMENTS=x");
         fake::FailRead("Lemezolv.ini", 0, {5, "Input/output error"});
       },
       kBanner,
       Report(platform::ErrorKind::InOut, "Cannot read file \"/current/Lemezolv.ini\". Input/output error."),
       kEarlierResult,
       1},
      // The result file fails as each kind of error: the report, no echo.
      // Which way the file goes for a failure at each of its calls is
      // app/result_steps_test.cpp's.
      {"the result file is held open by another program (or read-only)",
       {"lemezolv", "/disc"},
       [] {
         fake::FailOpen("Lemezolv.out", {32, "The process cannot access the file."});
       },
       kBanner,
       Report(platform::ErrorKind::FileCreate,
              "Cannot create file \"/current/Lemezolv.out\". The process cannot access the file."),
       kEarlierResult,
       1},
      // The catalogue must not take the earlier disc's result for this one.
      {"the disk fills up half-way through the result: an empty result",
       {"lemezolv", "/disc"},
       [] {
         fake::FillDisk(40, {28, "No space left on device"});
       },
       kBanner,
       Report(platform::ErrorKind::StreamWrite, "Stream write error."),
       "",
       1},
      {"a console that fails at its first line",
       {"lemezolv", "/disc"},
       [] {
         fake::SetStandardOutput(platform::OutputKind::CharacterDevice);
         fake::FailStandardOutput(0, {5, "Input/output error"});
       },
       "",
       Report(platform::ErrorKind::InOut, "I/O error 5 writing to standard output."),
       kEarlierResult,
       1},
      {"a console that fails after the banner",
       {"lemezolv", "/disc"},
       [] {
         fake::SetStandardOutput(platform::OutputKind::CharacterDevice);
         fake::FailStandardOutput(kBanner.size(), {5, "Input/output error"});
       },
       kBanner,
       Report(platform::ErrorKind::InOut, "I/O error 5 writing to standard output."),
       kResult,
       1},
      {"a pipe that fails when the held-back output goes out at the end",
       {"lemezolv", "/disc"},
       [] {
         fake::FailStandardOutput(0, {32, "Broken pipe"});
       },
       "",
       Report(platform::ErrorKind::InOut, "I/O error 32 writing to standard output."),
       kResult,
       1},
      {"no standard output at all: the run still does its job",
       {"lemezolv", "/disc"},
       [] { fake::SetStandardOutput(platform::OutputKind::Missing); },
       "",
       "",
       kResult,
       0},
  };
  for (const RunCase& c : cases) {
    SetScene();
    c.inject();
    const int exit_code = RunProcess(static_cast<int>(c.argv.size()), const_cast<char**>(c.argv.data()), RunSequence);
    EXPECT_EQ(fake::StandardOutput(), c.out) << c.what;
    EXPECT_EQ(fake::StandardError(), c.err) << c.what;
    EXPECT_EQ(fake::FileContent("Lemezolv.out"), c.result) << c.what;
    EXPECT_EQ(exit_code, c.exit_code) << c.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << c.what;
    EXPECT_EQ(fake::FileContent(kTemporary), "<none>") << c.what;
  }
}

// A clock that moves on every reading: the comment, DATE and TIME still name
// one instant, because a run reads the clock once.
TEST(RunProcess, OneClockReadingARun) {
  SetScene();
  fake::AddFile("Lemezolv.ini", "COMMENTS=%DATE% %TIME%\r\n");
  fake::MoveClockOnEveryReading();
  const char* argv[] = {"lemezolv", "/disc"};
  ASSERT_EQ(RunProcess(2, const_cast<char**>(argv), RunSequence), 0);
  const std::string result = fake::FileContent("Lemezolv.out");
  EXPECT_NE(result.find("Comments=12/13/26 9:54:59 pm\r\nDATE=12/13/26\r\nTIME=9:54:59 pm\r\n"), std::string::npos)
      << result;
  EXPECT_EQ(fake::CallCounts().clock_readings, 1);
}

// --- disc images -------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> FixtureImage(const std::string& name) {
  return image_test::ReadWholeFile(image_test::ImageFolder() + "/" + name);
}

// Beside the scene's folder: images of the fixture discs as files and as a
// block device, and files that are no usable image. False when the fixture
// images are not there.
bool SetImageScene() {
  SetScene();
  auto udf = FixtureImage("sample-udf.iso");
  const auto lower = FixtureImage("sample-lower-iso.iso");
  auto iso = FixtureImage("ntsc-mixed-iso.iso");
  if (!udf || !lower || !iso) return false;
  fake::AddFile("/films/sample.iso", *udf);
  fake::AddFile("/films/lower.iso", *lower);
  fake::AddDevice("/dev/sr0", *iso);
  fake::AddFile("/films/notes.txt", std::string("not an image\r\n"));
  fake::AddOther("/films/fifo.iso");
  // Cut inside the volume descriptors.
  fake::AddFile("/films/cut.iso", std::vector<std::uint8_t>(udf->begin(), udf->begin() + 17 * 2048));
  // VTS_01_0.IFO renamed VTS_91_0.IFO in the directory record.
  iso->at(image_test::LocateIso(*iso).title_set_record + 33 + 4) = '9';
  fake::AddFile("/films/no-first.iso", *iso);
  return true;
}

TEST(FindDiscView, FoldersThenImages) {
  if (!SetImageScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  fake::AddFile("/films/disc.iso/VIDEO_TS/VTS_01_0.IFO", "x");  // a folder named like an image is a folder
  // There, but the system will not let the run read it.
  fake::FailOpen("/films/locked.iso", {13, "Permission denied"});
  fake::AddDevice("/dev/sr1", {});
  fake::FailOpen("/dev/sr1", {123, "No medium found"});
  // An ISO 9660 image whose first volume descriptor fails to read.
  fake::AddFile("/films/eio.iso", *FixtureImage("ntsc-mixed-iso.iso"));
  fake::FailRead("/films/eio.iso", 16 * 2048, {5, "Input/output error"});
  fake::AddFile("/locked/VIDEO_TS/VTS_01_0.IFO", "x");
  fake::FailOpen("/locked/VIDEO_TS", {13, "Permission denied"});
  fake::AddFile("/films/locked.iso", fake::FileContent("/films/sample.iso"));
  struct Case {
    const char* argument;
    const char* folder;             // null: no view
    bool image = false;             // else a folder
    const char* refusal = nullptr;  // null: not found (without a view)
  };
  const Case cases[] = {
      {"/disc", "/disc/VIDEO_TS/"},
      {"/films/disc.iso", "/films/disc.iso/VIDEO_TS/"},
      {"/films/sample.iso", "/films/sample.iso/VIDEO_TS/", true},  // UDF
      {"/films/lower.iso", "/films/lower.iso/VIDEO_TS/", true},    // ISO 9660, video_ts/vts_01_0.ifo
      {"/dev/sr0", "/dev/sr0/VIDEO_TS/", true},                    // an unmounted disc
      {"/films/notes.txt", nullptr},
      {"/films/fifo.iso", nullptr},  // refused at once, never waited for
      {"/films/cut.iso", nullptr},
      {"/films/no-first.iso", nullptr},  // title sets, but no VTS_01_0.IFO
      {"/films/missing.iso", nullptr},
      {"/films/locked.iso", nullptr, false, "Cannot open file \"/films/locked.iso\". Permission denied"},
      {"/dev/sr1", nullptr, false, "Cannot open file \"/dev/sr1\". No medium found"},  // a drive without a disc
      {"/films/eio.iso", nullptr, false, "Cannot read file \"/films/eio.iso\". Input/output error"},
      {"/locked", nullptr, false, "Cannot open folder \"/locked/VIDEO_TS/\". Permission denied"},
  };
  for (const Case& c : cases) {
    const auto view = FindDiscView(c.argument);
    ASSERT_EQ(view.view.has_value(), c.folder != nullptr) << c.argument;
    EXPECT_EQ(view.refusal ? view.refusal->message : "<none>", c.refusal ? c.refusal : "<none>") << c.argument;
    if (!view) continue;
    EXPECT_EQ(view->title_set_folder, c.folder) << c.argument;
    EXPECT_EQ(std::holds_alternative<disc::ImageView>(view->kind), c.image) << c.argument;
  }
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

// The sample disc's result; an image adds its own label.
const std::string kSampleResult =
    "Length=107\r\n"
    "VideoFormat=PAL 16:9 MPEG-2\r\n"
    "Resolution=720x576\r\n"
    "Languages=enAC32ch huAC36ch \r\n"
    "Subtitles=en hu \r\n"
    "Comments=\r\n"
    "DATE=12/13/26\r\n"
    "TIME=9:54:59 pm\r\n"
    "VER=" +
    std::string(kVersionText) + "\r\n";

TEST(RunProcess, DiscImages) {
  struct Case {
    const char* argument;
    std::string out, result;
  };
  const std::string ntsc_lines =
      "Length=135\r\n"
      "VideoFormat=NTSC 16:9 MPEG-2\r\n"
      "Resolution=720x480\r\n"
      "Languages=xxLPCM2ch deMPEG12ch \r\n"
      "Subtitles=de \r\n"
      "Comments=\r\n"
      "DATE=12/13/26\r\n"
      "TIME=9:54:59 pm\r\n"
      "VER=" +
      std::string(kVersionText) +
      "\r\n"
      "DISK_NAME=[NTSC_MIXED]\r\n";
  const Case cases[] = {
      {"/films/sample.iso", kBanner + Echo(kSampleResult + "DISK_NAME=[SAMPLE]\r\n"),
       kSampleResult + "DISK_NAME=[SAMPLE]\r\n"},
      {"/films/lower.iso", kBanner + Echo(kSampleResult + "DISK_NAME=[sample]\r\n"),
       kSampleResult + "DISK_NAME=[sample]\r\n"},
      {"/dev/sr0", kBanner + Echo(ntsc_lines), ntsc_lines},
      {"/films/notes.txt", kBanner + kNotFound, ""},
      {"/films/cut.iso", kBanner + kNotFound, ""},
  };
  for (const Case& c : cases) {
    if (!SetImageScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
    const char* argv[] = {"lemezolv", c.argument};
    const int exit_code = RunProcess(2, const_cast<char**>(argv), RunSequence);
    EXPECT_EQ(fake::StandardOutput(), c.out) << c.argument;
    EXPECT_EQ(fake::StandardError(), "") << c.argument;
    EXPECT_EQ(fake::FileContent("Lemezolv.out"), c.result) << c.argument;
    EXPECT_EQ(exit_code, 0) << c.argument;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << c.argument;
  }
}

// --- a mounted disc (Linux) ---------------------------------------------------

// The sample disc in the drive /dev/sr0 (its UDF image), mounted at
// /mnt/dvd and at "/mnt/my dvd", and a copy of its VIDEO_TS on the hard
// disk and in a folder of the disc. False when the fixture images are not
// there.
bool SetMountedScene() {
  SetScene();
  const auto image = FixtureImage("sample-udf.iso");
  if (!image) return false;
  fake::AddDevice("/dev/sr0", *image);
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  const std::string folder = std::string(source == nullptr ? "." : source) + "/test/discs/sample/VIDEO_TS";
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const auto bytes = image_test::ReadWholeFile(item.path().string());
    for (const char* place : {"/mnt/dvd/VIDEO_TS/", "/mnt/my dvd/VIDEO_TS/", "/mnt/dvd/Extras/", "/home/u/film/"}) {
      fake::AddFile(place + item.path().filename().string(), *bytes);
    }
  }
  fake::SetMountTable(
      "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "45 28 11:0 / /mnt/dvd ro,relatime shared:150 - udf /dev/sr0 ro,utf8\n"
      "46 28 11:0 / /mnt/my\\040dvd ro,relatime shared:151 - udf /dev/sr0 ro,utf8\n");
  return true;
}

// The ISO 9660 image of the ntsc-mixed disc with a folder named VIDEO_TS in
// its VIDEO_TS: the directory record of VIDEO_TS.BUP made a folder's, its
// name cut to its first eight characters.
std::vector<std::uint8_t> WithFolderInVideoTs() {
  std::vector<std::uint8_t> image = *FixtureImage("ntsc-mixed-iso.iso");
  const std::size_t data = image_test::LocateIso(image).video_ts_data;
  const std::string name = "VIDEO_TS.BUP;1";
  const auto at = std::search(image.begin() + static_cast<std::ptrdiff_t>(data),
                              image.begin() + static_cast<std::ptrdiff_t>(data + 2048), name.begin(), name.end());
  const auto record = static_cast<std::size_t>(at - image.begin()) - 33;
  image.at(record + 25) |= 0x02;  // a folder
  image.at(record + 32) = 8;      // "VIDEO_TS"
  return image;
}

// The disc's own folder gives what the device gives, label included, where
// the device can be read; else the folder, labelled by the system's link to
// the device where there is one. Nothing on that way is a failure.
TEST(RunProcess, AMountedDisc) {
  const std::string device_lines = kSampleResult + "DISK_NAME=[SAMPLE]\r\n";
  const std::string linked_lines = kSampleResult + "DISK_NAME=[Sample disc]\r\n";
  const auto udev_link = [] { fake::AddLink("/dev/disk/by-label/Sample\\x20disc", "../../sr0", 0); };
  struct Case {
    const char* what;
    const char* argument;
    void (*inject)();
    const std::string& result;
    bool device_read;
  };
  const Case cases[] = {
      {"the mount point", "/mnt/dvd", [] {}, device_lines, true},
      {"its VIDEO_TS", "/mnt/dvd/VIDEO_TS", [] {}, device_lines, true},
      {"a mount point with a blank", "/mnt/my dvd/", [] {}, device_lines, true},
      {"the device's own label, not the link's", "/mnt/dvd", udev_link, device_lines, true},
      {"a user who may not read the device: the link's label", "/mnt/dvd",
       [] {
         fake::AddLink("/dev/disk/by-label/Sample\\x20disc", "../../sr0", 0);
         fake::FailOpen("/dev/sr0", {13, "Permission denied"});
       },
       linked_lines, false},
      {"... and without a link, no label", "/mnt/my dvd/VIDEO_TS",
       [] {
         fake::FailOpen("/dev/sr0", {13, "Permission denied"});
       },
       kSampleResult, false},
      {"a device that cannot be read", "/mnt/dvd",
       [] {
         fake::AddLink("/dev/disk/by-label/Sample\\x20disc", "../../sr0", 0);
         for (int sector = 0; sector < 1024; ++sector) {
           fake::FailRead("/dev/sr0", sector * 2048, {5, "Input/output error"});
         }
       },
       linked_lines, false},
      {"a device that holds no disc the image reader knows", "/mnt/dvd",
       [] {
         fake::AddDevice("/dev/sr0", std::vector<std::uint8_t>(64 * 1024));
         fake::AddLink("/dev/disk/by-label/Sample\\x20disc", "../../sr0", 0);
       },
       linked_lines, true},
      {"a source that is no device", "/mnt/dvd",
       [] { fake::AddFile("/dev/sr0", fake::FileContent("/mnt/dvd/VIDEO_TS/VTS_01_0.IFO")); }, kSampleResult, false},
      {"a device whose VIDEO_TS holds a folder VIDEO_TS, which the search would look in first", "/mnt/dvd/VIDEO_TS",
       [] {
         fake::AddDevice("/dev/sr0", WithFolderInVideoTs());
         fake::AddLink("/dev/disk/by-label/Sample\\x20disc", "../../sr0", 0);
       },
       linked_lines, true},
      {"another folder of the disc: the device is not read", "/mnt/dvd/Extras", udev_link, linked_lines, false},
      {"a folder on the hard disk", "/home/u/film", udev_link, kSampleResult, false},
      {"an empty mount table", "/mnt/dvd", [] { fake::SetMountTable(""); }, kSampleResult, false},
  };
  for (const Case& c : cases) {
    if (!SetMountedScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
    c.inject();
    const char* argv[] = {"lemezolv", c.argument};
    const int exit_code = RunProcess(2, const_cast<char**>(argv), RunSequence);
    EXPECT_EQ(fake::StandardOutput(), kBanner + Echo(c.result)) << c.what;
    EXPECT_EQ(fake::StandardError(), "") << c.what;
    EXPECT_EQ(fake::FileContent("Lemezolv.out"), c.result) << c.what;
    EXPECT_EQ(exit_code, 0) << c.what;
    EXPECT_EQ(!fake::ReadsOf("/dev/sr0").empty(), c.device_read) << c.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << c.what;
    EXPECT_EQ(fake::CallCounts().mount_table_readings, 1) << c.what;
  }
}

// An image costs what its folder costs, plus its descriptors (with the 16
// sectors where a DVD keeps its volume descriptor sequence, read at once)
// and directories and one UDF file entry a title set: at most 64 KiB more,
// never whole files.
TEST(RunProcess, AnImageReadsLittleMoreThanItsFolder) {
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  const std::string root = source == nullptr ? "." : source;
  const std::pair<std::string, std::string> discs[] = {
      {"sample", root + "/test/discs/sample/VIDEO_TS"},
      {"pal-lpcm-9vts", root + "/../shared/discs/pal-lpcm-9vts/VIDEO_TS"},  // the real disc, when present
  };
  int checked = 0;
  for (const auto& [name, folder] : discs) {
    const auto image = FixtureImage(name + "-udf.iso");
    std::error_code error;
    if (!image || !std::filesystem::is_directory(folder, error)) continue;
    ++checked;
    std::uint64_t bytes_read[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      fake::Reset();
      for (const auto& item : std::filesystem::directory_iterator(folder)) {
        fake::AddFile("/disc/VIDEO_TS/" + item.path().filename().string(),
                      *image_test::ReadWholeFile(item.path().string()));
      }
      fake::AddFile("/films/disc.iso", *image);
      fake::AddFolder(fake::kCurrentFolder);  // where the result goes
      const char* argv[] = {"lemezolv", run == 0 ? "/disc" : "/films/disc.iso"};
      EXPECT_EQ(RunProcess(2, const_cast<char**>(argv), RunSequence), 0) << name;
      bytes_read[run] = fake::CallCounts().bytes_read;
    }
    EXPECT_GT(bytes_read[1], bytes_read[0]) << name;
    EXPECT_LE(bytes_read[1], bytes_read[0] + 64 * 1024) << name << ": folder " << bytes_read[0] << " bytes";
  }
  if (checked == 0) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
}

}  // namespace

}  // namespace app
