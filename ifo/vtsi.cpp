// The title-set information (VTSI) parser: bounds-checked reads of VTSI_MAT,
// VTS_PGCIT and the first program chain, with every offset checked at both
// ends against the bytes actually read.
#include "ifo/vtsi.h"

#include <algorithm>
#include <string_view>

namespace ifo {

namespace {

constexpr std::string_view kVtsIdentifier = "DVDVIDEO-VTS";
// The time's four bytes end here, counted from the start of the chain.
constexpr std::size_t kPlaybackTimeEnd = kPgcPlaybackTimeOffset + 4;

// Whether `count` bytes at `offset` lie wholly inside `bytes`.
bool Holds(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

// Header of VTS_PGCIT: how many chains it lists and its last byte.
struct TableHead {
  std::uint16_t count = 0;        // number of search pointers
  std::uint32_t end_address = 0;  // last byte of the table, from its start
};

std::optional<TableHead> ReadTableHead(const RangeReader& read, std::uint64_t pgcit_offset) {
  // Sector 0 is the VTSI_MAT itself: the table can never start there.
  if (pgcit_offset == 0) return std::nullopt;
  const auto bytes = read(pgcit_offset, kPgcitHeaderSize);
  if (!bytes) return std::nullopt;
  const auto count = read_be16(*bytes, 0);
  const auto end_address = read_be32(*bytes, 4);
  if (!count || !end_address) return std::nullopt;
  // The search pointers must fit inside the table.
  const std::uint64_t pointers_end = kPgcitHeaderSize + std::uint64_t{*count} * kPgcitPointerSize;
  if (std::uint64_t{*end_address} + 1 < pointers_end) return std::nullopt;
  // The table's last byte must be in the file, or the table was cut short.
  const auto last = read(pgcit_offset + *end_address, 1);
  if (!last || last->size() != 1) return std::nullopt;
  return TableHead{*count, *end_address};
}

// Byte offset in the file of chain `chain`, checked to start after the search
// pointers and to hold its playback time inside the table.
std::optional<std::uint64_t> ChainOffset(const RangeReader& read, std::uint64_t pgcit_offset, const TableHead& head,
                                         int chain) {
  if (chain < 0 || chain >= head.count) return std::nullopt;
  const std::uint64_t pointer = kPgcitHeaderSize + static_cast<std::uint64_t>(chain) * kPgcitPointerSize;
  const auto bytes = read(pgcit_offset + pointer, kPgcitPointerSize);
  if (!bytes) return std::nullopt;
  const auto offset = read_be32(*bytes, 4);
  if (!offset) return std::nullopt;
  const std::uint64_t pointers_end = kPgcitHeaderSize + std::uint64_t{head.count} * kPgcitPointerSize;
  if (*offset < pointers_end) return std::nullopt;
  if (std::uint64_t{*offset} + kPlaybackTimeEnd > std::uint64_t{head.end_address} + 1) return std::nullopt;
  return pgcit_offset + *offset;
}

std::optional<PlaybackTime> ReadPlaybackTime(const RangeReader& read, std::uint64_t chain_offset) {
  const auto bytes = read(chain_offset, kPgcHeaderSize);
  if (!bytes || !Holds(*bytes, kPgcPlaybackTimeOffset, 4)) return std::nullopt;
  const std::uint8_t* time = bytes->data() + kPgcPlaybackTimeOffset;
  return PlaybackTime{time[0], time[1], time[2], time[3]};
}

}  // namespace

std::optional<std::uint8_t> read_u8(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 1)) return std::nullopt;
  return bytes[offset];
}

std::optional<std::uint16_t> read_be16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 2)) return std::nullopt;
  return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

std::optional<std::uint32_t> read_be32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 4)) return std::nullopt;
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

bool IsBcd(std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; }

bool IsBcdTime(const PlaybackTime& time) {
  // The frame byte keeps the frame rate in bits 7-6; its tens digit (bits 5-4)
  // cannot exceed 3, so only the units nibble can be out of range.
  return IsBcd(time.hours) && IsBcd(time.minutes) && IsBcd(time.seconds) && (time.frames & 0x0F) <= 9;
}

std::uint8_t BcdValue(std::uint8_t byte) { return static_cast<std::uint8_t>((byte >> 4) * 10 + (byte & 0x0F)); }

std::optional<Vtsi> ReadVtsi(const RangeReader& read) {
  const auto header = read(0, kSectorSize);
  if (!header || header->size() < kVtsiMatMinimumSize) return std::nullopt;
  const std::span<const std::uint8_t> mat(*header);
  if (!std::equal(kVtsIdentifier.begin(), kVtsIdentifier.end(), mat.begin())) return std::nullopt;

  Vtsi vtsi;
  vtsi.video = read_be16(mat, kVtsVideoAttributesOffset).value_or(0);

  const std::size_t audio_count = read_be16(mat, kVtsAudioCountOffset).value_or(0);
  const std::size_t subpicture_count = read_be16(mat, kVtsSubpictureCountOffset).value_or(0);
  if (audio_count > kMaxAudioStreams || subpicture_count > kMaxSubpictureStreams) vtsi.faults |= kFaultStreamCount;
  for (std::size_t i = 0; i < std::min(audio_count, kMaxAudioStreams); ++i) {
    const std::size_t offset = kVtsAudioAttributesOffset + i * kAudioAttributesSize;
    if (!Holds(mat, offset, kAudioAttributesSize)) return std::nullopt;
    AudioAttributes attributes;
    std::copy_n(mat.begin() + static_cast<std::ptrdiff_t>(offset), attributes.size(), attributes.begin());
    vtsi.audio.push_back(attributes);
  }
  for (std::size_t i = 0; i < std::min(subpicture_count, kMaxSubpictureStreams); ++i) {
    const std::size_t offset = kVtsSubpictureAttributesOffset + i * kSubpictureAttributesSize;
    if (!Holds(mat, offset, kSubpictureAttributesSize)) return std::nullopt;
    SubpictureAttributes attributes;
    std::copy_n(mat.begin() + static_cast<std::ptrdiff_t>(offset), attributes.size(), attributes.begin());
    vtsi.subpictures.push_back(attributes);
  }

  vtsi.pgcit_offset = std::uint64_t{read_be32(mat, kVtsPgcitSectorOffset).value_or(0)} * kSectorSize;
  const auto head = ReadTableHead(read, vtsi.pgcit_offset);
  if (!head) {
    vtsi.faults |= kFaultChainTable;
    return vtsi;
  }
  if (head->count == 0) return vtsi;
  const auto chain_offset = ChainOffset(read, vtsi.pgcit_offset, *head, 0);
  const auto time = chain_offset ? ReadPlaybackTime(read, *chain_offset) : std::nullopt;
  if (!time) {
    vtsi.faults |= kFaultChainTable;
    return vtsi;
  }
  vtsi.chain_count = head->count;
  vtsi.first_time = *time;
  if (!IsBcdTime(*time)) vtsi.faults |= kFaultPlaybackTime;
  return vtsi;
}

std::optional<Vtsi> ParseVtsi(std::span<const std::uint8_t> image) {
  return ReadVtsi([image](std::uint64_t offset, std::size_t count) -> std::optional<std::vector<std::uint8_t>> {
    if (offset >= image.size()) return std::vector<std::uint8_t>{};
    const auto rest = image.subspan(static_cast<std::size_t>(offset));
    const auto part = rest.first(std::min(count, rest.size()));
    return std::vector<std::uint8_t>(part.begin(), part.end());
  });
}

std::optional<PlaybackTime> ReadChainTime(const RangeReader& read, std::uint64_t pgcit_offset, int chain) {
  const auto head = ReadTableHead(read, pgcit_offset);
  if (!head) return std::nullopt;
  const auto chain_offset = ChainOffset(read, pgcit_offset, *head, chain);
  if (!chain_offset) return std::nullopt;
  return ReadPlaybackTime(read, *chain_offset);
}

}  // namespace ifo
