// Damaged images made in memory from good fixture images: each falls back to
// the other file system or says "no VIDEO_TS" / "not an image", and never
// reads outside the image or hands out bytes that are not the file's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/test_layout.h"
#include "image/udf.h"
#include "platform/fields.h"

namespace {

using image_test::AddIsoFiles;
using image_test::AddUdfFiles;
using image_test::Put16;
using image_test::Put32;
using image_test::Retag;
using Image = std::vector<std::uint8_t>;

// Sector size of both images; sector indexes below are multiplied by it, so sector 32 starts at
// byte 65536.
constexpr std::uint32_t kSector = 2048;

// Every test here reads the fixture images: without them all are skipped.
class FixtureImages : public testing::Environment {
  // A global environment's SetUp runs once before any test, and a GTEST_SKIP here skips every test
  // in the program, so missing fixture images are not counted as failures.
  void SetUp() override {
    if (image_test::ImagesMissing()) GTEST_SKIP() << image_test::kNoImages;
  }
};
// Registered during static initialisation so it is in place before the tests run; Google Test
// takes ownership of the environment, and the pointer is kept only so the call is made.
const testing::Environment* const kFixtureImages = testing::AddGlobalTestEnvironment(new FixtureImages);

// Each listed file's bytes as the image gives them; none for a file that does not open.
std::map<std::string, Image> Files(const platform::ByteSource& source, const image::Disc& disc) {
  // Keyed by entry name, so if two entries share a name, the last one that reads is kept.
  std::map<std::string, Image> files;
  for (const image::Entry& entry : disc.entries) {
    const auto file = image::OpenFile(source, disc, entry);
    // A file that does not open gets an empty buffer and is then skipped, since bytes are stored
    // only after a successful exact read.
    Image bytes(file ? static_cast<std::size_t>(file->size) : 0);
    // ReadExactly has to fill all of `bytes`; a short or failed read leaves the file out of the
    // map.
    if (file && platform::ReadExactly(*file, 0, bytes)) files[entry.name] = bytes;
  }
  return files;
}

// What the reader makes of `damaged`: status, file system, label, files
// listed / files whose bytes are those of the same file in `intact`.
std::string Outcome(const Image& damaged, const Image& intact) {
  const std::span<const std::uint8_t> bytes(damaged);
  const platform::ByteSource source = platform::MemoryBytes(bytes);
  // Statuses are checked in order: no image at all, then an image without VIDEO_TS, then a
  // VIDEO_TS too large to read; only a found disc goes on to compare files.
  const image::Disc disc = image::ReadDisc(source);
  if (disc.status == image::Status::NotAnImage) return "not-an-image";
  const std::string fs = image::FileSystemName(disc.file_system);
  if (disc.status == image::Status::NoVideoTs) return "no-video-ts " + fs;
  if (disc.status == image::Status::TooLarge) return "too-large " + fs;

  // The intact image is read afresh on each call, so every case is compared against the same
  // reference files.
  const std::span<const std::uint8_t> good_bytes(intact);
  const platform::ByteSource good_source = platform::MemoryBytes(good_bytes);
  const auto good = Files(good_source, image::ReadDisc(good_source));
  // Counts listed files whose damaged bytes equal the intact ones; six listed files of which the
  // title set's IFO no longer reads whole give "6/5".
  int same = 0;
  for (const auto& [name, content] : Files(source, disc)) {
    const auto it = good.find(name);
    if (it != good.end() && it->second == content) ++same;
  }
  // Gives strings such as "found udf SAMPLE 6/6": the file system, the label, then the entries
  // listed and the entries with identical bytes.
  return "found " + fs + " " + disc.label + " " + std::to_string(disc.entries.size()) + "/" + std::to_string(same);
}

// Flips the byte at `offset` of every terminating descriptor of the volume
// descriptor sequences (sectors 32 to 63).
void FlipInTerminators(Image& image, std::size_t offset) {
  // In these fixtures, sectors 32 to 63 cover both sequences: the main one from 32 and the reserve
  // one from 48.
  for (std::size_t sector = 32; sector < 64; ++sector) {
    // The tag identifier is the first two bytes of the sector; a read past the image's end becomes
    // 0 through value_or.
    if (platform::read_le16(image, sector * kSector).value_or(0) == image::udf::kTerminatingDescriptor) {
      // XOR with 1 changes the byte whatever it held, so every terminator found really is damaged.
      image[sector * kSector + offset] ^= 1;
    }
  }
}

// Stops at the image's end, so a range that runs past it is cut short rather than written out of
// bounds.
void Fill(Image& image, std::size_t offset, std::size_t count, std::uint8_t value) {
  for (std::size_t i = offset; i < offset + count && i < image.size(); ++i) image[i] = value;
}

struct DamageCase {
  const char* name;
  // A std::function, so that damages can capture the offsets located in the intact image.
  std::function<void(Image&)> damage;
  const char* outcome;
};

// Each case gets its own copy of the intact image, so damages never add up across cases.
void RunCases(const char* image_name, const std::vector<DamageCase>& cases) {
  const auto intact = image_test::ReadWholeFile(image_test::ImageFolder() + "/" + image_name);
  // A missing image fails the test here instead of running cases on nothing.
  ASSERT_TRUE(intact) << image_name << " is missing (tools/make-fixture-images.sh)";
  for (const DamageCase& c : cases) {
    Image damaged = *intact;
    c.damage(damaged);
    EXPECT_EQ(Outcome(damaged, *intact), c.outcome) << image_name << ": " << c.name;
  }
}

// genisoimage -dvd-video -udf: UDF 1.02 (sequences at sectors 32 and 48,
// anchor at 256) with an ISO 9660 bridge whose directories follow the anchor.
TEST(ImageDamageTest, UdfBridgeImage) {
  // The image is also read here, because the cases need offsets located in it before RunCases
  // reads it again.
  const auto intact = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-udf.iso");
  ASSERT_TRUE(intact) << "sample-udf.iso is missing (tools/make-fixture-images.sh)";
  const image_test::UdfLayout udf = image_test::LocateUdf(*intact);
  const image_test::IsoLayout iso = image_test::LocateIso(*intact);
  // A zero here means the title set's file was not located, and the offsets built from it below
  // would then be meaningless.
  ASSERT_NE(udf.title_set_entry, 0u);
  ASSERT_NE(iso.title_set_record, 0u);
  // Returns a damage that truncates the image to `at` bytes, removing the structure at that offset
  // and everything after it.
  const auto cut = [](std::size_t at) { return [at](Image& image) { image.resize(at); }; };
  // The file entry's first short_ad, in the block that holds the entry.
  const std::size_t title_set_ad =
      udf.title_set_entry + 176 + platform::read_le32(*intact, udf.title_set_entry + 168).value_or(0);
  // A short_ad holds the extent's length in its first four bytes and its block, relative to the
  // partition, in the next four.
  const std::uint32_t title_set_block = platform::read_le32(*intact, title_set_ad + 4).value_or(0);
  const std::uint32_t title_set_length = platform::read_le32(*intact, title_set_ad).value_or(0);
  // The root's block inside the partition, counted in kSector-byte blocks from the partition's
  // start, as a file identifier's ICB would name it.
  const std::uint32_t root_block = static_cast<std::uint32_t>((udf.root_entry - udf.partition_start) / kSector);

  RunCases("sample-udf.iso",
           {
               {"intact", [](Image&) {}, "found udf SAMPLE 6/6"},
               {"empty", cut(0), "not-an-image"},
               {"cut before the primary volume descriptor", cut(16 * kSector), "not-an-image"},
               // ISO 9660's root lies beyond the cut too.
               {"cut after the primary volume descriptor", cut(17 * kSector), "no-video-ts iso9660"},
               {"cut at the partition descriptor", cut(udf.partition_descriptor), "no-video-ts iso9660"},
               {"cut at the logical volume descriptor", cut(udf.logical_volume), "no-video-ts iso9660"},
               {"cut at the anchor", cut(udf.anchor), "no-video-ts iso9660"},
               {"cut at the file set descriptor", cut(udf.file_set), "no-video-ts iso9660"},
               {"cut at the root's file entry", cut(udf.root_entry), "no-video-ts udf"},
               {"cut at the root's data", cut(udf.root_data), "no-video-ts udf"},
               {"cut at VIDEO_TS's file entry", cut(udf.video_ts_entry), "no-video-ts udf"},
               {"cut at VIDEO_TS's data", cut(udf.video_ts_data), "no-video-ts udf"},
               // VTS_01_0.IFO, its .BUP and title set 2's files lie from there on.
               {"cut one byte short of VTS_01_0.IFO's end",
                cut(udf.partition_start + title_set_block * kSector + title_set_length - 1), "found udf SAMPLE 6/2"},
               {"ISO 9660 part garbage",
                [&](Image& image) {
                  // Garbage over the four sectors from 16 and over the ISO 9660 directories; UDF
                  // alone must still list and read every file.
                  Fill(image, 16 * kSector, 4 * kSector, 0xA5);
                  Fill(image, iso.root_data, kSector, 0xA5);
                  Fill(image, iso.video_ts_data, kSector, 0xA5);
                },
                "found udf SAMPLE 6/6"},
               // genisoimage writes a second anchor in the last sector, which stands in.
               {"anchor checksum wrong", [&](Image& image) { image[udf.anchor + 4] ^= 1; }, "found udf SAMPLE 6/6"},
               {"both anchors' checksums wrong",
                [&](Image& image) {
                  // Byte 4 of a descriptor tag is its checksum; damaging it in both the anchor at
                  // sector 256 and the one in the last sector leaves UDF unreadable, so ISO 9660
                  // takes over.
                  image[udf.anchor + 4] ^= 1;
                  image[image.size() - kSector + 4] ^= 1;
                },
                "found iso9660 SAMPLE 6/6"},
               {"anchors not at the sectors they name",
                [&](Image& image) {
                  // Both anchors get a tag location of 257, which is neither sector 256 nor the
                  // last sector.
                  for (const std::size_t anchor : {std::size_t{udf.anchor}, image.size() - kSector}) {
                    Put32(image, anchor + 12, 257);
                    Retag(image, anchor);
                  }
                },
                "found iso9660 SAMPLE 6/6"},
               // A terminator ends its sequence whether its tag checks out or not.
               {"both sequences' terminators CRC wrong", [&](Image& image) { FlipInTerminators(image, 100); },
                "found udf SAMPLE 6/6"},
               {"both sequences' terminators checksum wrong", [&](Image& image) { FlipInTerminators(image, 4); },
                "found udf SAMPLE 6/6"},
               // Nothing after it is read: here the partition and logical
               // volume descriptors that follow.
               {"a terminator before each sequence's partition descriptor",
                [&](Image& image) {
                  // The reserve sequence's copy of the descriptor lies 16 sectors after the main
                  // one's.
                  for (const std::size_t pd : {udf.partition_descriptor, udf.partition_descriptor + 16 * kSector}) {
                    // The terminator takes the sector just before the partition descriptor, so the
                    // sequence ends before reaching it.
                    const std::size_t at = pd - kSector;
                    Fill(image, at, kSector, 0);
                    Put16(image, at, image::udf::kTerminatingDescriptor);
                    // Tag version 2, then the CRC length: a terminating descriptor's 512 bytes
                    // less its 16-byte tag.
                    Put16(image, at + 2, 2);
                    Put16(image, at + 10, 512 - 16);
                    // The tag location is the sector's own number, so the new terminator matches
                    // the sector it sits in.
                    Put32(image, at + 12, static_cast<std::uint32_t>(at / kSector));
                    Retag(image, at);
                  }
                },
                "found iso9660 SAMPLE 6/6"},
               // The reserve sequence at sector 48 stands in.
               {"main logical volume descriptor CRC wrong", [&](Image& image) { image[udf.logical_volume + 100] ^= 1; },
                "found udf SAMPLE 6/6"},
               {"both sequences' partition descriptors gone",
                [&](Image& image) {
                  // Zeroing the whole sector removes the tag identifier, so neither sequence names
                  // a partition.
                  Fill(image, udf.partition_descriptor, kSector, 0);
                  Fill(image, udf.partition_descriptor + 16 * kSector, kSector, 0);
                },
                "found iso9660 SAMPLE 6/6"},
               {"partition beyond the end",
                [&](Image& image) {
                  for (const std::size_t pd : {udf.partition_descriptor, udf.partition_descriptor + 16 * kSector}) {
                    // Byte 188 of a partition descriptor holds the partition's starting sector;
                    // this value lies far past the image.
                    Put32(image, pd + 188, 0x7FFFFFF0);
                    Retag(image, pd);
                  }
                },
                "found iso9660 SAMPLE 6/6"},
               {"partition too short for the file set",
                [&](Image& image) {
                  for (const std::size_t pd : {udf.partition_descriptor, udf.partition_descriptor + 16 * kSector}) {
                    // Byte 192 holds the partition's length in sectors; a single sector cannot
                    // hold the file set descriptor.
                    Put32(image, pd + 192, 1);
                    Retag(image, pd);
                  }
                },
                "found iso9660 SAMPLE 6/6"},
               {"logical blocks of 4096 bytes",
                [&](Image& image) {
                  for (const std::size_t lvd : {udf.logical_volume, udf.logical_volume + 16 * kSector}) {
                    // Byte 212 of a logical volume descriptor holds the logical block size; with
                    // 4096 the UDF part is given up and ISO 9660 lists the files.
                    Put32(image, lvd + 212, 4096);
                    Retag(image, lvd);
                  }
                },
                "found iso9660 SAMPLE 6/6"},
               {"file extent beyond its partition",
                [&](Image& image) {
                  // Only the IFO's extent moves outside the partition, so that one file stops
                  // matching: 6 listed, 5 identical.
                  Put32(image, title_set_ad + 4, 0x7FFFFFF0);
                  Retag(image, udf.title_set_entry);
                },
                "found udf SAMPLE 6/5"},
               {"file extent inside a partition that runs past the image's end",
                [&](Image& image) {
                  for (const std::size_t pd : {udf.partition_descriptor, udf.partition_descriptor + 16 * kSector}) {
                    // The partition now claims 0x7FFFFFF0 sectors, so block 0x100000 lies inside
                    // the partition but past the image's end.
                    Put32(image, pd + 192, 0x7FFFFFF0);
                    Retag(image, pd);
                  }
                  Put32(image, title_set_ad + 4, 0x100000);
                  Retag(image, udf.title_set_entry);
                },
                "found udf SAMPLE 6/5"},
               {"file in two extents, the second one block further on",
                [&](Image& image) {
                  // Byte 172 of a file entry holds the allocation descriptors' length; 16 bytes
                  // make two short_ads.
                  Put32(image, udf.title_set_entry + 172, 16);  // allocation descriptors' length
                  // The first extent keeps one sector and the second holds the rest from
                  // title_set_block + 2, skipping one block, so the bytes read are not the file's.
                  Put32(image, title_set_ad, kSector);
                  Put32(image, title_set_ad + 8, title_set_length - kSector);
                  Put32(image, title_set_ad + 12, title_set_block + 2);
                  Retag(image, udf.title_set_entry);
                },
                "found udf SAMPLE 6/5"},
               {"file in two extents that follow one another",
                [&](Image& image) {
                  Put32(image, udf.title_set_entry + 172, 16);
                  Put32(image, title_set_ad, kSector);
                  Put32(image, title_set_ad + 8, title_set_length - kSector);
                  // Block title_set_block + 1 comes right after the first sector, so the bytes
                  // read are the same as before and the file stays identical.
                  Put32(image, title_set_ad + 12, title_set_block + 1);
                  Retag(image, udf.title_set_entry);
                },
                "found udf SAMPLE 6/6"},
               {"file with an unrecorded extent",
                [&](Image& image) {
                  // The top two bits of a short_ad's length give the extent type; setting bit 30
                  // marks the extent as not recorded, and the file no longer reads as intact.
                  Put32(image, title_set_ad, title_set_length | 0x40000000u);
                  Retag(image, udf.title_set_entry);
                },
                "found udf SAMPLE 6/5"},
               {"VIDEO_TS is the root again",
                [&](Image& image) {
                  // A file identifier's ICB long_ad starts at byte 20, with its block at byte 4 of
                  // that; pointing it at the root's block makes VIDEO_TS loop back to the root.
                  Put32(image, udf.video_ts_identifier + 20 + 4, root_block);
                  Retag(image, udf.video_ts_identifier);
                },
                "found iso9660 SAMPLE 6/6"},
               {"VIDEO_TS's name 255 bytes long",
                [&](Image& image) {
                  // Byte 19 holds the identifier's length; with 255, the name no longer reads as
                  // VIDEO_TS.
                  image[udf.video_ts_identifier + 19] = 255;
                  Retag(image, udf.video_ts_identifier);
                },
                "found iso9660 SAMPLE 6/6"},
               {"VIDEO_TS's identifier checksum wrong", [&](Image& image) { image[udf.video_ts_identifier + 4] ^= 1; },
                "found iso9660 SAMPLE 6/6"},
               {"root directory longer than any DVD-Video directory",
                [&](Image& image) {
                  // Byte 56 starts the file entry's information length, which becomes far larger
                  // than any DVD-Video directory.
                  Put32(image, udf.root_entry + 56, 0x10000000);
                  Retag(image, udf.root_entry);
                },
                "found iso9660 SAMPLE 6/6"},
               // A directory is read whole, up to 1 MiB: 5 006 entries of 52 bytes fit in it (254 KiB),
               // 21 006 do not (1.04 MiB), which is told apart from a VIDEO_TS that cannot be read.
               {"VIDEO_TS of 5 006 entries", [](Image& image) { AddUdfFiles(image, 5000); }, "found udf SAMPLE 5006/6"},
               {"VIDEO_TS larger than the reader reads", [](Image& image) { AddUdfFiles(image, 21000); },
                "found iso9660 SAMPLE 6/6"},
               {"VIDEO_TS larger than the reader reads, ISO 9660 part garbage",
                [&](Image& image) {
                  // With the ISO 9660 descriptors also garbage there is nothing to fall back on,
                  // so the oversized directory is what gets reported.
                  AddUdfFiles(image, 21000);
                  Fill(image, 16 * kSector, 4 * kSector, 0xA5);
                },
                "too-large udf"},
               {"root's file entry a plain file",
                [&](Image& image) {
                  // The ICB tag starts at byte 16 of the file entry and its file type is at byte
                  // 11 of that tag; 5 makes the root an ordinary file.
                  image[udf.root_entry + 16 + 11] = 5;
                  Retag(image, udf.root_entry);
                },
                "found iso9660 SAMPLE 6/6"},
           });
}

// xorriso -as mkisofs: ISO 9660 alone, and with Joliet.
TEST(ImageDamageTest, Iso9660Image) {
  const auto intact = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-iso.iso");
  ASSERT_TRUE(intact) << "sample-iso.iso is missing (tools/make-fixture-images.sh)";
  const image_test::IsoLayout iso = image_test::LocateIso(*intact);
  ASSERT_NE(iso.title_set_record, 0u);
  // The root directory's logical block in ISO 9660, where blocks are 2048 bytes.
  const std::uint32_t root_block = static_cast<std::uint32_t>(iso.root_data / kSector);
  const auto cut = [](std::size_t at) { return [at](Image& image) { image.resize(at); }; };

  RunCases(
      "sample-iso.iso",
      {
          {"intact", [](Image&) {}, "found iso9660 SAMPLE 6/6"},
          {"descriptors garbage", [](Image& image) { Fill(image, 16 * kSector, 2 * kSector, 0xA5); }, "not-an-image"},
          {"blocks of 512 bytes", [&](Image& image) { Put16(image, iso.primary + 128, 512); }, "not-an-image"},
          {"cut at the root's data", cut(iso.root_data), "no-video-ts iso9660"},
          {"cut at VIDEO_TS's data", cut(iso.video_ts_data), "no-video-ts iso9660"},
          {"VIDEO_TS is the root again", [&](Image& image) { Put32(image, iso.video_ts_record + 2, root_block); },
           "no-video-ts iso9660"},
          // A record holds at most 255 bytes, 33 of them before the name.
          {"VIDEO_TS's name 255 bytes long", [&](Image& image) { image[iso.video_ts_record + 32] = 255; },
           "no-video-ts iso9660"},
          {"a record shorter than its fixed part", [&](Image& image) { image[iso.title_set_record] = 20; },
           "no-video-ts iso9660"},
          {"VIDEO_TS longer than any DVD-Video directory",
           [&](Image& image) { Put32(image, iso.video_ts_record + 10, 0xFFFFFFFF); }, "too-large iso9660"},
          // xorriso's records take 128 bytes, 16 a sector: 5 006 entries take 313 sectors (626 KiB),
          // 9 006 take 563 (1.1 MiB; 1 MiB is 512 sectors).
          {"VIDEO_TS of 5 006 entries", [](Image& image) { AddIsoFiles(image, 5000); }, "found iso9660 SAMPLE 5006/6"},
          {"VIDEO_TS larger than the reader reads", [](Image& image) { AddIsoFiles(image, 9000); },
           "too-large iso9660"},
          {"file extent beyond the end", [&](Image& image) { Put32(image, iso.title_set_record + 2, 0x00FFFFFF); },
           "found iso9660 SAMPLE 6/5"},
          {"file length beyond the end", [&](Image& image) { Put32(image, iso.title_set_record + 10, 0x7FFFFFFF); },
           "found iso9660 SAMPLE 6/5"},
      });

  // The same content with a Joliet tree, which the reader lists when it reads intact.
  const auto joliet = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-joliet.iso");
  ASSERT_TRUE(joliet);
  // In the supplementary descriptor at sector 17, byte 156 starts the root directory record, with
  // its extent's block 2 bytes in; moving that block past the end makes the reader fall back to
  // plain ISO 9660.
  RunCases("sample-joliet.iso",
           {
               {"intact", [](Image&) {}, "found joliet SAMPLE 6/6"},
               // The supplementary descriptor follows the primary one; its root is then unreadable.
               {"Joliet's root beyond the end", [&](Image& image) { Put32(image, 17 * kSector + 156 + 2, 0x00FFFFFF); },
                "found iso9660 SAMPLE 6/6"},
           });
}

}  // namespace

namespace {

// An ISO 9660 file in two records (the first marked multi-extent) lists as
// one entry with two extents; it opens as one view only when the second
// extent follows the first. Made from sample-iso.iso by giving the record
// after VTS_01_0.IFO (VTS_02_0.BUP, whose data follows) the same name.
TEST(ImageDamageTest, MultiExtentFiles) {
  const auto intact = image_test::ReadWholeFile(image_test::ImageFolder() + "/sample-iso.iso");
  ASSERT_TRUE(intact) << "sample-iso.iso is missing (tools/make-fixture-images.sh)";
  const image_test::IsoLayout iso = image_test::LocateIso(*intact);
  ASSERT_NE(iso.title_set_record, 0u);
  // A directory record's first byte is its length, so this is the offset of the record right after
  // VTS_01_0.IFO's.
  const std::size_t next = iso.title_set_record + (*intact)[iso.title_set_record];
  const std::string name = "VTS_01_0.IFO;1";
  // The new name is copied over the old one in place, so the next record's name has to be exactly
  // as long: 14 bytes.
  ASSERT_EQ((*intact)[next + 32], name.size());

  struct Case {
    const char* name;
    std::uint32_t second_extent_shift;  // blocks the second extent moves on
    bool opens;
  };
  // A shift of 0 keeps the second extent right after the first; a shift of 1 leaves a gap of one
  // block.
  const Case cases[] = {
      {"second extent follows the first", 0, true},
      {"a gap between the extents", 1, false},
  };
  for (const Case& c : cases) {
    Image image = *intact;
    // Byte 25 holds the file flags; bit 7 marks this record as not the file's last extent.
    image[iso.title_set_record + 25] |= 0x80;
    std::copy(name.begin(), name.end(), image.begin() + static_cast<std::ptrdiff_t>(next + 33));
    // Byte 2 starts the little-endian copy of the extent's block.
    const std::uint32_t second = platform::read_le32(image, next + 2).value_or(0);
    Put32(image, next + 2, second + c.second_extent_shift);

    const std::span<const std::uint8_t> bytes(image);
    const platform::ByteSource source = platform::MemoryBytes(bytes);
    const image::Disc disc = image::ReadDisc(source);
    // The two records merge into one entry, so the six files are listed as five.
    ASSERT_EQ(disc.status, image::Status::Found) << c.name;
    EXPECT_EQ(disc.entries.size(), 5u) << c.name;
    const image::Entry* entry = image::FindEntry(disc, "VTS_01_0.IFO");
    ASSERT_NE(entry, nullptr) << c.name;
    ASSERT_EQ(entry->extents.size(), 2u) << c.name;
    const auto file = image::OpenFile(source, disc, *entry);
    // An opened file is a single byte range from `start`, so it opens only when the second extent
    // begins where the first ends.
    EXPECT_EQ(file.has_value(), c.opens) << c.name;
    if (file) {
      // The view starts at the first extent and spans the lengths of both.
      EXPECT_EQ(file->start, entry->extents[0].offset) << c.name;
      EXPECT_EQ(file->size, entry->extents[0].length + entry->extents[1].length) << c.name;
    }
  }
}

}  // namespace
