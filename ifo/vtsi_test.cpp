// Tests of the VTSI parser on byte images built here: good images, damaged
// ones, bounded reading, and reading of later chains.
#include "ifo/vtsi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "ifo/test_images.h"

namespace {

using ifo_test::kImageFirstPointer;
using ifo_test::kImagePgcit;
using ifo_test::MakeVtsiImage;
using ifo_test::Put16;
using ifo_test::Put32;

const ifo::AudioAttributes kEnglishAc3 = {0x04, 0x05, 'e', 'n', 0, 1, 0, 0};

std::vector<std::uint8_t> GoodImage() {
  ifo_test::ImageSpec spec;
  spec.audio = {kEnglishAc3};
  return MakeVtsiImage(spec);
}

TEST(VtsiTest, ReadsAGoodImage) {
  ifo_test::ImageSpec spec;
  spec.video = 0x4C00;  // MPEG-2 NTSC 16:9
  spec.audio = {kEnglishAc3, {0x84, 0x01, 0, 0, 0, 0, 0, 0}};
  spec.subpictures = {{0x01, 0, 'd', 'e', 0, 9}};
  spec.chain_times = {{0x02, 0x03, 0x55, 0x64}, {0x00, 0x00, 0x07, 0x55}};
  const auto vtsi = ifo::ParseVtsi(MakeVtsiImage(spec));
  ASSERT_TRUE(vtsi);
  EXPECT_EQ(vtsi->faults, ifo::kFaultNone);
  EXPECT_EQ(vtsi->video, 0x4C00);
  ASSERT_EQ(vtsi->audio.size(), 2u);
  EXPECT_EQ(vtsi->audio[1], spec.audio[1]);
  ASSERT_EQ(vtsi->subpictures.size(), 1u);
  EXPECT_EQ(vtsi->subpictures[0], spec.subpictures[0]);
  EXPECT_EQ(vtsi->pgcit_offset, kImagePgcit);
  EXPECT_EQ(vtsi->chain_count, 2);
  EXPECT_EQ(vtsi->first_time.hours, 0x02);
  EXPECT_EQ(vtsi->first_time.minutes, 0x03);
}

// Each row damages a good image (one chain, one audio stream, no subpicture).
struct DamageCase {
  const char* name;
  void (*damage)(std::vector<std::uint8_t>&);
  bool opens;
  unsigned faults;
  int chains;
  std::size_t audio;
  std::size_t subpictures;
};

const DamageCase kDamageCases[] = {
    {"empty file", [](auto& image) { image.clear(); }, false, 0, 0, 0, 0},
    {"100 bytes", [](auto& image) { image.resize(100); }, false, 0, 0, 0, 0},
    // One byte short of the last subpicture record.
    {"header cut in the attribute tables", [](auto& image) { image.resize(ifo::kVtsiMatMinimumSize - 1); }, false, 0, 0,
     0, 0},
    {"menu identifier", [](auto& image) { std::memcpy(image.data(), "DVDVIDEO-VMG", 12); }, false, 0, 0, 0, 0},
    {"stream counts 0xFFFF",
     [](auto& image) {
       Put16(image, ifo::kVtsAudioCountOffset, 0xFFFF);
       Put16(image, ifo::kVtsSubpictureCountOffset, 0xFFFF);
     },
     true, ifo::kFaultStreamCount, 1, 8, 32},
    {"9 audio streams", [](auto& image) { Put16(image, ifo::kVtsAudioCountOffset, 9); }, true, ifo::kFaultStreamCount,
     1, 8, 0},
    {"chain table past the end", [](auto& image) { Put32(image, ifo::kVtsPgcitSectorOffset, 1000); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain table in sector 0", [](auto& image) { Put32(image, ifo::kVtsPgcitSectorOffset, 0); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    // The file ends before the table's last byte.
    {"chain table cut short", [](auto& image) { image.resize(kImagePgcit + 100); }, true, ifo::kFaultChainTable, 0, 1,
     0},
    {"table end before its pointers", [](auto& image) { Put32(image, kImagePgcit + 4, 8); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain offset past the table", [](auto& image) { Put32(image, kImageFirstPointer + 4, 0x1000); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain time past the table end",
     [](auto& image) { Put32(image, kImageFirstPointer + 4, 8 + 8 + ifo::kPgcHeaderSize - 7); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain offset into the pointers", [](auto& image) { Put32(image, kImageFirstPointer + 4, 8); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"65535 chains declared", [](auto& image) { Put16(image, kImagePgcit, 0xFFFF); }, true, ifo::kFaultChainTable, 0, 1,
     0},
    {"no chains", [](auto& image) { Put16(image, kImagePgcit, 0); }, true, ifo::kFaultNone, 0, 1, 0},
    {"non-BCD hours and minutes",
     [](auto& image) {
       image[kImageFirstPointer + 8 + 4] = 0x1A;
       image[kImageFirstPointer + 8 + 5] = 0x7F;
     },
     true, ifo::kFaultPlaybackTime, 1, 1, 0},
    {"non-BCD frame digit", [](auto& image) { image[kImageFirstPointer + 8 + 7] = 0x4A; }, true,
     ifo::kFaultPlaybackTime, 1, 1, 0},
};

TEST(VtsiTest, DamagedImages) {
  for (const DamageCase& row : kDamageCases) {
    SCOPED_TRACE(row.name);
    auto image = GoodImage();
    row.damage(image);
    const auto vtsi = ifo::ParseVtsi(image);
    ASSERT_EQ(vtsi.has_value(), row.opens);
    if (!vtsi) continue;
    EXPECT_EQ(vtsi->faults, row.faults);
    EXPECT_EQ(vtsi->chain_count, row.chains);
    EXPECT_EQ(vtsi->audio.size(), row.audio);
    EXPECT_EQ(vtsi->subpictures.size(), row.subpictures);
  }
}

TEST(VtsiTest, NonBcdTimeIsKeptAsStored) {
  auto image = GoodImage();
  image[kImageFirstPointer + 8 + 4] = 0x1A;
  image[kImageFirstPointer + 8 + 5] = 0xFF;
  const auto vtsi = ifo::ParseVtsi(image);
  ASSERT_TRUE(vtsi);
  EXPECT_EQ(ifo::BcdValue(vtsi->first_time.hours), 20);
  EXPECT_EQ(ifo::BcdValue(vtsi->first_time.minutes), 165);
}

TEST(VtsiTest, BcdValues) {
  const struct {
    std::uint8_t byte;
    bool bcd;
    int value;
  } rows[] = {{0x00, true, 0},   {0x01, true, 1},    {0x31, true, 31},  {0x99, true, 99},
              {0x0A, false, 10}, {0xA0, false, 100}, {0xFF, false, 165}};
  for (const auto& row : rows) {
    EXPECT_EQ(ifo::IsBcd(row.byte), row.bcd) << int{row.byte};
    EXPECT_EQ(ifo::BcdValue(row.byte), row.value) << int{row.byte};
  }
}

TEST(VtsiTest, FieldReadsStayInside) {
  const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(ifo::read_be16(bytes, 2), 0x5678);
  EXPECT_FALSE(ifo::read_be16(bytes, 3));
  EXPECT_EQ(ifo::read_be32(bytes, 0), 0x12345678u);
  EXPECT_FALSE(ifo::read_be32(bytes, 1));
  EXPECT_EQ(ifo::read_u8(bytes, 3), 0x78);
  EXPECT_FALSE(ifo::read_u8(bytes, 4));
  // An offset near the top of size_t must not wrap around to a small one.
  EXPECT_FALSE(ifo::read_be16(bytes, std::numeric_limits<std::size_t>::max()));
  EXPECT_FALSE(ifo::read_be32(bytes, std::numeric_limits<std::size_t>::max() - 1));
}

// A huge file declaring the most chains the table can hold: the reader asks
// for a few small pieces only.
TEST(VtsiTest, ReadsOnlyThePiecesItNeeds) {
  auto image = GoodImage();
  const std::uint64_t file_size = std::uint64_t{1} << 40;
  const std::uint32_t chain = 0x100000;  // after the 65535 pointers
  Put16(image, kImagePgcit, 0xFFFF);
  Put32(image, kImagePgcit + 4, 0xFFFFFFFF);
  Put32(image, kImageFirstPointer + 4, chain);
  std::size_t requested = 0;
  std::size_t largest = 0;
  const ifo::RangeReader read = [&](std::uint64_t offset, std::size_t count) {
    requested += count;
    largest = std::max(largest, count);
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t at = offset; at < offset + count && at < file_size; ++at) {
      bytes.push_back(at < image.size() ? image[at] : (at == kImagePgcit + chain + 5 ? 0x42 : 0));
    }
    return std::optional(bytes);
  };
  const auto vtsi = ifo::ReadVtsi(read);
  ASSERT_TRUE(vtsi);
  EXPECT_EQ(vtsi->faults, ifo::kFaultNone);
  EXPECT_EQ(vtsi->chain_count, 0xFFFF);
  EXPECT_EQ(vtsi->first_time.minutes, 0x42);
  EXPECT_EQ(largest, ifo::kSectorSize);
  EXPECT_LE(requested, ifo::kSectorSize + 8 + 1 + 8 + ifo::kPgcHeaderSize);
}

TEST(VtsiTest, UnreadablePieces) {
  // Nothing readable at all: no VTSI.
  EXPECT_FALSE(ifo::ReadVtsi([](std::uint64_t, std::size_t) { return std::optional<std::vector<std::uint8_t>>(); }));
  // A header that reads but a chain table that does not: the table is broken.
  const auto image = GoodImage();
  const auto vtsi = ifo::ReadVtsi([&](std::uint64_t offset, std::size_t count) {
    if (offset != 0) return std::optional<std::vector<std::uint8_t>>();
    return std::optional(std::vector<std::uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(count)));
  });
  ASSERT_TRUE(vtsi);
  EXPECT_EQ(vtsi->faults, ifo::kFaultChainTable);
  EXPECT_EQ(vtsi->chain_count, 0);
}

TEST(VtsiTest, ReadsLaterChains) {
  ifo_test::ImageSpec spec;
  spec.chain_times = {{0x00, 0x01, 0, 0}, {0x00, 0x02, 0, 0}, {0x01, 0x03, 0, 0}};
  const auto image = MakeVtsiImage(spec);
  const ifo::RangeReader read = [&](std::uint64_t offset, std::size_t count) {
    const std::size_t start = std::min<std::size_t>(offset, image.size());
    const std::size_t end = std::min(image.size(), start + count);
    return std::optional(std::vector<std::uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(start),
                                                   image.begin() + static_cast<std::ptrdiff_t>(end)));
  };
  for (int chain = 0; chain < 3; ++chain) {
    const auto time = ifo::ReadChainTime(read, kImagePgcit, chain);
    ASSERT_TRUE(time) << chain;
    EXPECT_EQ(time->minutes, spec.chain_times[static_cast<std::size_t>(chain)][1]);
  }
  EXPECT_FALSE(ifo::ReadChainTime(read, kImagePgcit, 3));
  EXPECT_FALSE(ifo::ReadChainTime(read, kImagePgcit, -1));
  EXPECT_FALSE(ifo::ReadChainTime(read, 0, 0));
}

// Random byte changes and cuts anywhere in a good image: the parser must
// neither crash nor hand out more streams than the format allows.
TEST(VtsiTest, SurvivesRandomDamage) {
  ifo_test::ImageSpec spec;
  spec.audio = {kEnglishAc3};
  spec.chain_times = {{0x01, 0x31, 0, 0}, {0x00, 0x02, 0, 0}};
  const auto good = MakeVtsiImage(spec);
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    auto image = good;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      // Mostly the fields the parser reads, sometimes anywhere.
      const std::size_t at = random() % 2 ? 0x200 + random() % 0x120 : random() % image.size();
      image[at] = static_cast<std::uint8_t>(random());
      if (random() % 3 == 0) image[kImagePgcit + random() % 24] = static_cast<std::uint8_t>(random());
    }
    if (random() % 4 == 0) image.resize(random() % image.size());
    const auto vtsi = ifo::ParseVtsi(image);
    if (!vtsi) continue;
    EXPECT_LE(vtsi->audio.size(), ifo::kMaxAudioStreams);
    EXPECT_LE(vtsi->subpictures.size(), ifo::kMaxSubpictureStreams);
    EXPECT_GE(vtsi->chain_count, 0);
  }
}

}  // namespace
