// Disc views on the fake platform: files opened through a view of a
// folder, an image file or a block device; an image opened and read once.
#include "disc/view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ifo/files.h"
#include "ifo/ifo.h"
#include "image/test_layout.h"
#include "image/udf_volume.h"
#include "platform/fake.h"

namespace disc {

namespace {

namespace fake = platform::fake;

std::string FolderFile(const std::string& disc, const std::string& name) {
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  const auto bytes =
      image_test::ReadWholeFile(std::string(source ? source : ".") + "/test/discs/" + disc + "/VIDEO_TS/" + name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// The fixture images in the fake file tree, and the sample disc as a folder.
bool SetScene() {
  fake::Reset();
  const std::string folder = image_test::ImageFolder();
  const auto udf = image_test::ReadWholeFile(folder + "/sample-udf.iso");
  const auto lower = image_test::ReadWholeFile(folder + "/sample-lower-udf.iso");
  const auto iso = image_test::ReadWholeFile(folder + "/ntsc-mixed-iso.iso");
  if (!udf || !lower || !iso) return false;
  fake::AddFile("/films/sample.iso", *udf);
  fake::AddFile("/films/lower.iso", *lower);
  fake::AddDevice("/dev/sr0", *iso);
  fake::AddFile("/films/notes.txt", std::string(64 * 1024, 'x'));
  fake::AddOther("/films/fifo.iso");
  fake::AddFile("/films/cut.iso", std::vector<std::uint8_t>(udf->begin(), udf->begin() + 17 * 2048));
  fake::AddFile("/disc/VIDEO_TS/VTS_01_0.IFO", FolderFile("sample", "VTS_01_0.IFO"));
  return true;
}

// The bytes of the file `path` names, read through the view's file access;
// "<none>" when it does not open.
std::string ReadThrough(const DiscView& view, const std::string& path) {
  const ifo::FileAccess access = ViewFileAccess(view);
  const auto file = access.open(path);
  if (!file) return "<none>";
  std::string got(file->size + 100, '\0');
  const auto read = platform::ReadBytes(*file, 0, std::span(reinterpret_cast<std::uint8_t*>(got.data()), got.size()));
  access.close(*file);
  if (!read) return "<read fails>";
  got.resize(*read);  // no byte past the file's end
  return got;
}

TEST(DiscView, FilesOfFoldersImagesAndDevices) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  struct Case {
    const char* view;  // a folder (ending in "/") or an image
    const char* path;
    const char* disc;  // whose folder file the bytes must equal; null: the open fails
    const char* name;
  };
  const Case cases[] = {
      {"/disc/VIDEO_TS/", "/disc/VIDEO_TS/VTS_01_0.IFO", "sample", "VTS_01_0.IFO"},  // a file of the file system
      {"/disc/VIDEO_TS/", "/disc/VIDEO_TS/vts_01_0.ifo", "sample", "VTS_01_0.IFO"},  // found in another case
      {"/disc/VIDEO_TS/", "/disc/VIDEO_TS/VTS_01_0.BUP", nullptr, nullptr},
      {"/films/sample.iso", "/films/sample.iso/VIDEO_TS/VTS_01_0.IFO", "sample", "VTS_01_0.IFO"},
      {"/films/sample.iso", "/films/sample.iso/VIDEO_TS/VTS_02_0.BUP", "sample", "VTS_02_0.BUP"},
      {"/films/sample.iso", "/films/sample.iso/VIDEO_TS/vts_02_0.ifo", "sample", "VTS_02_0.IFO"},  // case ignored
      {"/films/lower.iso", "/films/lower.iso/VIDEO_TS/VTS_01_0.BUP", "sample",
       "VTS_01_0.BUP"},                                                              // stored as vts_01_0.bup
      {"/dev/sr0", "/dev/sr0/VIDEO_TS/VTS_01_0.IFO", "ntsc-mixed", "VTS_01_0.IFO"},  // an unmounted disc, ISO 9660
      {"/films/sample.iso", "/films/sample.iso/VIDEO_TS/VTS_09_0.IFO", nullptr, nullptr},
      {"/films/sample.iso", "/films/sample.iso/VIDEO_TS/", nullptr, nullptr},  // the folder itself
      {"/films/sample.iso", "/films/sample.iso/AUDIO_TS/VTS_01_0.IFO", nullptr, nullptr},
      {"/films/sample.iso", "/films/lower.iso/VIDEO_TS/VTS_01_0.IFO", nullptr, nullptr},  // another image's file
      {"/films/sample.iso", "/disc/VIDEO_TS/VTS_01_0.IFO", nullptr, nullptr},  // nor a file of the file system
  };
  for (const Case& c : cases) {
    const std::string where = c.view;
    const auto view = where.back() == '/' ? OpenFolderView(where) : OpenImageView(where);
    ASSERT_TRUE(view) << c.view;
    EXPECT_EQ(ReadThrough(*view, c.path), c.disc ? FolderFile(c.disc, c.name) : "<none>") << c.path;
  }
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

TEST(DiscView, WhatIsNoView) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  fake::AddFile("/bare/VTS_01_0.BUP", "x");
  for (const char* folder : {"/disc/", "/bare/", "/nowhere/"}) EXPECT_FALSE(OpenFolderView(folder)) << folder;
  for (const char* image : {"/disc/VIDEO_TS/VTS_01_0.IFO", "/disc", "/films/notes.txt", "/films/fifo.iso",
                            "/films/cut.iso", "/films/missing.iso"}) {
    EXPECT_FALSE(OpenImageView(image)) << image;
  }
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

// The image is opened once and its descriptors read once: the listing, the
// label and a title-set file's place cost nothing more (the file entries of
// the title-set files are read with the listing), and opening the file reads
// nothing: its bytes are read as the reader asks for them.
TEST(DiscView, TheImageIsOpenedAndReadOnce) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  {
    const auto view = OpenImageView("/films/sample.iso");
    ASSERT_TRUE(view);
    const std::uint64_t listing = fake::CallCounts().bytes_read;
    EXPECT_LE(listing, 64u * 1024);
    EXPECT_EQ(view->title_set_folder, "/films/sample.iso/VIDEO_TS/");
    EXPECT_EQ(DiskTag(*view), "[SAMPLE]");
    EXPECT_EQ(TitleSetFiles(*view), (std::vector<std::string>{"VTS_01_0.IFO", "VTS_02_0.IFO"}));
    EXPECT_EQ(fake::CallCounts().bytes_read, listing);
    const ifo::FileAccess access = ViewFileAccess(*view);
    const auto file = access.open("/films/sample.iso/VIDEO_TS/VTS_02_0.IFO");
    ASSERT_TRUE(file);
    EXPECT_EQ(fake::CallCounts().bytes_read, listing);
    access.close(*file);
    EXPECT_EQ(fake::CallCounts().opens, 1);
    EXPECT_EQ(fake::CallCounts().open_handles, 1);  // until the view goes
  }
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
  // Each image's own label, as stored; a folder has none off a drive letter.
  EXPECT_EQ(DiskTag(*OpenImageView("/films/lower.iso")), "[sample]");
  EXPECT_EQ(DiskTag(*OpenImageView("/dev/sr0")), "[NTSC_MIXED]");
  EXPECT_EQ(DiskTag(*OpenFolderView("/disc/VIDEO_TS/")), std::nullopt);
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

// The file entries of the title-set files are read with the listing, each by
// itself, so that a file entry that cannot be read fails its own file only
// (VTS_02's .BUP then serves).
TEST(DiscView, AFileEntryThatCannotBeReadFailsItsFileAlone) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  const auto bytes = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-udf.iso");
  ASSERT_TRUE(bytes);
  const platform::ByteSource memory = platform::MemoryBytes(*bytes);
  const image::Disc disc = image::ReadDisc(memory);
  const image::Entry* entry = image::FindEntry(disc, "VTS_02_0.IFO");
  ASSERT_TRUE(entry != nullptr && entry->udf);
  const auto at = image::udf::BlockOffset(disc.partitions, {entry->icb_block, entry->icb_partition}, 1);
  ASSERT_TRUE(at);
  fake::FailRead("/films/sample.iso", *at, {5, "Input/output error"});
  const auto view = OpenImageView("/films/sample.iso");
  ASSERT_TRUE(view);
  const std::string folder = "/films/sample.iso/VIDEO_TS/";
  EXPECT_EQ(ReadThrough(*view, folder + "VTS_01_0.IFO"), FolderFile("sample", "VTS_01_0.IFO"));
  EXPECT_EQ(ReadThrough(*view, folder + "VTS_02_0.IFO"), "<none>");
  EXPECT_EQ(ReadThrough(*view, folder + "VTS_02_0.BUP"), FolderFile("sample", "VTS_02_0.BUP"));
}

// The sectors read ahead of the anchor (32 to 47) hold the volume descriptor
// sequence in 32 to 37 on the sample image: a sector after it that cannot be
// read fails the read ahead, which says nothing. The sequence is then read
// where it lies, and the image reads as before; a file that is no image
// stays no disc, not a disc that cannot be read.
TEST(DiscView, AReadAheadThatFailsSaysNothing) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  fake::AddFile("/films/long.txt", std::string(128 * 1024, 'x'));
  for (const char* path : {"/films/sample.iso", "/films/long.txt"}) {
    fake::FailRead(path, 40 * 2048, {5, "Input/output error"});
  }
  const auto view = OpenImageView("/films/sample.iso");
  ASSERT_TRUE(view);
  EXPECT_EQ(std::get<ImageView>(view->kind).disc.file_system, image::FileSystem::Udf);
  EXPECT_EQ(ReadThrough(*view, "/films/sample.iso/VIDEO_TS/VTS_02_0.IFO"), FolderFile("sample", "VTS_02_0.IFO"));
  const auto none = OpenImageView("/films/long.txt");
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.refusal);
}

// A VIDEO_TS of more entries than a disc holds reads as its folder would, as
// far as the reader reads a directory (1 MiB); one larger than that is
// refused with the limit named, never taken for an image without a disc.
TEST(DiscView, AListingLargerThanTheReaderReadsIsRefused) {
  fake::Reset();
  auto grown = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-iso.iso");
  if (!grown) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  auto too_large = grown;
  image_test::AddIsoFiles(*grown, 5000);
  image_test::AddIsoFiles(*too_large, 9000);
  fake::AddFile("/films/grown.iso", *grown);
  fake::AddFile("/films/too-large.iso", *too_large);
  const auto view = OpenImageView("/films/grown.iso");
  ASSERT_TRUE(view);
  EXPECT_EQ(std::get<ImageView>(view->kind).disc.entries.size(), 5006u);
  EXPECT_EQ(TitleSetFiles(*view), (std::vector<std::string>{"VTS_01_0.IFO", "VTS_02_0.IFO"}));
  EXPECT_EQ(ReadThrough(*view, "/films/grown.iso/VIDEO_TS/VTS_02_0.IFO"), FolderFile("sample", "VTS_02_0.IFO"));
  const auto refused = OpenImageView("/films/too-large.iso");
  EXPECT_FALSE(refused);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(refused.refusal->kind, platform::ErrorKind::InOut);
  EXPECT_EQ(refused.refusal->message,
            "Cannot read file \"/films/too-large.iso\". Its root or VIDEO_TS folder takes more than 1 MiB, the most "
            "the tool reads of a folder");
}

// A handle opened through an image view keeps reading the image after the
// scan has ended and the reader's access is the default again (plain files,
// where the path names nothing): the title set's second chain (3:00, pal-ties
// VTS_04) is read from the image, not given as 0.
TEST(DiscView, AHandleReadsItsImageAfterTheScan) {
  fake::Reset();
  const auto bytes = image_test::ReadWholeFile(image_test::ImageFolder() + "/pal-ties-udf.iso");
  if (!bytes) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  fake::AddFile("/films/ties.iso", *bytes);
  const auto view = OpenImageView("/films/ties.iso");
  ASSERT_TRUE(view);
  aspi_Init();
  ifo::SetFileAccess(ViewFileAccess(*view));
  const IfoHandle handle = ifoOpen("/films/ties.iso/VIDEO_TS/VTS_04_0.IFO", IFO_USE_BACKUP);
  ifo::SetFileAccess(ifo::PlainFiles());  // the default again, as after the scan
  ASSERT_EQ(ifoGetNumPGCI(handle), 2);
  PgcTime time{};
  EXPECT_EQ(ifoGetPGCIInfo(handle, 1, &time), 1);
  EXPECT_EQ(time.hours, 3);
  EXPECT_EQ(time.minutes, 0);
  aspi_Done();
}

TEST(FolderOnDriveLetter, SecondCharacterIsAColon) {
  EXPECT_TRUE(FolderOnDriveLetter("D:\\VIDEO_TS\\"));
  EXPECT_TRUE(FolderOnDriveLetter("d:\\"));
  EXPECT_TRUE(FolderOnDriveLetter("1:"));  // whatever the first character
  EXPECT_FALSE(FolderOnDriveLetter("\\\\server\\films\\VIDEO_TS\\"));
  EXPECT_FALSE(FolderOnDriveLetter("VIDEO_TS\\"));
  EXPECT_FALSE(FolderOnDriveLetter(".\\"));
  EXPECT_FALSE(FolderOnDriveLetter(":\\"));
  EXPECT_FALSE(FolderOnDriveLetter(""));
}

// A drive letter's folder takes the drive's label, its case after the
// letter's; a drive that cannot be read gives the empty tag.
TEST(DiscView, TheDriveLabelOfAFolder) {
  fake::Reset();
  fake::AddFile("D:/VIDEO_TS/VTS_01_0.IFO", "x");
  fake::AddFile("e:/VTS_01_0.IFO", "x");
  fake::SetVolumeLabel('D', "Film");
  EXPECT_EQ(DiskTag(*OpenFolderView("D:/VIDEO_TS/")), "[FILM]");
  EXPECT_EQ(DiskTag(*OpenFolderView("e:/")), "[]");
}

}  // namespace

}  // namespace disc
