// Fuzz target: arbitrary bytes as a disc image, read by the image reader
// from the volume descriptors to every listed file's bytes.
//
// A UDF image is at least 514 KiB (the anchor sits at sector 256), mostly
// zeros and file data, which makes a slow and aimless fuzzing input. So an
// input that starts with "SPARSE1" is read as a sparse image instead: after
// the 8-byte magic, records of a sector number (4 bytes, little-endian) and
// that sector's 2048 bytes; sectors no record gives read as zeros, and the
// image ends after the highest sector given. Any other input is the image.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "image/image.h"

namespace {

constexpr std::string_view kSparseMagic("SPARSE1\0", 8);
constexpr std::size_t kRecordSize = 4 + image::kSectorSize;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::uint64_t SectorOf(const std::uint8_t* record) {
  return std::uint64_t{record[0]} | (std::uint64_t{record[1]} << 8) | (std::uint64_t{record[2]} << 16) |
         (std::uint64_t{record[3]} << 24);
}

std::size_t ReadSparse(void* context, std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  const auto& records = *static_cast<const std::span<const std::uint8_t>*>(context);
  std::memset(buffer, 0, count);
  for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
    const std::uint64_t start = SectorOf(&records[at]) * image::kSectorSize;
    const std::uint64_t end = start + image::kSectorSize;
    if (end <= offset || start >= offset + count) continue;
    const std::uint64_t from = std::max(start, offset);
    const std::uint64_t to = std::min<std::uint64_t>(end, offset + count);
    std::memcpy(buffer + (from - offset), &records[at + 4 + (from - start)], static_cast<std::size_t>(to - from));
  }
  return count;
}

void Exercise(const image::Source& source) {
  const image::Disc disc = image::ReadDisc(source);
  Check(disc.status == image::Status::Found || disc.entries.empty());
  for (const image::Entry& entry : disc.entries) {
    Check(image::FindEntry(disc, entry.name) != nullptr);
    image::ReadFileData(source, disc, entry);
    const auto view = image::OpenFile(source, disc, entry);
    if (!view) continue;
    // A view lies wholly inside the image, and reads give what it holds.
    Check(view->offset <= source.size && view->size <= source.size - view->offset);
    const auto head = image::ReadView(source, *view, 0, 2048);
    Check(head && head->size() == std::min<std::uint64_t>(2048, view->size));
    const auto past = image::ReadView(source, *view, view->size, 16);
    Check(past && past->empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (size >= kSparseMagic.size() && std::equal(kSparseMagic.begin(), kSparseMagic.end(), data)) {
    const std::span<const std::uint8_t> records = bytes.subspan(kSparseMagic.size());
    std::uint64_t sectors = 0;
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
      sectors = std::max(sectors, SectorOf(&records[at]) + 1);
    }
    Exercise(image::Source{ReadSparse, const_cast<std::span<const std::uint8_t>*>(&records),
                           sectors * image::kSectorSize, nullptr});
    return 0;
  }
  Exercise(image::MemorySource(bytes));
  return 0;
}
