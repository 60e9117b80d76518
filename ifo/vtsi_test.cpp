// Tests of the VTSI tables and their reading on byte images built here: good
// images, damaged ones, how often and how much the reader reads, and reading
// of later chains.
#include "ifo/vtsi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ifo/test_images.h"
#include "platform/fields.h"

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

// A file image in memory that counts the reads made of it. The file may be
// declared larger than the image (the rest reads as zeros, but for one chosen
// byte), and reads may fail from a given offset on.
struct CountingSource {
  explicit CountingSource(std::vector<std::uint8_t> bytes) : image(std::move(bytes)), size(image.size()) {}
  platform::Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    ++reads;
    bytes_asked += buffer.size();
    largest = std::max(largest, buffer.size());
    if (offset >= fail_from) return platform::Failed<std::size_t>({5, "Input/output error"});
    std::size_t got = 0;
    for (; got < buffer.size() && offset + got < size; ++got) {
      const std::uint64_t at = offset + got;
      buffer[got] = at < image.size() ? image[static_cast<std::size_t>(at)] : (at == spot ? spot_value : 0);
    }
    return platform::Succeeded(got);
  }
  // The image as a byte source whose reads come here.
  platform::ByteSource AsFile() {
    platform::ByteSource file;
    file.read = [](const platform::ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> buffer) {
      return static_cast<CountingSource*>(const_cast<void*>(source.context))->ReadAt(offset, buffer);
    };
    file.context = this;
    file.size = size;
    return file;
  }

  std::vector<std::uint8_t> image;
  std::uint64_t size;
  std::uint64_t fail_from = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t spot = std::numeric_limits<std::uint64_t>::max();
  std::uint8_t spot_value = 0;
  int reads = 0;
  std::size_t bytes_asked = 0;
  std::size_t largest = 0;
};

std::optional<ifo::TitleSet> ReadTitleSet(CountingSource& source) { return ifo::ReadTitleSet(source.AsFile()); }

std::optional<ifo::PgcGi> ReadChain(CountingSource& source, const ifo::TitleSet& title_set, int chain) {
  return ifo::ReadChain(source.AsFile(), title_set, chain);
}

TEST(VtsiTest, ReadsAGoodImage) {
  ifo_test::ImageSpec spec;
  spec.video = 0x4C00;  // MPEG-2 NTSC 16:9
  spec.audio = {kEnglishAc3, {0x84, 0x01, 0, 0, 0, 0, 0, 0}};
  spec.subpictures = {{0x01, 0, 'd', 'e', 0, 9}};
  spec.chain_times = {{0x02, 0x03, 0x55, 0x64}, {0x00, 0x00, 0x07, 0x55}};
  const auto title_set = ifo::ParseTitleSet(MakeVtsiImage(spec));
  ASSERT_TRUE(title_set);
  EXPECT_EQ(title_set->faults, ifo::kFaultNone);
  const ifo::VtsiMat& mat = title_set->vtsi_mat;
  EXPECT_EQ(mat.video, 0x4C00);
  ASSERT_EQ(mat.AudioStreams().size(), 2u);
  EXPECT_EQ(mat.AudioStreams()[1], spec.audio[1]);
  ASSERT_EQ(mat.SubpictureStreams().size(), 1u);
  EXPECT_EQ(mat.SubpictureStreams()[0], spec.subpictures[0]);
  EXPECT_EQ(mat.VtsPgcitOffset(), kImagePgcit);
  ASSERT_TRUE(title_set->vts_pgcit);
  EXPECT_EQ(title_set->vts_pgcit->end_address, 8 + 2 * 8 + 2 * ifo::PgcGi::kSize - 1);
  EXPECT_EQ(title_set->ChainCount(), 2);
  EXPECT_EQ(title_set->first_chain.playback_time.hours, 0x02);
  EXPECT_EQ(title_set->first_chain.playback_time.minutes, 0x03);
  EXPECT_EQ(title_set->first_chain.playback_time.seconds, 0x55);
  EXPECT_EQ(title_set->first_chain.playback_time.frames, 0x64);
}

// Each table's parser needs every byte of the fields it reads: one byte
// fewer and it gives nothing, whatever the bytes hold.
TEST(VtsiTest, TableParsersNeedTheirWholeFields) {
  auto image = GoodImage();
  const std::span<const std::uint8_t> whole(image);
  const std::span<const std::uint8_t> table = whole.subspan(kImagePgcit);
  const struct {
    const char* table;
    std::span<const std::uint8_t> bytes;  // from the table's start
    std::size_t needed;                   // bytes
    bool (*parses)(std::span<const std::uint8_t>);
  } rows[] = {
      {"VTSI_MAT", whole, ifo::VtsiMat::kUsedSize, [](auto bytes) { return ifo::ParseVtsiMat(bytes).has_value(); }},
      {"VTS_PGCIT", table, ifo::VtsPgcit::kHeaderSize,
       [](auto bytes) { return ifo::ParseVtsPgcit(bytes).has_value(); }},
      {"VTS_PGCI_SRP", table.subspan(8), ifo::VtsPgciSrp::kSize,
       [](auto bytes) { return ifo::ParseVtsPgciSrp(bytes).has_value(); }},
      {"PGC_GI", table.subspan(16), ifo::PgcGi::kUsedSize,
       [](auto bytes) { return ifo::ParsePgcGi(bytes).has_value(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.table);
    EXPECT_TRUE(row.parses(row.bytes.first(row.needed)));
    EXPECT_FALSE(row.parses(row.bytes.first(row.needed - 1)));
    EXPECT_FALSE(row.parses({}));
  }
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
    {"header cut in the attribute tables", [](auto& image) { image.resize(ifo::VtsiMat::kUsedSize - 1); }, false, 0, 0,
     0, 0},
    {"menu identifier", [](auto& image) { std::memcpy(image.data(), "DVDVIDEO-VMG", 12); }, false, 0, 0, 0, 0},
    {"stream counts 0xFFFF",
     [](auto& image) {
       Put16(image, ifo::VtsiMat::kAudioCountAt, 0xFFFF);
       Put16(image, ifo::VtsiMat::kSubpictureCountAt, 0xFFFF);
     },
     true, ifo::kFaultStreamCount, 1, 8, 32},
    {"9 audio streams", [](auto& image) { Put16(image, ifo::VtsiMat::kAudioCountAt, 9); }, true, ifo::kFaultStreamCount,
     1, 8, 0},
    {"chain table past the end", [](auto& image) { Put32(image, ifo::VtsiMat::kVtsPgcitAt, 1000); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain table in sector 0", [](auto& image) { Put32(image, ifo::VtsiMat::kVtsPgcitAt, 0); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    // The file ends before the table's last byte.
    {"chain table cut short", [](auto& image) { image.resize(kImagePgcit + 100); }, true, ifo::kFaultChainTable, 0, 1,
     0},
    {"table end before its pointers", [](auto& image) { Put32(image, kImagePgcit + 4, 8); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain offset past the table", [](auto& image) { Put32(image, kImageFirstPointer + 4, 0x1000); }, true,
     ifo::kFaultChainTable, 0, 1, 0},
    {"chain time past the table end",
     [](auto& image) { Put32(image, kImageFirstPointer + 4, 8 + 8 + ifo::PgcGi::kSize - 7); }, true,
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
    const auto title_set = ifo::ParseTitleSet(image);
    ASSERT_EQ(title_set.has_value(), row.opens);
    if (!title_set) continue;
    EXPECT_EQ(title_set->faults, row.faults);
    EXPECT_EQ(title_set->ChainCount(), row.chains);
    EXPECT_EQ(title_set->vtsi_mat.AudioStreams().size(), row.audio);
    EXPECT_EQ(title_set->vtsi_mat.SubpictureStreams().size(), row.subpictures);
  }
}

TEST(VtsiTest, NonBcdTimeIsKeptAsStored) {
  auto image = GoodImage();
  image[kImageFirstPointer + 8 + 4] = 0x1A;
  image[kImageFirstPointer + 8 + 5] = 0xFF;
  const auto title_set = ifo::ParseTitleSet(image);
  ASSERT_TRUE(title_set);
  EXPECT_EQ(ifo::BcdValue(title_set->first_chain.playback_time.hours), 20);
  EXPECT_EQ(ifo::BcdValue(title_set->first_chain.playback_time.minutes), 165);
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
  EXPECT_EQ(platform::read_be16(bytes, 2), 0x5678);
  EXPECT_FALSE(platform::read_be16(bytes, 3));
  EXPECT_EQ(platform::read_be32(bytes, 0), 0x12345678u);
  EXPECT_FALSE(platform::read_be32(bytes, 1));
  EXPECT_EQ(platform::read_u8(bytes, 3), 0x78);
  EXPECT_FALSE(platform::read_u8(bytes, 4));
  // An offset near the top of size_t must not wrap around to a small one.
  EXPECT_FALSE(platform::read_be16(bytes, std::numeric_limits<std::size_t>::max()));
  EXPECT_FALSE(platform::read_be32(bytes, std::numeric_limits<std::size_t>::max() - 1));
}

// How often the reader reads: the header sector, then the chain table's
// start, which holds the first chain's time when the chain follows the
// pointers closely; a third read only for a first chain further on; no read
// of a table that cannot lie in the file.
TEST(VtsiTest, ReadsTwiceAFileWhereItCan) {
  const auto chains = [](std::size_t count) {
    ifo_test::ImageSpec spec;
    spec.chain_times.assign(count, {0x00, 0x42, 0, 0});
    return MakeVtsiImage(spec);
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> image;
    int reads;
    std::size_t bytes_asked;
  } rows[] = {
      {"one chain", GoodImage(), 2, ifo::kSectorSize + ifo::kVtsPgcitFirstRead},
      // The first chain's time ends at byte 8 + 30 * 8 + 8 = 256.
      {"30 chains", chains(30), 2, ifo::kSectorSize + ifo::kVtsPgcitFirstRead},
      {"31 chains", chains(31), 3, ifo::kSectorSize + ifo::kVtsPgcitFirstRead + ifo::PgcGi::kUsedSize},
      // The table's first read stops at the end of the file.
      {"file ends with the table",
       [] {
         auto image = GoodImage();
         image.resize(kImagePgcit + 8 + 8 + ifo::PgcGi::kSize);
         return image;
       }(),
       2, ifo::kSectorSize + 8 + 8 + ifo::PgcGi::kSize},
      {"no chains",
       [] {
         auto image = GoodImage();
         Put16(image, kImagePgcit, 0);
         return image;
       }(),
       2, ifo::kSectorSize + ifo::kVtsPgcitFirstRead},
      {"chain table past the end",
       [] {
         auto image = GoodImage();
         Put32(image, ifo::VtsiMat::kVtsPgcitAt, 1000);
         return image;
       }(),
       1, ifo::kSectorSize},
      {"chain table in sector 0",
       [] {
         auto image = GoodImage();
         Put32(image, ifo::VtsiMat::kVtsPgcitAt, 0);
         return image;
       }(),
       1, ifo::kSectorSize},
      {"not a title set",
       [] {
         auto image = GoodImage();
         image[0] = 'X';
         return image;
       }(),
       1, ifo::kSectorSize},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CountingSource source(row.image);
    ReadTitleSet(source);
    EXPECT_EQ(source.reads, row.reads);
    EXPECT_EQ(source.bytes_asked, row.bytes_asked);
  }
  CountingSource thirty_one(chains(31));
  const auto title_set = ReadTitleSet(thirty_one);
  ASSERT_TRUE(title_set);
  EXPECT_EQ(title_set->faults, ifo::kFaultNone);
  EXPECT_EQ(title_set->first_chain.playback_time.minutes, 0x42);
}

// A huge file declaring the most chains the table can hold: the reader asks
// for a few small pieces only.
TEST(VtsiTest, ReadsOnlyThePiecesItNeeds) {
  auto image = GoodImage();
  const std::uint32_t chain = 0x100000;  // after the 65535 pointers
  Put16(image, kImagePgcit, 0xFFFF);
  Put32(image, kImagePgcit + 4, 0xFFFFFFFF);
  Put32(image, kImageFirstPointer + 4, chain);
  CountingSource source(image);
  source.size = std::uint64_t{1} << 40;
  source.spot = kImagePgcit + chain + 5;
  source.spot_value = 0x42;
  const auto title_set = ReadTitleSet(source);
  ASSERT_TRUE(title_set);
  EXPECT_EQ(title_set->faults, ifo::kFaultNone);
  EXPECT_EQ(title_set->ChainCount(), 0xFFFF);
  EXPECT_EQ(title_set->first_chain.playback_time.minutes, 0x42);
  EXPECT_EQ(source.largest, ifo::kSectorSize);
  EXPECT_EQ(source.reads, 3);
  EXPECT_LE(source.bytes_asked, ifo::kSectorSize + ifo::kVtsPgcitFirstRead + ifo::PgcGi::kUsedSize);
}

TEST(VtsiTest, UnreadablePieces) {
  // Nothing readable at all: no title set.
  CountingSource unreadable(GoodImage());
  unreadable.fail_from = 0;
  EXPECT_FALSE(ReadTitleSet(unreadable));
  // A header that reads but a chain table that does not: a file that cannot
  // be read is no title set either, however its header looked.
  CountingSource header_only(GoodImage());
  header_only.fail_from = 1;
  EXPECT_FALSE(ReadTitleSet(header_only));
  // The first chain further on, its own read failing: the table is broken.
  ifo_test::ImageSpec spec;
  spec.chain_times.assign(40, {0x00, 0x42, 0, 0});
  CountingSource chain_unreadable(MakeVtsiImage(spec));
  chain_unreadable.fail_from = kImagePgcit + ifo::kVtsPgcitFirstRead;
  const auto broken = ReadTitleSet(chain_unreadable);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->faults, ifo::kFaultChainTable);
  EXPECT_EQ(broken->ChainCount(), 0);
}

TEST(VtsiTest, ReadsLaterChains) {
  ifo_test::ImageSpec spec;
  spec.chain_times = {{0x00, 0x01, 0, 0}, {0x00, 0x02, 0, 0}, {0x01, 0x03, 0, 0}};
  CountingSource source(MakeVtsiImage(spec));
  const auto title_set = ReadTitleSet(source);
  ASSERT_TRUE(title_set);
  for (int chain = 0; chain < 3; ++chain) {
    source.reads = 0;
    const auto pgc_gi = ReadChain(source, *title_set, chain);
    ASSERT_TRUE(pgc_gi) << chain;
    EXPECT_EQ(pgc_gi->playback_time.minutes, spec.chain_times[static_cast<std::size_t>(chain)][1]);
    EXPECT_EQ(source.reads, 2);  // its search pointer, then its PGC_GI
  }
  EXPECT_FALSE(ReadChain(source, *title_set, 3));
  EXPECT_FALSE(ReadChain(source, *title_set, -1));
  // No chain of a title set whose table is broken.
  auto in_sector_0 = source.image;
  Put32(in_sector_0, ifo::VtsiMat::kVtsPgcitAt, 0);
  const auto broken = ifo::ParseTitleSet(in_sector_0);
  ASSERT_TRUE(broken);
  EXPECT_FALSE(ReadChain(source, *broken, 0));
}

// Whatever the two count fields hold, the stream lists stop at what the
// format allows (8 audio, 32 subpicture streams); random damage anywhere is
// the IFO fuzz target's job, which checks the same.
TEST(VtsiTest, StreamListsNeverExceedTheFormat) {
  auto image = GoodImage();
  for (std::uint32_t count = 0; count <= 0xFFFF; ++count) {
    Put16(image, ifo::VtsiMat::kAudioCountAt, static_cast<std::uint16_t>(count));
    Put16(image, ifo::VtsiMat::kSubpictureCountAt, static_cast<std::uint16_t>(count));
    const auto title_set = ifo::ParseTitleSet(image);
    ASSERT_TRUE(title_set) << count;
    ASSERT_EQ(title_set->vtsi_mat.AudioStreams().size(), std::min<std::size_t>(count, ifo::kMaxAudioStreams)) << count;
    ASSERT_EQ(title_set->vtsi_mat.SubpictureStreams().size(), std::min<std::size_t>(count, ifo::kMaxSubpictureStreams))
        << count;
  }
}

}  // namespace
