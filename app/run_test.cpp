// The whole run on the fake platform: for each failure injected at a system
// call, what reaches standard output, standard error and Lemezolv.out, and
// the exit code.
#include <gtest/gtest.h>

#include "app/entry.h"
#include "app/run.h"
#include "ifo/test_images.h"
#include "platform/fake.h"

namespace {

namespace fake = platform::fake;

const std::string kRule(79, '-');
const std::string kBanner = kRule + "\r\n" +
                            " Lemezadat   ---- Kiegeszites az Mozitar programhoz ----\r\n"
                            " Lemezolv 1.0.1 - a DVD-Video lemez fofilmjenek adatai\r\n"
                            " A VTS_xx_0.IFO allomanyokbol a Lemezolv.out allomanyba irja\r\n" +
                            kRule + "\r\n";
const std::string kUsage =
    " Hasznalat : Lemezolv PAR\r\n"
    "   PAR: A \"VTS_01_0.IFO\"-t tartalmazo lemezegyseg\r\n"
    "   ( automatikusan keresi a \"VIDEO_TS\" konyvtarban is\r\n";
const std::string kNotFound = " Nem talalom a \"VTS_01_0.IFO\" allomanyt a megadott utvonalon\r\n";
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
    "VER=1.0.1\r\n";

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
    "VER=1.0.1\r\n"
    "DISK_NAME=[film]\r\n";

std::string Report(const std::string& kind, const std::string& message) {
  return "Exception " + kind + " in module lemezolv at 00000000.\r\n" + message + "\r\n\r\n";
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
      {"a whole run", {"lemezolv", "/disc"}, [] {}, kBanner + kResult + "\r\n", "", kResult, 0},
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
       kBanner + kHungarianMorning + "\r\n",
       "",
       kHungarianMorning,
       0},
      {"no argument", {"lemezolv"}, [] {}, kBanner + kUsage, "", kEarlierResult, 0},
      {"a help switch", {"lemezolv", "/?"}, [] {}, kBanner + kUsage, "", kEarlierResult, 0},
      // The catalogue must not take the earlier disc's result for this one.
      {"no title-set file: an empty result", {"lemezolv", "/nowhere"}, [] {}, kBanner + kNotFound, "", "", 0},
      {"the settings file does not open",
       {"lemezolv", "/disc"},
       [] {
         fake::AddFile("Lemezolv.ini", "COMMENTS=x");
         fake::FailOpen("Lemezolv.ini", {13, "Permission denied"});
       },
       kBanner,
       Report("EFOpenError", "Cannot open file \"/current/Lemezolv.ini\". Permission denied."),
       kEarlierResult,
       1},
      {"the settings file is a FIFO: it fails at once",
       {"lemezolv", "/disc"},
       [] { fake::AddOther("Lemezolv.ini"); },
       kBanner,
       Report("EFOpenError", "Cannot open file \"/current/Lemezolv.ini\". Invalid argument."),
       kEarlierResult,
       1},
      {"the settings file opens but cannot be read",
       {"lemezolv", "/disc"},
       [] {
         fake::AddFile("Lemezolv.ini", "COMMENTS=x");
         fake::FailRead("Lemezolv.ini", 0, {5, "Input/output error"});
       },
       kBanner,
       Report("EInOutError", "Cannot read file \"/current/Lemezolv.ini\". Input/output error."),
       kEarlierResult,
       1},
      {"the result file cannot be created in the current folder",
       {"lemezolv", "/disc"},
       [] {
         fake::FailOpen(kTemporary, {13, "Permission denied."});
       },
       kBanner,
       Report("EFCreateError", "Cannot create file \"/current/Lemezolv.out\". Permission denied."),
       kEarlierResult,
       1},
      {"the result file is held open by another program",
       {"lemezolv", "/disc"},
       [] {
         fake::FailRename("Lemezolv.out", {32, "The process cannot access the file."});
       },
       kBanner,
       Report("EFCreateError", "Cannot create file \"/current/Lemezolv.out\". The process cannot access the file."),
       kEarlierResult,
       1},
      {"a folder in the place of the result file",
       {"lemezolv", "/disc"},
       [] { fake::AddFolder("Lemezolv.out"); },
       kBanner,
       Report("EFCreateError", "Cannot create file \"/current/Lemezolv.out\". Is a directory."),
       "<none>",
       1},
      {"the disk fills up half-way through the result: the earlier one stays whole",
       {"lemezolv", "/disc"},
       [] {
         fake::FailWrite(kTemporary, 40, {28, "No space left on device"});
       },
       kBanner,
       Report("EWriteError", "Stream write error."),
       kEarlierResult,
       1},
      {"a console that fails at its first line",
       {"lemezolv", "/disc"},
       [] {
         fake::SetStandardOutput(platform::OutputKind::CharacterDevice);
         fake::FailStandardOutput(0, {5, "Input/output error"});
       },
       "",
       Report("EInOutError", "I/O error 5 writing to standard output."),
       kEarlierResult,
       1},
      {"a console that fails after the banner",
       {"lemezolv", "/disc"},
       [] {
         fake::SetStandardOutput(platform::OutputKind::CharacterDevice);
         fake::FailStandardOutput(kBanner.size(), {5, "Input/output error"});
       },
       kBanner,
       Report("EInOutError", "I/O error 5 writing to standard output."),
       kResult,
       1},
      {"a pipe that fails when the held-back output goes out at the end",
       {"lemezolv", "/disc"},
       [] {
         fake::FailStandardOutput(0, {32, "Broken pipe"});
       },
       "",
       Report("EInOutError", "I/O error 32 writing to standard output."),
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

}  // namespace
