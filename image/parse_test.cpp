// The parse functions on hand-made bytes: descriptor tags, file identifiers
// with the longest names, directory records, name decoding, and the
// listing's order and case-blind lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/iso9660.h"
#include "image/source.h"
#include "image/test_layout.h"
#include "image/text.h"
#include "image/udf.h"
#include "platform/ascii.h"
#include "platform/unicode.h"

namespace {

using image_test::Put16;
using image_test::Put32;
using image_test::Retag;
using Image = std::vector<std::uint8_t>;

// A 2048-byte block with a good tag: identifier 8, CRC over 496 bytes, at block 300.
Image TaggedBlock() {
  Image block(2048, 0);
  Put16(block, 0, image::udf::kTerminatingDescriptor);
  Put16(block, 2, 2);
  Put16(block, 10, 496);
  Put32(block, 12, 300);
  for (std::size_t i = 16; i < 512; ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  Retag(block, 0);
  return block;
}

TEST(UdfParseTest, DescriptorTagChecks) {
  struct Case {
    const char* name;
    void (*damage)(Image&);
    bool good;
  };
  const Case cases[] = {
      {"intact", [](Image&) {}, true},
      {"checksum byte wrong", [](Image& b) { b[4] ^= 1; }, false},
      {"identifier changed, checksum not", [](Image& b) { b[0] = 9; }, false},
      {"a byte under the CRC changed", [](Image& b) { b[200] ^= 0x80; }, false},
      {"a byte past the CRC length changed", [](Image& b) { b[1000] ^= 0x80; }, true},
      {"CRC length past the block",
       [](Image& b) {
         Put16(b, 10, 2048);
         Retag(b, 0);
       },
       false},
      {"version 4",
       [](Image& b) {
         Put16(b, 2, 4);
         Retag(b, 0);
       },
       false},
      {"version 3 (UDF 2.01 and later)",
       [](Image& b) {
         Put16(b, 2, 3);
         Retag(b, 0);
       },
       true},
      {"cut inside the tag", [](Image& b) { b.resize(15); }, false},
  };
  for (const Case& c : cases) {
    Image block = TaggedBlock();
    c.damage(block);
    EXPECT_EQ(image::udf::ParseDescriptorTag(block, 300).has_value(), c.good) << c.name;
  }
  const Image block = TaggedBlock();
  EXPECT_FALSE(image::udf::ParseDescriptorTag(block, 301)) << "a tag at another block than it names";
  EXPECT_TRUE(image::udf::ParseDescriptorTag(block, std::nullopt));
}

// The CRC of the ECMA-167 example: bytes 0x70 0x6A 0x77 give 0x3299.
TEST(UdfParseTest, Crc) {
  Image every_byte(256);  // each byte value once, up and down: every entry of the CRC's table
  for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = static_cast<std::uint8_t>(i);
  const Image every_byte_down(every_byte.rbegin(), every_byte.rend());
  const std::string check = "123456789";
  const struct {
    Image bytes;
    std::uint16_t crc;
  } cases[] = {
      {{0x70, 0x6A, 0x77}, 0x3299},  // the standard's example
      {{}, 0x0000},
      {Image(check.begin(), check.end()), 0x31C3},  // the usual check value of this CRC
      {every_byte, 0x7E55},
      {every_byte_down, 0x6492},
      // Runs of 8, 17 and 55 bytes.
      {Image(every_byte.begin(), every_byte.begin() + 8), 0x26B3},
      {Image(every_byte.begin(), every_byte.begin() + 17), 0x65E5},
      {Image(every_byte.begin() + 200, every_byte.begin() + 255), 0x6F9C},
  };
  for (const auto& c : cases) EXPECT_EQ(image::udf::Crc(c.bytes), c.crc) << c.bytes.size() << " bytes";
  // Every length up to 70 bytes, against the CRC taken bit by bit as the
  // standard defines it.
  const auto bitwise = [](const Image& bytes) {
    unsigned crc = 0;
    for (const std::uint8_t byte : bytes) {
      crc ^= unsigned{byte} << 8;
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return static_cast<std::uint16_t>(crc);
  };
  for (std::size_t length = 0; length <= 70; ++length) {
    const Image bytes(every_byte_down.begin() + 3, every_byte_down.begin() + 3 + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(image::udf::Crc(bytes), bitwise(bytes)) << length << " bytes";
  }
}

// A file identifier descriptor with an identifier of `length` bytes (the
// compression byte 8 and then 'a's), `implementation` bytes of implementation use.
Image FileIdentifier(std::size_t length, std::size_t implementation) {
  const std::size_t used = 38 + implementation + length;
  Image fid((used + 3) / 4 * 4, 0);
  Put16(fid, 0, image::udf::kFileIdentifierDescriptor);
  Put16(fid, 2, 2);
  Put16(fid, 10, static_cast<std::uint16_t>(fid.size() - 16));
  fid[18] = image::udf::kDirectory;
  fid[19] = static_cast<std::uint8_t>(length);
  Put32(fid, 20, 2048);  // ICB: 2048 bytes at block 77
  Put32(fid, 24, 77);
  Put16(fid, 36, static_cast<std::uint16_t>(implementation));
  if (length > 0) fid[38 + implementation] = 8;
  for (std::size_t i = 1; i < length; ++i) fid[38 + implementation + i] = 'a';
  Retag(fid, 0);
  return fid;
}

TEST(UdfParseTest, FileIdentifierNameLengths) {
  struct Case {
    const char* name;
    std::size_t length, implementation, cut;  // cut: bytes taken off the end
    bool good;
  };
  const Case cases[] = {
      {"no name (the parent's entry)", 0, 0, 0, true},
      {"8-byte name", 9, 0, 0, true},
      {"255-byte name", 255, 0, 0, true},
      {"255-byte name after 32 bytes of implementation use", 255, 32, 0, true},
      {"255-byte name cut short", 255, 0, 8, false},
  };
  for (const Case& c : cases) {
    Image fid = FileIdentifier(c.length, c.implementation);
    fid.resize(fid.size() - c.cut);
    const auto parsed = image::udf::ParseFileIdentifier(fid, 0);
    ASSERT_EQ(parsed.has_value(), c.good) << c.name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->size, fid.size()) << c.name;
    EXPECT_EQ(parsed->icb.location.block, 77u) << c.name;
    const auto name = image::OstaToUtf8(parsed->identifier);
    ASSERT_TRUE(name) << c.name;
    EXPECT_EQ(name->size(), c.length == 0 ? 0 : c.length - 1) << c.name;
  }
}

// A directory record of `record` bytes with a name length byte of `name`.
Image Record(std::size_t record, std::size_t name) {
  Image bytes(record, 0);
  bytes[0] = static_cast<std::uint8_t>(record);
  bytes[32] = static_cast<std::uint8_t>(name);
  return bytes;
}

TEST(Iso9660ParseTest, DirectoryRecordLengths) {
  struct Case {
    const char* name;
    std::size_t record, name_length;
    bool good;
  };
  const Case cases[] = {
      {"one-byte name", 34, 1, true},
      {"longest name a record holds", 255, 222, true},
      {"name length 255", 255, 255, false},
      {"name past the record's end", 40, 8, false},
      {"no name", 34, 0, false},
      {"record shorter than its fixed part", 33, 0, false},
  };
  for (const Case& c : cases) {
    const Image bytes = Record(c.record, c.name_length);
    EXPECT_EQ(image::iso9660::ParseDirectoryRecord(bytes, 0).has_value(), c.good) << c.name;
  }
  const Image bytes = Record(34, 1);
  EXPECT_FALSE(image::iso9660::ParseDirectoryRecord(bytes, 1)) << "a record running past the bytes given";
}

// Blanks and NUL bytes at the end pad a label; every other control
// character becomes "_", so that the label stays on its line.
TEST(TextTest, LabelFromText) {
  struct Case {
    std::string decoded;
    std::string label;
  };
  const Case cases[] = {
      {"FILM", "FILM"},
      {std::string("FILM  \0 \0\0", 10), "FILM"},
      {"  FILM 2  ", "  FILM 2"},
      {"EVIL\r\nLength=999", "EVIL__Length=999"},
      {"MOVIE\r", "MOVIE_"},
      {"MOVIE\r\n   ", "MOVIE__"},
      {std::string("A\0B\0", 4), "A_B"},
      {"A\tB\x1f\x7f", "A_B__"},
      {"Pr\xc3\xb3"
       "ba\xc2\x85",
       "Pr\xc3\xb3"
       "ba_"},
      {std::string("\0\0", 2), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image::LabelFromText(c.decoded), c.label) << testing::PrintToString(c.decoded);
  }
}

TEST(TextTest, NamesAndLabels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"compression 8, Latin-1",
       {8, 'P', 'r', 0xF3, 'b', 'a'},
       "Pr\xC3\xB3"
       "ba"},
      {"compression 16, UCS-2", {16, 0, 'P', 0x01, 0x51}, "P\xC5\x91"},
      {"compression 16, surrogate pair", {16, 0xD8, 0x3D, 0xDE, 0x00}, "\xF0\x9F\x98\x80"},
      {"compression 16, lone surrogate",
       {16, 0xDC, 0x00, 0, 'x'},
       "\xEF\xBF\xBD"
       "x"},
      {"compression 16, odd last byte left out", {16, 0, 'a', 0}, "a"},
      {"compression 254 (not read)", {254, 'a'}, std::nullopt},
      {"nothing at all", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(image::OstaToUtf8(c.stored), c.text) << c.name;
  EXPECT_TRUE(platform::EqualIgnoringAsciiCase("video_ts", "VIDEO_TS"));
  EXPECT_FALSE(platform::EqualIgnoringAsciiCase("VIDEO_TS", "VIDEO_T"));
  // Only ASCII letters fold: 0xE9 and 0xC9 stay apart.
  EXPECT_FALSE(platform::EqualIgnoringAsciiCase("\xE9", "\xC9"));
}

// Latin-1 names take their leading ASCII bytes whole; every byte value
// must still come out as its own code point, as a byte at a time gives it:
// alone, after ASCII, and before it.
TEST(TextTest, Latin1AsItsCodePoints) {
  const auto byte_at_a_time = [](const Image& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) platform::AppendUtf8(text, byte);
    return text;
  };
  Image every_byte(256);
  for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = static_cast<std::uint8_t>(i);
  std::vector<Image> texts = {{}, every_byte, Image(every_byte.rbegin(), every_byte.rend())};
  for (unsigned value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    texts.push_back({byte});
    texts.push_back({'V', 'T', 'S', byte, 'I', 'F', 'O'});
  }
  for (const Image& text : texts) {
    EXPECT_EQ(image::Latin1ToUtf8(text), byte_at_a_time(text)) << testing::PrintToString(text);
  }
}

// A label stored one byte a character is UTF-8 when its bytes are valid
// UTF-8, else Latin-1 as before: the ISO 9660 primary descriptor and OSTA
// compression 8 alike.
TEST(TextTest, ByteCodedLabels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
    std::string text;
  };
  const Case cases[] = {
      {"ASCII", {'F', 'I', 'L', 'M', ' '}, "FILM "},
      {"UTF-8", {0xC3, 0x9C, 'N', 'N', 'E', 'P', 0xC3, 0x89, 'L', 'Y'}, "\xC3\x9CNNEP\xC3\x89LY"},
      {"UTF-8, four bytes", {0xF0, 0x9F, 0x8E, 0xAC}, "\xF0\x9F\x8E\xAC"},
      {"UTF-8 with its padding", {0xC3, 0x9C, ' ', 0}, std::string("\xC3\x9C \0", 4)},
      {"Latin-1", {'R', 0xE9, 'g', 'i'}, "R\xC3\xA9gi"},
      {"Latin-1 after valid UTF-8", {0xC3, 0x89, 0xE9}, "\xC3\x83\xC2\x89\xC3\xA9"},
      {"a sequence cut short", {'A', 0xC3}, "A\xC3\x83"},
      {"an overlong form", {0xC0, 0xAF}, "\xC3\x80\xC2\xAF"},
      {"a surrogate", {0xED, 0xA0, 0x80}, "\xC3\xAD\xC2\xA0\xC2\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image::ByteLabelToUtf8(c.stored), c.text) << c.name;
    std::vector<std::uint8_t> osta{8};
    osta.insert(osta.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(image::OstaLabelToUtf8(osta), c.text) << c.name << ", OSTA compression 8";
  }
  // Names keep Latin-1; compression 16 and the rest read as names do.
  EXPECT_EQ(image::OstaToUtf8(std::vector<std::uint8_t>{8, 0xC3, 0x89}), "\xC3\x83\xC2\x89");
  EXPECT_EQ(image::OstaLabelToUtf8(std::vector<std::uint8_t>{16, 0x01, 0x51}), "\xC5\x91");
  EXPECT_EQ(image::OstaLabelToUtf8(std::vector<std::uint8_t>{254, 'a'}), std::nullopt);
}

}  // namespace

namespace {

// The listing's order and the case-blind lookup, against the standard
// library: the entries in byte order of their names, of equal names the
// first listed first (std::stable_sort); FindEntry gives, of the names equal
// to the asked one but for ASCII case, the first in that order, or nothing.
TEST(ListingTest, OrderAndLookupAsStableSortGives) {
  std::vector<std::string> pressed;  // as a mastering tool writes a directory: a title set's files together
  for (int number = 99; number >= 0; --number) {
    const std::string set = number == 0 ? "VIDEO_TS" : "VTS_" + std::to_string(100 + number).substr(1) + "_0";
    pressed.insert(pressed.begin(), {set + ".IFO", set + ".VOB", set + ".BUP"});
  }
  const std::vector<std::vector<std::string>> listings = {
      {},
      {"VTS_01_0.IFO"},
      pressed,
      std::vector<std::string>(pressed.rbegin(), pressed.rend()),
      // Equal names, and names equal but for case.
      {"vts_01_0.ifo", "VTS_01_0.IFO", "Vts_01_0.Ifo", "VTS_01_0.IFO", "vts_01_0.ifo", "VTS_01_0.BUP"},
      // Differing only after 16 bytes, or in length.
      {"VTS_01_0.IFO.long.name.b", "VTS_01_0.IFO.LONG.NAME.A", "VTS_01_0.IFO.long.name.a", "VTS_01_0.IFO.long.name",
       "VTS_01_0.IFO.long.nameS", "VTS_01_0.IFO.long.name_", "VTS_01_0.IFO", "VTS_01_0.IF"},
      // Bytes around the letters and from 128 up: "@" "[" "_" "`" "{" fold to themselves.
      {"a",    "A",    "ab", "Ab", "aB", "@", "[", "_", "`", "{", "z", "Z", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89",
       "\xFF", "\x7F", "",   "Z_", "z@", "zA"},
  };
  std::mt19937 random(2026);
  for (const std::vector<std::string>& listing : listings) {
    std::vector<std::vector<std::string>> orders = {listing};
    for (int i = 0; i < 5; ++i) {
      orders.push_back(listing);
      std::shuffle(orders.back().begin(), orders.back().end(), random);
    }
    for (const std::vector<std::string>& order : orders) {
      image::Disc disc;
      for (std::size_t i = 0; i < order.size(); ++i) {
        image::Entry& entry = disc.entries.emplace_back();
        entry.name = order[i];
        entry.icb_block = static_cast<std::uint32_t>(i);  // which listed entry it is
      }
      std::vector<image::Entry> expected = disc.entries;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const image::Entry& a, const image::Entry& b) { return a.name < b.name; });
      image::SortListing(disc);
      ASSERT_EQ(disc.entries.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(disc.entries[i].name, expected[i].name) << i;
        EXPECT_EQ(disc.entries[i].icb_block, expected[i].icb_block) << expected[i].name;
      }
      std::vector<std::string> asked = {"VTS_02_0.IFO", "VTS_01_0.IFOX", "vts_01_0.ifo.", "A@", "\xC3\xA9"};
      for (const std::string& name : order) {
        asked.push_back(name);
        asked.push_back(platform::LowerAsciiText(name));
        asked.push_back(platform::UpperAsciiText(name));
      }
      for (const std::string& name : asked) {
        const auto first = std::find_if(expected.begin(), expected.end(), [&name](const image::Entry& entry) {
          return platform::EqualIgnoringAsciiCase(entry.name, name);
        });
        const image::Entry* found = image::FindEntry(disc, name);
        if (first == expected.end()) {
          EXPECT_EQ(found, nullptr) << name;
        } else {
          ASSERT_NE(found, nullptr) << name;
          EXPECT_EQ(found->icb_block, first->icb_block) << name;
        }
      }
    }
  }
}

}  // namespace
