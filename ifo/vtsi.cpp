// The title-set information (VTSI) tables: bounds-checked parsers of
// VTSI_MAT, VTS_PGCIT, VTS_PGCI_SRP and PGC_GI, and the reading of a title
// set that checks every count and offset at both ends against the file's size
// and the bytes actually read.
#include "ifo/vtsi.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/fields.h"

namespace ifo {

namespace {

constexpr std::string_view kVtsIdentifier = "DVDVIDEO-VTS";

using platform::ByteSource;

// Reads `buffer.size()` bytes at `offset` (fewer at the end of the file);
// the bytes read, or nothing when the read fails.
std::optional<std::span<const std::uint8_t>> Read(const ByteSource& source, std::uint64_t offset,
                                                  std::span<std::uint8_t> buffer) {
  const platform::Result<std::size_t> got = platform::ReadBytes(source, offset, buffer);
  if (!got) return std::nullopt;
  return std::span<const std::uint8_t>(buffer.first(*got));
}

// The bytes of the chain table from `offset` (bytes from the start of
// VTS_PGCIT) on: taken from `at_hand` (the table's first bytes, read before)
// when it holds `count` of them, else read into `buffer`.
std::optional<std::span<const std::uint8_t>> TablePiece(const ByteSource& source, std::uint64_t table_offset,
                                                        std::span<const std::uint8_t> at_hand, std::uint64_t offset,
                                                        std::span<std::uint8_t> buffer) {
  if (offset <= at_hand.size() && buffer.size() <= at_hand.size() - offset) {
    return at_hand.subspan(static_cast<std::size_t>(offset), buffer.size());
  }
  return Read(source, table_offset + offset, buffer);
}

// PGC_GI of `chain`, checked against the table and the bytes read.
std::optional<PgcGi> ChainOf(const ByteSource& source, std::uint64_t table_offset, const VtsPgcit& table, int chain,
                             std::span<const std::uint8_t> at_hand) {
  if (chain < 0 || chain >= table.chain_count) return std::nullopt;
  std::array<std::uint8_t, VtsPgciSrp::kSize> pointer_buffer{};
  const auto pointer_bytes = TablePiece(source, table_offset, at_hand, VtsPgciSrp::At(chain), pointer_buffer);
  const auto pointer = pointer_bytes ? ParseVtsPgciSrp(*pointer_bytes) : std::nullopt;
  if (!pointer || !ChainInTable(table, *pointer)) return std::nullopt;
  std::array<std::uint8_t, PgcGi::kUsedSize> chain_buffer{};
  const auto chain_bytes = TablePiece(source, table_offset, at_hand, pointer->pgc_offset, chain_buffer);
  return chain_bytes ? ParsePgcGi(*chain_bytes) : std::nullopt;
}

}  // namespace

std::span<const AudioAttributes> VtsiMat::AudioStreams() const {
  return std::span(audio).first(std::min<std::size_t>(audio_count, kMaxAudioStreams));
}

std::span<const SubpictureAttributes> VtsiMat::SubpictureStreams() const {
  return std::span(subpictures).first(std::min<std::size_t>(subpicture_count, kMaxSubpictureStreams));
}

std::optional<VtsiMat> ParseVtsiMat(std::span<const std::uint8_t> bytes) {
  const auto identifier = platform::read_span(bytes, VtsiMat::kIdentifierAt, kVtsIdentifier.size());
  if (!identifier || std::memcmp(identifier->data(), kVtsIdentifier.data(), kVtsIdentifier.size()) != 0) {
    return std::nullopt;
  }
  // kUsedSize covers every field below, so none of these reads can fail.
  if (!platform::Holds(bytes, 0, VtsiMat::kUsedSize)) return std::nullopt;
  VtsiMat mat;
  mat.vts_pgcit = *platform::read_be32(bytes, VtsiMat::kVtsPgcitAt);
  mat.video = *platform::read_be16(bytes, VtsiMat::kVideoAttributesAt);
  mat.audio_count = *platform::read_be16(bytes, VtsiMat::kAudioCountAt);
  mat.subpicture_count = *platform::read_be16(bytes, VtsiMat::kSubpictureCountAt);
  // The records lie one after another, as in the arrays: each table is
  // copied whole.
  static_assert(sizeof(mat.audio) == kMaxAudioStreams * sizeof(AudioAttributes));
  static_assert(sizeof(mat.subpictures) == kMaxSubpictureStreams * sizeof(SubpictureAttributes));
  const platform::Bytes audio = *platform::read_span(bytes, VtsiMat::kAudioAttributesAt, sizeof(mat.audio));
  const platform::Bytes subpictures =
      *platform::read_span(bytes, VtsiMat::kSubpictureAttributesAt, sizeof(mat.subpictures));
  std::memcpy(mat.audio.data(), audio.data(), audio.size());
  std::memcpy(mat.subpictures.data(), subpictures.data(), subpictures.size());
  return mat;
}

std::uint64_t VtsPgcit::PointersEnd() const { return kHeaderSize + std::uint64_t{chain_count} * VtsPgciSrp::kSize; }

std::optional<VtsPgcit> ParseVtsPgcit(std::span<const std::uint8_t> bytes) {
  const auto chain_count = platform::read_be16(bytes, VtsPgcit::kChainCountAt);
  const auto end_address = platform::read_be32(bytes, VtsPgcit::kEndAddressAt);
  if (!chain_count || !end_address) return std::nullopt;
  const VtsPgcit table{*chain_count, *end_address};
  if (std::uint64_t{table.end_address} + 1 < table.PointersEnd()) return std::nullopt;
  return table;
}

std::uint64_t VtsPgciSrp::At(int chain) { return VtsPgcit::kHeaderSize + static_cast<std::uint64_t>(chain) * kSize; }

std::optional<VtsPgciSrp> ParseVtsPgciSrp(std::span<const std::uint8_t> bytes) {
  const auto category = platform::read_be32(bytes, VtsPgciSrp::kCategoryAt);
  const auto pgc_offset = platform::read_be32(bytes, VtsPgciSrp::kPgcOffsetAt);
  if (!category || !pgc_offset) return std::nullopt;
  return VtsPgciSrp{*category, *pgc_offset};
}

std::optional<PgcGi> ParsePgcGi(std::span<const std::uint8_t> bytes) {
  const auto time = platform::read_be32(bytes, PgcGi::kPlaybackTimeAt);
  if (!time) return std::nullopt;
  PgcGi chain;
  chain.playback_time = {static_cast<std::uint8_t>(*time >> 24), static_cast<std::uint8_t>(*time >> 16),
                         static_cast<std::uint8_t>(*time >> 8), static_cast<std::uint8_t>(*time)};
  return chain;
}

bool ChainInTable(const VtsPgcit& table, const VtsPgciSrp& pointer) {
  return pointer.pgc_offset >= table.PointersEnd() &&
         std::uint64_t{pointer.pgc_offset} + PgcGi::kUsedSize <= std::uint64_t{table.end_address} + 1;
}

std::optional<TitleSet> ReadTitleSet(const ByteSource& source) {
  std::array<std::uint8_t, kSectorSize> sector{};
  const auto header = Read(source, 0, sector);
  const auto mat = header ? ParseVtsiMat(*header) : std::nullopt;
  if (!mat) return std::nullopt;
  TitleSet title_set;
  title_set.vtsi_mat = *mat;
  if (mat->audio_count > kMaxAudioStreams || mat->subpicture_count > kMaxSubpictureStreams) {
    title_set.faults |= kFaultStreamCount;
  }

  // Sector 0 is the VTSI_MAT itself: the table can never start there.
  const std::uint64_t table_offset = mat->VtsPgcitOffset();
  const std::uint64_t file_size = source.size;
  if (table_offset == 0 || table_offset >= file_size) {
    title_set.faults |= kFaultChainTable;
    return title_set;
  }
  std::array<std::uint8_t, kVtsPgcitFirstRead> table_start{};
  const std::size_t wanted = std::min<std::uint64_t>(table_start.size(), file_size - table_offset);
  const auto at_hand = Read(source, table_offset, std::span(table_start).first(wanted));
  // A file that cannot be read is no title set, as when its header cannot be.
  if (!at_hand) return std::nullopt;
  const auto table = ParseVtsPgcit(*at_hand);
  // The table's last byte must be in the file, or the table was cut short.
  if (!table || table->end_address >= file_size - table_offset) {
    title_set.faults |= kFaultChainTable;
    return title_set;
  }
  if (table->chain_count == 0) {
    title_set.vts_pgcit = table;
    return title_set;
  }
  const auto first = ChainOf(source, table_offset, *table, 0, *at_hand);
  if (!first) {
    title_set.faults |= kFaultChainTable;
    return title_set;
  }
  title_set.vts_pgcit = table;
  title_set.first_chain = *first;
  if (!IsBcdTime(first->playback_time)) title_set.faults |= kFaultPlaybackTime;
  return title_set;
}

std::optional<TitleSet> ParseTitleSet(std::span<const std::uint8_t> image) {
  return ReadTitleSet(platform::MemoryBytes(image));
}

std::optional<PgcGi> ReadChain(const ByteSource& source, const TitleSet& title_set, int chain) {
  if (!title_set.vts_pgcit) return std::nullopt;
  return ChainOf(source, title_set.vtsi_mat.VtsPgcitOffset(), *title_set.vts_pgcit, chain, {});
}

bool IsBcd(std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; }

bool IsBcdTime(const PlaybackTime& time) {
  // The frame byte keeps the frame rate in bits 7-6; its tens digit (bits 5-4)
  // cannot exceed 3, so only the units nibble can be out of range.
  return IsBcd(time.hours) && IsBcd(time.minutes) && IsBcd(time.seconds) && (time.frames & 0x0F) <= 9;
}

std::uint8_t BcdValue(std::uint8_t byte) { return static_cast<std::uint8_t>((byte >> 4) * 10 + (byte & 0x0F)); }

}  // namespace ifo
