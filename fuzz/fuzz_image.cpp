// Fuzz target: arbitrary bytes as a disc image, read by the image reader
// from the volume descriptors to every listed file's bytes.
//
// A UDF image is at least 514 KiB (the anchor sits at sector 256), mostly
// zeros and file data, which makes a slow and aimless fuzzing input. So an
// input that starts with "SPARSE2" is read as a sparse image instead: after
// the 8-byte magic, records of a sector number (4 bytes, little-endian), a
// byte count (2 bytes, little-endian, at most 2048) and that many bytes, the
// start of the sector; the rest of a sector and the sectors no record gives
// read as zeros, a later record of a sector over an earlier one, and the
// image ends after the highest sector given. A record that runs past the
// input or holds more than a sector ends the records. Descriptors and
// directories fill a sector's first few hundred bytes, so an image's input
// is a few KiB. Any other input is the image.
//
// The label goes into the DISK_NAME line of the result file, which is read
// line by line: that line must hold no control character.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "image/image.h"
#include "platform/fields.h"
#include "report/volume.h"

namespace {

constexpr std::string_view kSparseMagic("SPARSE2\0", 8);
constexpr std::size_t kRecordHeadSize = 4 + 2;

void Check(bool condition) {
  if (!condition) std::abort();
}

// One record of a sparse image: the start of a sector.
struct SectorStart {
  std::uint64_t offset = 0;  // bytes from the start of the image
  std::span<const std::uint8_t> bytes;
};

std::vector<SectorStart> SparseRecords(std::span<const std::uint8_t> records) {
  std::vector<SectorStart> sectors;
  std::size_t at = 0;
  while (records.size() - at >= kRecordHeadSize) {
    const std::uint64_t sector = *platform::read_le32(records, at);
    const std::size_t count = *platform::read_le16(records, at + 4);
    at += kRecordHeadSize;
    if (count > image::kSectorSize || count > records.size() - at) break;
    sectors.push_back(SectorStart{sector * image::kSectorSize, records.subspan(at, count)});
    at += count;
  }
  return sectors;
}

platform::Result<std::size_t> ReadSparse(const platform::ByteSource& source, std::uint64_t offset,
                                         std::span<std::uint8_t> read) {
  const auto& sectors = *static_cast<const std::vector<SectorStart>*>(source.context);
  std::uint8_t* const buffer = read.data();
  const std::size_t count = read.size();
  std::memset(buffer, 0, count);
  for (const SectorStart& sector : sectors) {
    const std::uint64_t start = sector.offset;
    const std::uint64_t end = start + sector.bytes.size();
    if (end <= offset || start >= offset + count) continue;
    const std::uint64_t from = std::max(start, offset);
    const std::uint64_t to = std::min<std::uint64_t>(end, offset + count);
    std::memcpy(buffer + (from - offset), &sector.bytes[from - start], static_cast<std::size_t>(to - from));
  }
  return platform::Succeeded(count);
}

// No byte below 0x20, no 0x7F, and no U+0080 to U+009F (C2 80 to C2 9F).
bool HoldsControlCharacter(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xE0) == 0x80) return true;
  }
  return false;
}

void Exercise(const platform::ByteSource& source) {
  const image::Disc disc = image::ReadDisc(source);
  Check(disc.status == image::Status::Found || disc.entries.empty());
  Check(!HoldsControlCharacter("DISK_NAME=" + report::StoredLabelTag(disc.label)));
  // All files at once, their file entries read in disc order: the runs
  // OpenFile gives one by one.
  std::vector<const image::Entry*> all;
  for (const image::Entry& entry : disc.entries) all.push_back(&entry);
  const std::vector<std::optional<image::Extent>> runs = image::ReadFileRuns(source, disc, all);
  Check(runs.size() == all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto file = image::OpenFile(source, disc, *all[i]);
    Check(file.has_value() == runs[i].has_value());
    if (file) Check(runs[i]->offset == file->start - source.start && runs[i]->length == file->size);
  }
  for (const image::Entry& entry : disc.entries) {
    Check(image::FindEntry(disc, entry.name) != nullptr);
    // OpenFile reads a file's data itself; a folder's only here.
    if (entry.is_folder) image::ReadFileData(source, disc, entry);
    const auto file = image::OpenFile(source, disc, entry);
    if (!file) continue;
    // A file lies wholly inside the image, and reads give what it holds.
    Check(file->start <= source.size && file->size <= source.size - file->start);
    std::uint8_t buffer[2048];
    const auto head = platform::ReadBytes(*file, 0, buffer);
    Check(head && *head == std::min<std::uint64_t>(2048, file->size));
    const auto past = platform::ReadBytes(*file, file->size, std::span(buffer, 16));
    Check(past && *past == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (size >= kSparseMagic.size() && std::equal(kSparseMagic.begin(), kSparseMagic.end(), data)) {
    const std::vector<SectorStart> sectors = SparseRecords(bytes.subspan(kSparseMagic.size()));
    std::uint64_t image_size = 0;
    for (const SectorStart& sector : sectors) {
      image_size = std::max(image_size, sector.offset + image::kSectorSize);
    }
    platform::ByteSource sparse;
    sparse.read = ReadSparse;
    sparse.context = &sectors;
    sparse.size = image_size;
    Exercise(sparse);
    return 0;
  }
  Exercise(platform::MemoryBytes(bytes));
  return 0;
}
