// Paths into disc images on the fake platform: the split, files opened by
// path in a folder, an image file or a block device, and the one kept disc.
#include "image/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/test_layout.h"
#include "platform/fake.h"

namespace {

namespace fake = platform::fake;

TEST(SplitImagePath, ImageAndNameInsideVideoTs) {
  struct Case {
    const char* path;
    bool split;
    const char* image;
    const char* name;
  };
  const Case cases[] = {
      {"/films/a.iso/VIDEO_TS/VTS_01_0.IFO", true, "/films/a.iso", "VTS_01_0.IFO"},
      {"/films/a.iso/VIDEO_TS/", true, "/films/a.iso", ""},  // the folder itself
      {"/films/a.iso/video_ts/vts_01_0.ifo", true, "/films/a.iso", "vts_01_0.ifo"},
      {"a.iso/VIDEO_TS/X", true, "a.iso", "X"},
      {"/dev/sr0/VIDEO_TS/VTS_01_0.BUP", true, "/dev/sr0", "VTS_01_0.BUP"},
      {"/films/a.iso/AUDIO_TS/VTS_01_0.IFO", false, "", ""},
      {"/films/a.iso/VIDEO_TS", false, "", ""},  // VIDEO_TS as the name, not the folder
      {"/films/a.iso/VIDEO_TSX/VTS_01_0.IFO", false, "", ""},
      {"VIDEO_TS/VTS_01_0.IFO", false, "", ""},  // no image before it
      {"/VIDEO_TS/VTS_01_0.IFO", false, "", ""},
      {"VTS_01_0.IFO", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const auto split = image::SplitImagePath(c.path);
    ASSERT_EQ(split.has_value(), c.split) << c.path;
    if (!split) continue;
    EXPECT_EQ(split->image, c.image) << c.path;
    EXPECT_EQ(split->name, c.name) << c.path;
  }
}

std::string FolderFile(const std::string& disc, const std::string& name) {
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  const auto bytes =
      image_test::ReadWholeFile(std::string(source ? source : ".") + "/test/discs/" + disc + "/VIDEO_TS/" + name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// The fixture images in the fake file tree, and the sample disc as a folder.
bool SetScene() {
  fake::Reset();
  image::ForgetImage();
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

TEST(OpenPathFile, FoldersImagesAndDevices) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  struct Case {
    const char* path;
    const char* disc;  // whose folder file the bytes must equal; null: the open fails
    const char* name;
  };
  const Case cases[] = {
      {"/disc/VIDEO_TS/VTS_01_0.IFO", "sample", "VTS_01_0.IFO"},  // a file of the file system
      {"/films/sample.iso/VIDEO_TS/VTS_01_0.IFO", "sample", "VTS_01_0.IFO"},
      {"/films/sample.iso/VIDEO_TS/VTS_02_0.BUP", "sample", "VTS_02_0.BUP"},
      {"/films/sample.iso/video_ts/vts_02_0.ifo", "sample", "VTS_02_0.IFO"},  // case ignored
      {"/films/lower.iso/VIDEO_TS/VTS_01_0.BUP", "sample", "VTS_01_0.BUP"},   // stored as vts_01_0.bup
      {"/dev/sr0/VIDEO_TS/VTS_01_0.IFO", "ntsc-mixed", "VTS_01_0.IFO"},       // an unmounted disc, ISO 9660
      {"/films/sample.iso/VIDEO_TS/VTS_09_0.IFO", nullptr, nullptr},
      {"/films/sample.iso/VIDEO_TS/", nullptr, nullptr},
      {"/films/sample.iso/AUDIO_TS/VTS_01_0.IFO", nullptr, nullptr},
      {"/films/notes.txt/VIDEO_TS/VTS_01_0.IFO", nullptr, nullptr},
      {"/films/fifo.iso/VIDEO_TS/VTS_01_0.IFO", nullptr, nullptr},  // neither waited for nor read
      {"/films/cut.iso/VIDEO_TS/VTS_01_0.IFO", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto file = image::OpenPathFile(c.path);
    ASSERT_EQ(file.value.has_value(), c.disc != nullptr) << c.path;
    if (!file) {
      EXPECT_EQ(file.error.code, 2) << c.path;  // the file system's error stands
      continue;
    }
    const std::string want = FolderFile(c.disc, c.name);
    ASSERT_EQ((*file).size, want.size()) << c.path;
    std::string got(want.size() + 100, '\0');
    const auto read = image::ReadPathFile(*file, 0, reinterpret_cast<std::uint8_t*>(got.data()), got.size());
    ASSERT_TRUE(read) << c.path;
    EXPECT_EQ(*read, want.size()) << c.path;  // no byte past the file's end
    got.resize(*read);
    EXPECT_EQ(got, want) << c.path;
    image::ClosePathFile(*file);
  }
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

TEST(OpenPathFile, TheImageIsReadOnce) {
  if (!SetScene()) GTEST_SKIP() << "no fixture images (the image_fixture_images test makes them)";
  ASSERT_NE(image::ImageDisc("/films/sample.iso"), nullptr);
  const std::uint64_t listing = fake::CallCounts().bytes_read;
  EXPECT_LE(listing, 64u * 1024);
  // Later asks take the kept disc; a title-set file costs its file entry
  // (one block) and its own bytes.
  ASSERT_NE(image::ImageDisc("/films/sample.iso"), nullptr);
  EXPECT_EQ(image::ImageLabel("/films/sample.iso/VIDEO_TS/"), "SAMPLE");
  EXPECT_EQ(image::ImageFolderFiles("/films/sample.iso/VIDEO_TS/"),
            (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO", "VTS_02_0.BUP",
                                      "VTS_02_0.IFO"}));
  EXPECT_EQ(fake::CallCounts().bytes_read, listing);
  const auto file = image::OpenPathFile("/films/sample.iso/VIDEO_TS/VTS_02_0.IFO");
  ASSERT_TRUE(file);
  EXPECT_EQ(fake::CallCounts().bytes_read, listing + 2048);
  image::ClosePathFile(*file);
  // Another image replaces the kept one.
  EXPECT_EQ(image::ImageLabel("/films/lower.iso/VIDEO_TS/"), "sample");
  EXPECT_EQ(image::ImageLabel("/dev/sr0/VIDEO_TS/"), "NTSC_MIXED");
  for (const char* not_an_image : {"/disc/VIDEO_TS/", "/films/notes.txt/VIDEO_TS/", "/films/fifo.iso/VIDEO_TS/",
                                   "/films/cut.iso/VIDEO_TS/", "/nowhere/VIDEO_TS/"}) {
    EXPECT_EQ(image::ImageLabel(not_an_image), std::nullopt) << not_an_image;
    EXPECT_EQ(image::ImageFolderFiles(not_an_image), std::nullopt) << not_an_image;
  }
  EXPECT_EQ(fake::CallCounts().open_handles, 0);
}

}  // namespace
