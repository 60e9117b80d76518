// The reader on images made from the fixture discs (and the real discs when
// present): label, the VIDEO_TS listing against the folder, every file's
// bytes against the folder's file, and the bytes read to get there.
#include "image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "image/test_layout.h"

namespace {

namespace fs = std::filesystem;

// Cost of finding VIDEO_TS and listing it, on top of what the title-set
// files themselves need.
constexpr std::uint64_t kMaxListingBytes = 64 * 1024;

struct Variant {
  const char* suffix;  // image file: DISC-SUFFIX.iso
  image::FileSystem file_system;
  bool lower_case;  // names and label as stored in lower case
};

const Variant kVariants[] = {
    {"udf", image::FileSystem::Udf, false},           // genisoimage -dvd-video -udf: the UDF side of the bridge
    {"iso", image::FileSystem::Iso9660, false},       // xorriso, ISO 9660 alone
    {"joliet", image::FileSystem::Joliet, false},     // xorriso -J: Joliet's tree is read
    {"lower-udf", image::FileSystem::Udf, true},      // video_ts/vts_01_0.ifo in UDF
    {"lower-iso", image::FileSystem::Iso9660, true},  // the same with -allow-lowercase
};

struct DiscFolder {
  std::string name;
  fs::path video_ts;
};

std::vector<DiscFolder> DiscFolders() {
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  const fs::path root = source == nullptr ? fs::path(".") : fs::path(source);
  std::vector<DiscFolder> discs;
  for (const fs::path& parent : {root / "test" / "discs", root / ".." / "shared" / "discs"}) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(parent, error)) {
      if (fs::is_directory(item.path() / "VIDEO_TS")) {
        discs.push_back({item.path().filename().string(), item.path() / "VIDEO_TS"});
      }
    }
  }
  std::sort(discs.begin(), discs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return discs;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string LabelOf(const std::string& disc, bool lower_case) {
  if (lower_case) return disc;
  std::string label = disc;
  for (char& c : label) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return label;
}

// Reads the image file through the platform layer, counting the bytes read.
struct OpenImage {
  explicit OpenImage(const std::string& path) : file(image::OpenImageFile(path)) {
    if (file) {
      source = image::FileSource(*file);
      source.bytes_read = &bytes_read;
    }
  }
  ~OpenImage() {
    if (file) image::CloseImageFile(*file);
  }
  platform::Result<image::ImageFile> file;
  image::Source source;
  std::uint64_t bytes_read = 0;
};

void CheckImage(const DiscFolder& disc, const Variant& variant) {
  const std::string path = image_test::ImageFolder() + "/" + disc.name + "-" + variant.suffix + ".iso";
  SCOPED_TRACE(path);
  OpenImage opened(path);
  ASSERT_TRUE(opened.file) << "no image (tools/make-fixture-images.sh): " << opened.file.error.text;
  const image::Disc found = image::ReadDisc(opened.source);
  EXPECT_LE(opened.bytes_read, kMaxListingBytes);
  ASSERT_EQ(found.status, image::Status::Found);
  EXPECT_EQ(found.file_system, variant.file_system);
  EXPECT_EQ(found.label, LabelOf(disc.name, variant.lower_case));

  // The folder's files under the names the image stores them by.
  std::map<std::string, fs::path> folder_files;
  std::vector<std::string> folder_names, image_names;
  for (const auto& item : fs::directory_iterator(disc.video_ts)) {
    const std::string name = item.path().filename().string();
    folder_names.push_back(variant.lower_case ? Lower(name) : name);
    folder_files[folder_names.back()] = item.path();
  }
  std::sort(folder_names.begin(), folder_names.end());
  for (const image::Entry& entry : found.entries) {
    image_names.push_back(entry.name);
    EXPECT_FALSE(entry.is_folder) << entry.name;
  }
  ASSERT_EQ(image_names, folder_names);

  for (const image::Entry& entry : found.entries) {
    const auto view = image::OpenFile(opened.source, found, entry);
    ASSERT_TRUE(view) << entry.name;
    const auto bytes = image::ReadView(opened.source, *view, 0, static_cast<std::size_t>(view->size));
    const auto expected = image_test::ReadWholeFile(folder_files[entry.name].string());
    ASSERT_TRUE(bytes && expected) << entry.name;
    EXPECT_TRUE(*bytes == *expected) << entry.name << " differs from the folder's file";
  }
}

TEST(ImageTest, FixtureImagesReadAsTheirFolders) {
  ASSERT_FALSE(image_test::ImageFolder().empty()) << "LEMEZOLV_IMAGE_DIR is not set";
  const auto discs = DiscFolders();
  ASSERT_GE(discs.size(), 3u);
  bool real_disc = false;
  for (const DiscFolder& disc : discs) {
    real_disc = real_disc || disc.name == "pal-lpcm-9vts";
    for (const Variant& variant : kVariants) CheckImage(disc, variant);
  }
  if (!real_disc) std::cout << "note: ../shared/discs is absent; only the fixture discs were read\n";
}

// A label beyond ASCII comes out as UTF-8 from both wide encodings.
TEST(ImageTest, LabelsBeyondAsciiComeOutAsUtf8) {
  struct Case {
    const char* image;
    image::FileSystem file_system;
  };
  const Case cases[] = {
      {"accents-udf.iso", image::FileSystem::Udf},        // OSTA compressed Unicode
      {"accents-joliet.iso", image::FileSystem::Joliet},  // UCS-2
  };
  for (const Case& c : cases) {
    OpenImage opened(image_test::ImageFolder() + "/" + c.image);
    ASSERT_TRUE(opened.file) << c.image;
    const image::Disc found = image::ReadDisc(opened.source);
    EXPECT_EQ(found.status, image::Status::Found) << c.image;
    EXPECT_EQ(found.file_system, c.file_system) << c.image;
    EXPECT_EQ(found.label,
              "Pr\xC3\xB3"
              "ba lemez")
        << c.image;
  }
}

// Names are found whatever their case, as the title-set search asks for them.
TEST(ImageTest, FindEntryIgnoresCase) {
  OpenImage opened(image_test::ImageFolder() + "/sample-lower-udf.iso");
  ASSERT_TRUE(opened.file);
  const image::Disc found = image::ReadDisc(opened.source);
  const image::Entry* entry = image::FindEntry(found, "VTS_01_0.IFO");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, "vts_01_0.ifo");
  EXPECT_EQ(image::FindEntry(found, "VTS_03_0.IFO"), nullptr);
}

TEST(ImageTest, FilesAndFoldersThatAreNoImage) {
  OpenImage folder(image_test::ImageFolder());
  EXPECT_FALSE(folder.file) << "a folder opens as an image";
  const char* source = std::getenv("LEMEZOLV_SOURCE_DIR");
  OpenImage text(std::string(source == nullptr ? "." : source) + "/README.md");
  ASSERT_TRUE(text.file);
  EXPECT_EQ(image::ReadDisc(text.source).status, image::Status::NotAnImage);
}

}  // namespace
