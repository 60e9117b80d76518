// The reader on images made from the fixture discs (and the real discs when
// present): label, the VIDEO_TS listing against the folder, every file's
// bytes against the folder's file, and the bytes read to get there.
#include "image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "image/test_layout.h"

namespace {

namespace fs = std::filesystem;

// Every test here reads the fixture images: without them all are skipped.
class FixtureImages : public testing::Environment {
  void SetUp() override {
    if (image_test::ImagesMissing()) GTEST_SKIP() << image_test::kNoImages;
  }
};
const testing::Environment* const kFixtureImages = testing::AddGlobalTestEnvironment(new FixtureImages);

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
  explicit OpenImage(const std::string& path)
      : file(image::OpenImageFile(path)),
        watch(file ? (*file).Bytes() : platform::ByteSource{}),
        source(platform::WatchedBytes(watch)) {}
  platform::Result<image::ImageFile> file;
  platform::ReadWatch watch;
  platform::ByteSource source;
};

void CheckImage(const DiscFolder& disc, const Variant& variant) {
  const std::string path = image_test::ImageFolder() + "/" + disc.name + "-" + variant.suffix + ".iso";
  SCOPED_TRACE(path);
  OpenImage opened(path);
  ASSERT_TRUE(opened.file) << "no image (tools/make-fixture-images.sh): " << opened.file.error.text;
  const image::Disc found = image::ReadDisc(opened.source);
  EXPECT_LE(opened.watch.bytes_read, kMaxListingBytes);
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

  // All files at once (asked for in reverse), their file entries read in
  // disc order, each once: the runs OpenFile gives one by one.
  std::vector<const image::Entry*> all;
  for (const image::Entry& entry : found.entries) all.insert(all.begin(), &entry);
  const std::uint64_t listed = opened.watch.bytes_read;
  const std::vector<std::optional<image::Extent>> runs = image::ReadFileRuns(opened.source, found, all);
  EXPECT_LE(opened.watch.bytes_read - listed, variant.file_system == image::FileSystem::Udf ? all.size() * 2048 : 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto file = image::OpenFile(opened.source, found, *all[i]);
    ASSERT_TRUE(file && runs[i]) << all[i]->name;
    EXPECT_EQ(runs[i]->offset, file->start) << all[i]->name;
    EXPECT_EQ(runs[i]->length, file->size) << all[i]->name;
  }

  for (const image::Entry& entry : found.entries) {
    const auto file = image::OpenFile(opened.source, found, entry);
    ASSERT_TRUE(file) << entry.name;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size));
    const auto expected = image_test::ReadWholeFile(folder_files[entry.name].string());
    ASSERT_TRUE(platform::ReadExactly(*file, 0, bytes) && expected) << entry.name;
    EXPECT_TRUE(bytes == *expected) << entry.name << " differs from the folder's file";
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

// A label beyond ASCII comes out as UTF-8 from both wide encodings, and from
// the primary descriptor's bytes: as UTF-8 when the mastering tool copied the
// label's UTF-8 bytes there, else as Latin-1.
TEST(ImageTest, LabelsBeyondAsciiComeOutAsUtf8) {
  struct Case {
    const char* image;
    image::FileSystem file_system;
    const char* label;
  };
  const char* const proba =
      "Pr\xC3\xB3"
      "ba lemez";
  const char* const unnepely = "\xC3\x9CNNEP\xC3\x89LY";
  const Case cases[] = {
      {"accents-udf.iso", image::FileSystem::Udf, proba},        // OSTA compressed Unicode
      {"accents-joliet.iso", image::FileSystem::Joliet, proba},  // UCS-2
      {"utf8-xorriso.iso", image::FileSystem::Iso9660, unnepely},
      {"utf8-genisoimage.iso", image::FileSystem::Iso9660, unnepely},
      {"latin1-genisoimage.iso", image::FileSystem::Iso9660, "R\xC3\xA9gi film"},  // 0xE9
  };
  for (const Case& c : cases) {
    OpenImage opened(image_test::ImageFolder() + "/" + c.image);
    ASSERT_TRUE(opened.file) << c.image;
    const image::Disc found = image::ReadDisc(opened.source);
    EXPECT_EQ(found.status, image::Status::Found) << c.image;
    EXPECT_EQ(found.file_system, c.file_system) << c.image;
    EXPECT_EQ(found.label, c.label) << c.image;
  }
}

// Copies `stored` over a label field of `size` bytes at `offset`, the rest
// of the field filled with `padding`.
void PutLabel(std::vector<std::uint8_t>& image, std::size_t offset, std::size_t size,
              const std::vector<std::uint8_t>& stored, std::uint8_t padding) {
  for (std::size_t i = 0; i < size; ++i) image[offset + i] = i < stored.size() ? stored[i] : padding;
}

// A UDF logical volume identifier: a dstring of 128 bytes whose last byte
// counts the bytes in use.
void PutUdfLabel(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& stored) {
  const std::size_t lvd = image_test::LocateUdf(image).logical_volume;
  ASSERT_NE(lvd, 0u);
  PutLabel(image, lvd + 84, 127, stored, 0);
  image[lvd + 84 + 127] = static_cast<std::uint8_t>(stored.size());
  image_test::Retag(image, lvd);
}

// A control character in a label, on any of the three file systems, comes
// out as "_": the label goes into a line of the result file, which a CR or
// LF would end. Each row: an image as a mastering tool made it from the
// label "EVIL", CR, LF, "Length=999", or a fixture image whose label field
// was written over here.
TEST(ImageTest, ControlCharactersInLabelsBecomeUnderscores) {
  using Image = std::vector<std::uint8_t>;
  struct Case {
    const char* image;
    std::function<void(Image&)> label;  // writes the label; none: the image's own
    image::FileSystem file_system;
    std::string expected;
  };
  const Case cases[] = {
      {"evil-iso.iso", nullptr, image::FileSystem::Iso9660, "EVIL__Length=999"},  // xorriso keeps CR LF
      {"evil-joliet.iso", nullptr, image::FileSystem::Joliet, "EVIL__Length=999"},
      {"evil-udf.iso", nullptr, image::FileSystem::Udf, "EVIL__Length=999"},  // genisoimage writes "_" itself
      // Primary descriptor, one byte a character (Latin-1: 0x85 is U+0085).
      {"sample-iso.iso",
       [](Image& image) {
         PutLabel(image, image_test::LocateIso(image).primary + 40, 32, {'E', 0, 'X', 0x1B, 0x7F, 0x85, 0xC9}, ' ');
       },
       image::FileSystem::Iso9660, "E_X___\xC3\x89"},
      // The same field in UTF-8: U+0085 is C2 85 there.
      {"sample-iso.iso",
       [](Image& image) {
         PutLabel(image, image_test::LocateIso(image).primary + 40, 32, {0xC3, 0x89, '\r', 0xC2, 0x85, 'X'}, ' ');
       },
       image::FileSystem::Iso9660, "\xC3\x89__X"},
      // Joliet, UCS-2 padded with blanks.
      {"sample-joliet.iso",
       [](Image& image) {
         ASSERT_EQ(image[17 * 2048], 2) << "Joliet's descriptor is no longer at sector 17";
         PutLabel(image, 17 * 2048 + 40, 32, {0, 'A', 0, 0x0D, 0, 0x0A, 0, 0x9F, 0, 0xC9}, 0);
         for (std::size_t i = 10; i < 32; i += 2) image[17 * 2048 + 40 + i + 1] = ' ';
       },
       image::FileSystem::Joliet, "A___\xC3\x89"},
      // UDF, OSTA compression 8 and 16, NUL padding inside the dstring.
      {"sample-udf.iso",
       [](Image& image) {
         PutUdfLabel(image, {8, 'A', '\t', 'B', 0x7F, 0x85, 0xE9, 0x0D, 0x0A});
       },
       image::FileSystem::Udf, "A_B__\xC3\xA9__"},
      {"sample-udf.iso",
       [](Image& image) {
         PutUdfLabel(image, {8, 0xC3, 0x9C, '\n', 0xC2, 0x9F, 'N'});
       },
       image::FileSystem::Udf, "\xC3\x9C__N"},
      {"sample-udf.iso",
       [](Image& image) {
         PutUdfLabel(image, {16, 0, 'F', 0, 0x0D, 0, 0x0A, 0x00, 0x85, 0x01, 0x51, 0, ' ', 0, 0});
       },
       image::FileSystem::Udf, "F___\xC5\x91"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    auto bytes = image_test::ReadWholeFile(image_test::ImageFolder() + "/" + c.image);
    ASSERT_TRUE(bytes) << "no image (tools/make-fixture-images.sh)";
    if (c.label) c.label(*bytes);
    const std::span<const std::uint8_t> view(*bytes);
    const image::Disc found = image::ReadDisc(platform::MemoryBytes(view));
    EXPECT_EQ(found.status, image::Status::Found);
    EXPECT_EQ(found.file_system, c.file_system);
    EXPECT_EQ(found.label, c.expected);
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
