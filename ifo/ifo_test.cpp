// Tests of the ten calls on files: damaged title-set files with and without a
// good .BUP under each open mode, handles, and the real PAL disc.
#include "ifo/ifo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "ifo/files.h"
#include "ifo/test_images.h"
#include "ifo/vtsi.h"

namespace {

namespace fs = std::filesystem;
using ifo_test::kImageFirstPointer;
using ifo_test::kImagePgcit;
using ifo_test::Put16;
using ifo_test::Put32;

// A fresh folder under the system's temporary folder, removed afterwards.
class IfoLibraryTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named after the test; removing it first clears anything left by
  // an earlier run that did not finish.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("lemezolv-ifo-") + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  // aspi_Done empties the handle table, the texts and the session access, so the next test starts
  // again at handle 1 with plain files. The error_code overload keeps a failed removal from
  // throwing during teardown.
  void TearDown() override {
    aspi_Done();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Writes the bytes to a file in the test folder, replacing any earlier one, and returns the full
  // path to pass to ifoOpen.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  fs::path folder_;
};

// The title set the damaged cases start from: 1:31, one English AC3 stream.
std::vector<std::uint8_t> IfoImage() {
  // The default chain time bytes 0x01 0x31 are read by BcdValue as 1 hour 31 minutes, which is
  // kIfo below.
  ifo_test::ImageSpec spec;
  spec.audio = {{0x04, 0x05, 'e', 'n', 0, 1, 0, 0}};
  return ifo_test::MakeVtsiImage(spec);
}

// The good backup copy, told apart by its time: 2:03.
std::vector<std::uint8_t> BackupImage() {
  ifo_test::ImageSpec spec;
  spec.audio = {{0x04, 0x05, 'e', 'n', 0, 1, 0, 0}};
  // 0x02 0x03 gives 2:3, since minutes print without a leading zero. The frames byte 0x64 has
  // units nibble 4, so IsBcdTime accepts it and this copy shows no damage.
  spec.chain_times = {{0x02, 0x03, 0x55, 0x64}};
  return ifo_test::MakeVtsiImage(spec);
}

// What ifodump would show of the first chain: handle 0 as "fail", else
// chain count and time.
std::string Outcome(IfoHandle handle) {
  // Only chain 0 is asked for. Its time was kept at open, so no second read of the file takes
  // place.
  if (handle == 0) return "fail";
  PgcTime time{};
  const int chains = ifoGetNumPGCI(handle);
  if (chains < 1) return "pgcs 0";
  ifoGetPGCIInfo(handle, 0, &time);
  return "pgcs " + std::to_string(chains) + " time " + std::to_string(time.hours) + ":" + std::to_string(time.minutes);
}

// Missing writes no .IFO at all; Folder puts a directory at the .IFO path, so opening it as a file
// fails.
enum class File { Image, Missing, Folder };

// damage is called only for Image rows, which is why Missing and Folder rows leave it null.
struct DamagedFileCase {
  const char* name;
  File file;
  void (*damage)(std::vector<std::uint8_t>&);
  // Outcome under flags 0, 4 and 132 without a .BUP, then 4 and 132 with a
  // good .BUP beside it (flags 0 never reads the .BUP).
  const char* lenient;
  const char* backup_only;
  const char* strict;
  const char* backup_with_bup;
  const char* strict_with_bup;
};

constexpr const char* kFail = "fail";
constexpr const char* kIfo = "pgcs 1 time 1:31";
// The expected strings are written exactly as Outcome builds them.
constexpr const char* kBup = "pgcs 1 time 2:3";

// In the stream-count rows only kFaultStreamCount is set: without IFO_STRICT the .IFO is still
// kept, but a good .BUP is preferred when flag 4 is set. The chain-table rows keep the header but
// no usable chain table, so a lenient open shows pgcs 0.
const DamagedFileCase kDamagedFiles[] = {
    {"good file", File::Image, [](auto&) {}, kIfo, kIfo, kIfo, kIfo, kIfo},
    {"no file", File::Missing, nullptr, kFail, kFail, kFail, kBup, kBup},
    {"empty file", File::Image, [](auto& image) { image.clear(); }, kFail, kFail, kFail, kBup, kBup},
    {"100 bytes", File::Image, [](auto& image) { image.resize(100); }, kFail, kFail, kFail, kBup, kBup},
    {"wrong identifier", File::Image, [](auto& image) { std::memcpy(image.data(), "DVDVIDEO-VMG", 12); }, kFail, kFail,
     kFail, kBup, kBup},
    {"stream counts 0xFFFF", File::Image,
     [](auto& image) {
       // 0xFFFF is far over the limits of 8 audio and 32 subpicture streams, so ReadTitleSet sets
       // kFaultStreamCount.
       Put16(image, ifo::VtsiMat::kAudioCountAt, 0xFFFF);
       Put16(image, ifo::VtsiMat::kSubpictureCountAt, 0xFFFF);
     },
     kIfo, kIfo, kFail, kBup, kBup},
    {"chain table past the end", File::Image, [](auto& image) { Put32(image, ifo::VtsiMat::kVtsPgcitAt, 1000); },
     "pgcs 0", "pgcs 0", kFail, kBup, kBup},
    {"chain offset past the table", File::Image, [](auto& image) { Put32(image, kImageFirstPointer + 4, 0x1000); },
     "pgcs 0", "pgcs 0", kFail, kBup, kBup},
    // Hours 0x1A and minutes 0x7F decode nibble by nibble: 1*10+10 and 7*10+15.
    {"non-BCD time bytes", File::Image,
     [](auto& image) {
       // The +8 skips the single 8-byte search pointer and lands on the chain header; this test
       // writes the hours and minutes at bytes 4 and 5 of that header.
       image[kImageFirstPointer + 8 + 4] = 0x1A;
       image[kImageFirstPointer + 8 + 5] = 0x7F;
     },
     "pgcs 1 time 20:85", "pgcs 1 time 20:85", kFail, kBup, kBup},
    {"a folder named VTS_02_0.IFO", File::Folder, nullptr, kFail, kFail, kFail, kBup, kBup},
};

// Every row is run twice, without and then with a good .BUP, and opened under each of the three
// flag values in turn.
TEST_F(IfoLibraryTest, DamagedFiles) {
  for (const DamagedFileCase& row : kDamagedFiles) {
    SCOPED_TRACE(row.name);
    for (const bool with_bup : {false, true}) {
      // The folder is emptied each time, so a .BUP written in the with_bup pass cannot leak into
      // the next row's pass without one.
      fs::remove_all(folder_);
      fs::create_directories(folder_);
      const std::string path = (folder_ / "VTS_02_0.IFO").string();
      if (row.file == File::Image) {
        auto image = IfoImage();
        row.damage(image);
        Write("VTS_02_0.IFO", image);
      } else if (row.file == File::Folder) {
        fs::create_directory(path);
      }
      if (with_bup) Write("VTS_02_0.BUP", BackupImage());

      // Flags 4 is IFO_USE_BACKUP, and 132 is IFO_STRICT (128) plus 4. Flags 0 never looks at the
      // .BUP, so lenient is expected on both passes.
      EXPECT_EQ(Outcome(ifoOpen(path.c_str(), 0)), row.lenient) << "flags 0, .BUP " << with_bup;
      EXPECT_EQ(Outcome(ifoOpen(path.c_str(), 4)), with_bup ? row.backup_with_bup : row.backup_only)
          << "flags 4, .BUP " << with_bup;
      EXPECT_EQ(Outcome(ifoOpen(path.c_str(), 132)), with_bup ? row.strict_with_bup : row.strict)
          << "flags 132, .BUP " << with_bup;
    }
  }
}

// The counts stay at 0xFFFF, but AudioStreams and SubpictureStreams cap them at 8 and 32.
// Subpicture 31 has all-zero attribute bytes in the image, which describe as "xx undefined".
TEST_F(IfoLibraryTest, LenientModeCapsStreamCounts) {
  auto image = IfoImage();
  Put16(image, ifo::VtsiMat::kAudioCountAt, 0xFFFF);
  Put16(image, ifo::VtsiMat::kSubpictureCountAt, 0xFFFF);
  const std::string path = Write("VTS_01_0.IFO", image);
  const IfoHandle handle = ifoOpen(path.c_str(), 0);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(ifoGetNumAudio(handle), 8);
  EXPECT_EQ(ifoGetNumSubPic(handle), 32);
  EXPECT_STREQ(ifoGetAudioDesc(handle, 0), "en AC3 6ch 48kHz normal");
  EXPECT_STREQ(ifoGetSubPicDesc(handle, 31), "xx undefined");
}

// Discs mounted on Linux may show their names in lower case.
TEST_F(IfoLibraryTest, FindsALowerCaseBackup) {
  // Cutting the image to 100 bytes makes the .IFO fail. BackupPath then asks for VTS_03_0.BUP,
  // which only the lookup by last name in PlainFiles can find under its lower-case spelling.
  auto image = IfoImage();
  image.resize(100);
  const std::string path = Write("VTS_03_0.IFO", image);
  Write("vts_03_0.bup", BackupImage());
  EXPECT_EQ(Outcome(ifoOpen(path.c_str(), IFO_USE_BACKUP)), kBup);
}

TEST_F(IfoLibraryTest, BadHandlesAndChains) {
  const std::string path = Write("VTS_01_0.IFO", IfoImage());
  const IfoHandle handle = ifoOpen(path.c_str(), IFO_USE_BACKUP);
  ASSERT_EQ(handle, 1u);
  // 0 is never a handle, 2 is one past the single entry, and 0xFFFFFFFF is the largest value; Find
  // rejects all three.
  for (const IfoHandle bad : {IfoHandle{0}, IfoHandle{2}, IfoHandle{0xFFFFFFFF}}) {
    EXPECT_EQ(ifoGetNumPGCI(bad), 0);
    EXPECT_EQ(ifoGetNumAudio(bad), 0);
    EXPECT_EQ(ifoGetNumSubPic(bad), 0);
    EXPECT_STREQ(ifoGetVideoDesc(bad), "");
    EXPECT_STREQ(ifoGetAudioDesc(bad, 0), "");
    EXPECT_STREQ(ifoGetSubPicDesc(bad, 0), "");
  }
  // The image has one audio stream and no subpictures, so these indexes are out of range and the
  // calls give empty strings.
  EXPECT_STREQ(ifoGetAudioDesc(handle, 1), "");
  EXPECT_STREQ(ifoGetAudioDesc(handle, -1), "");
  EXPECT_STREQ(ifoGetSubPicDesc(handle, 0), "");

  // Every failing call fills the whole record with zeros and a null block.
  const struct {
    IfoHandle handle;
    int chain;
  } failing[] = {{0, 0}, {2, 0}, {handle, 1}, {handle, -1}};
  for (const auto& call : failing) {
    PgcTime time;
    // The 0xAB fill shows any field left unwritten; ifoGetPGCIInfo zeroes the record before any
    // check. Chain 1 fails because the image has only one chain.
    std::memset(&time, 0xAB, sizeof time);
    EXPECT_EQ(ifoGetPGCIInfo(call.handle, call.chain, &time), 0);
    EXPECT_EQ(time.hours, 0);
    EXPECT_EQ(time.minutes, 0);
    EXPECT_EQ(time.block, nullptr);
  }
  PgcTime time;
  std::memset(&time, 0xAB, sizeof time);
  EXPECT_EQ(ifoGetPGCIInfo(handle, 0, &time), 1);
  EXPECT_EQ(time.hours, 1);
  EXPECT_EQ(time.minutes, 31);
  EXPECT_EQ(time.block, nullptr);
}

TEST_F(IfoLibraryTest, LaterChainsAreReadWhenAskedFor) {
  ifo_test::ImageSpec spec;
  // Only chain 0 is read at open. Asking for chain 2 reads its search pointer and header afresh,
  // and 0x01 0x59 gives 1:59. Chain 3 equals the chain count, so it is refused.
  spec.chain_times = {{0x00, 0x05, 0, 0}, {0x00, 0x45, 0, 0}, {0x01, 0x59, 0, 0}};
  const std::string path = Write("VTS_04_0.IFO", ifo_test::MakeVtsiImage(spec));
  const IfoHandle handle = ifoOpen(path.c_str(), 0);
  ASSERT_EQ(ifoGetNumPGCI(handle), 3);
  PgcTime time{};
  EXPECT_EQ(ifoGetPGCIInfo(handle, 2, &time), 1);
  EXPECT_EQ(time.hours, 1);
  EXPECT_EQ(time.minutes, 59);
  EXPECT_EQ(ifoGetPGCIInfo(handle, 3, &time), 0);
}

// Each handle reads its later chains through the access it was opened with,
// whatever is current then; aspi_Done puts the default access back.
TEST_F(IfoLibraryTest, AHandleKeepsItsAccess) {
  // The in-memory image's chain 1 is 2:10, while the file on disk has 0:07. Since MemoryFile
  // ignores the path, the same path opens either one, depending on the access that is current.
  ifo_test::ImageSpec spec;
  spec.chain_times = {{0x00, 0x05, 0, 0}, {0x02, 0x10, 0, 0}};
  const std::vector<std::uint8_t> in_memory = ifo_test::MakeVtsiImage(spec);
  const std::span<const std::uint8_t> bytes(in_memory);
  spec.chain_times = {{0x00, 0x06, 0, 0}, {0x00, 0x07, 0, 0}};
  const std::string path = Write("VTS_01_0.IFO", ifo_test::MakeVtsiImage(spec));

  ifo::SetFileAccess(ifo::MemoryFile(bytes));
  const IfoHandle from_memory = ifoOpen(path.c_str(), 0);
  ifo::SetFileAccess(ifo::PlainFiles());
  const IfoHandle from_file = ifoOpen(path.c_str(), 0);
  // The current access is switched to the other one before each later-chain read, so a correct
  // result proves the handle used the access it kept.
  ifo::SetFileAccess(ifo::MemoryFile(bytes));
  PgcTime time{};
  ASSERT_EQ(ifoGetPGCIInfo(from_file, 1, &time), 1);
  EXPECT_EQ(time.minutes, 7) << "read through the file system, where it was opened";
  ifo::SetFileAccess(ifo::PlainFiles());
  ASSERT_EQ(ifoGetPGCIInfo(from_memory, 1, &time), 1);
  EXPECT_EQ(time.hours, 2) << "read from memory, where it was opened";
  EXPECT_EQ(time.minutes, 10);

  ifo::SetFileAccess(ifo::MemoryFile(bytes));
  // MemoryFile is current just before aspi_Done, so the 0:07 result shows that aspi_Done put plain
  // files back.
  aspi_Done();
  EXPECT_TRUE(aspi_Init());
  ASSERT_EQ(ifoGetPGCIInfo(ifoOpen(path.c_str(), 0), 1, &time), 1);
  EXPECT_EQ(time.minutes, 7) << "the default access after aspi_Done";
}

// Texts stay where they are while later files open, and handles end with
// aspi_Done.
TEST_F(IfoLibraryTest, TextsLiveUntilDone) {
  const std::string path = Write("VTS_01_0.IFO", IfoImage());
  const IfoHandle first = ifoOpen(path.c_str(), 0);
  const char* video = ifoGetVideoDesc(first);
  const char* audio = ifoGetAudioDesc(first, 0);
  // 200 more opens grow the handle vector, which may reallocate. The texts sit in the deque, so
  // the pointers taken above still point at the same strings.
  for (int i = 0; i < 200; ++i) ASSERT_NE(ifoOpen(path.c_str(), 0), 0u);
  EXPECT_STREQ(video, "PAL 720x576 4:3 MPEG-2 25fps");
  EXPECT_STREQ(audio, "en AC3 6ch 48kHz normal");
  // 1 + 200 opens came before this one, so it gets handle 202.
  EXPECT_EQ(ifoOpen(path.c_str(), 0), 202u);
  aspi_Done();
  // aspi_Done empties the table, so the old handle is now out of range and gives 0. Numbering
  // restarts at 1.
  EXPECT_EQ(ifoGetNumPGCI(first), 0);
  EXPECT_TRUE(aspi_Init());
  EXPECT_EQ(ifoOpen(path.c_str(), 0), 1u);
}

// The real PAL disc: every title set's first chain as lsdvd reads it.
TEST(IfoRealDiscTest, PalLpcmNineTitleSets) {
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  // The disc is looked for under LEMEZOLV_SOURCE_DIR, or relative to the working folder when that
  // is unset or wrong; the test is skipped when neither is there.
  fs::path folder = fs::path(source ? source : "..") / ".." / "shared" / "discs" / "pal-lpcm-9vts" / "VIDEO_TS";
  if (!fs::is_directory(folder)) folder = fs::path("..") / ".." / "shared" / "discs" / "pal-lpcm-9vts" / "VIDEO_TS";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "real disc data not found: " << folder.string();

  // Whole minutes of each title set's first chain (lsdvd: 0:00:07.600, ... 2:03:55.960, 0:00:04.040).
  const int hours[] = {0, 0, 0, 0, 0, 0, 0, 2, 0};
  const int minutes[] = {0, 0, 0, 0, 0, 0, 0, 3, 0};
  for (int set = 1; set <= 9; ++set) {
    // A .BUP path has no .IFO extension, so BackupPath gives nothing and the .BUP is judged alone.
    // IFO_STRICT then requires each copy to read without faults.
    for (const char* extension : {".IFO", ".BUP"}) {
      const std::string path = (folder / ("VTS_0" + std::to_string(set) + "_0" + extension)).string();
      SCOPED_TRACE(path);
      const IfoHandle handle = ifoOpen(path.c_str(), IFO_STRICT | IFO_USE_BACKUP);
      ASSERT_NE(handle, 0u);
      ASSERT_EQ(ifoGetNumPGCI(handle), 1);
      PgcTime time{};
      EXPECT_EQ(ifoGetPGCIInfo(handle, 0, &time), 1);
      EXPECT_EQ(time.hours, hours[set - 1]);
      EXPECT_EQ(time.minutes, minutes[set - 1]);
      EXPECT_STREQ(ifoGetVideoDesc(handle), "PAL 720x576 4:3 MPEG-2 25fps");
      ASSERT_EQ(ifoGetNumAudio(handle), 1);
      EXPECT_STREQ(ifoGetAudioDesc(handle, 0), "xx LPCM 2ch 48kHz undefined");
      EXPECT_EQ(ifoGetNumSubPic(handle), 0);
    }
  }
  // The menu file is no title-set file.
  EXPECT_EQ(ifoOpen((folder / "VIDEO_TS.IFO").string().c_str(), 0), 0u);
}

}  // namespace
