// The title-set information (VTSI) of a VTS_xx_0.IFO or .BUP, one structure
// per on-disc table as the DVD-Video format names it, each with its own
// parser over bytes; and the reading of a title set from a byte source into
// fixed buffers. Nothing here opens a file: the reading gets a byte source
// (platform/bytes.h) opened through a file access (ifo/files.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/bytes.h"

namespace ifo {

using platform::kSectorSize;
inline constexpr std::size_t kMaxAudioStreams = 8;
inline constexpr std::size_t kMaxSubpictureStreams = 32;

using AudioAttributes = std::array<std::uint8_t, 8>;       // VTS_AST_ATR, bit fields
using SubpictureAttributes = std::array<std::uint8_t, 6>;  // VTS_SPST_ATR, bit fields

// VTSI_MAT, the title-set header at the start of the file: the fields we use.
struct VtsiMat {
  // Where the fields lie, in bytes from the start of VTSI_MAT.
  static constexpr std::size_t kIdentifierAt = 0x000;            // 12 bytes, "DVDVIDEO-VTS"
  static constexpr std::size_t kVtsPgcitAt = 0x0CC;              // 4 bytes
  static constexpr std::size_t kVideoAttributesAt = 0x200;       // 2 bytes
  static constexpr std::size_t kAudioCountAt = 0x202;            // 2 bytes
  static constexpr std::size_t kAudioAttributesAt = 0x204;       // 8 records of 8 bytes
  static constexpr std::size_t kSubpictureCountAt = 0x254;       // 2 bytes
  static constexpr std::size_t kSubpictureAttributesAt = 0x256;  // 32 records of 6 bytes
  // The last subpicture record ends here: a shorter header cannot be read.
  static constexpr std::size_t kUsedSize = 0x316;  // bytes

  std::uint32_t vts_pgcit = 0;                            // sector of VTS_PGCIT, from the start of the file
  std::uint16_t video = 0;                                // VTS_V_ATR, bit fields
  std::uint16_t audio_count = 0;                          // streams, as stored (the format allows 8)
  std::uint16_t subpicture_count = 0;                     // streams, as stored (the format allows 32)
  std::array<AudioAttributes, kMaxAudioStreams> audio{};  // all 8 records
  std::array<SubpictureAttributes, kMaxSubpictureStreams> subpictures{};  // all 32 records

  // The records of the streams present, the counts capped at 8 and 32.
  std::span<const AudioAttributes> AudioStreams() const;
  std::span<const SubpictureAttributes> SubpictureStreams() const;
  // Bytes from the start of the file to VTS_PGCIT.
  std::uint64_t VtsPgcitOffset() const { return std::uint64_t{vts_pgcit} * kSectorSize; }
};

// `bytes` from the start of the file; nothing when they end before the last
// field we use or do not start with the title-set identifier.
std::optional<VtsiMat> ParseVtsiMat(std::span<const std::uint8_t> bytes);

// VTS_PGCIT, the title set's program chain table: its header.
struct VtsPgcit {
  static constexpr std::size_t kChainCountAt = 0x0;  // 2 bytes
  static constexpr std::size_t kEndAddressAt = 0x4;  // 4 bytes
  static constexpr std::size_t kHeaderSize = 8;      // bytes; the search pointers follow

  std::uint16_t chain_count = 0;  // chains, one search pointer each
  std::uint32_t end_address = 0;  // last byte of the table, bytes from the start of VTS_PGCIT

  // End of the search pointers, in bytes from the start of VTS_PGCIT.
  std::uint64_t PointersEnd() const;
};

// `bytes` from the start of the table; nothing when the header is not wholly
// in them or the search pointers do not fit in the table.
std::optional<VtsPgcit> ParseVtsPgcit(std::span<const std::uint8_t> bytes);

// VTS_PGCI_SRP, one chain's search pointer: the table holds chain_count of
// them right after its header.
struct VtsPgciSrp {
  static constexpr std::size_t kCategoryAt = 0x0;   // 4 bytes
  static constexpr std::size_t kPgcOffsetAt = 0x4;  // 4 bytes
  static constexpr std::size_t kSize = 8;           // bytes

  std::uint32_t category = 0;    // entry flag and title number, bit fields
  std::uint32_t pgc_offset = 0;  // bytes from the start of VTS_PGCIT to the chain's PGC_GI

  // Where the search pointer of `chain` (from 0) lies, in bytes from the
  // start of VTS_PGCIT.
  static std::uint64_t At(int chain);
};

// `bytes` from the start of the pointer; nothing when it is not wholly in them.
std::optional<VtsPgciSrp> ParseVtsPgciSrp(std::span<const std::uint8_t> bytes);

// A chain's playback time as stored: BCD hours, minutes and seconds, and the
// frame byte (frame rate in bits 7-6, BCD frames below).
struct PlaybackTime {
  std::uint8_t hours = 0;    // BCD
  std::uint8_t minutes = 0;  // BCD
  std::uint8_t seconds = 0;  // BCD
  std::uint8_t frames = 0;   // rate code (bits 7-6), BCD frames (bits 5-0)
};

// PGC_GI, the general information at the start of a program chain: the
// fields we use.
struct PgcGi {
  static constexpr std::size_t kPlaybackTimeAt = 0x004;  // 4 bytes
  static constexpr std::size_t kUsedSize = 0x008;        // bytes, up to the end of the playback time
  static constexpr std::size_t kSize = 0x0EC;            // bytes of the whole PGC_GI

  PlaybackTime playback_time;
};

// `bytes` from the start of the chain; nothing when they end before the
// playback time does.
std::optional<PgcGi> ParsePgcGi(std::span<const std::uint8_t> bytes);

// Whether the chain `pointer` names lies where the table allows: after all
// search pointers, with its playback time inside the table.
bool ChainInTable(const VtsPgcit& table, const VtsPgciSrp& pointer);

// Damage found while reading; a lenient reading works around each of them.
enum Fault : unsigned {
  kFaultNone = 0,
  kFaultStreamCount = 1u << 0,   // more audio or subpicture streams than the format allows
  kFaultChainTable = 1u << 1,    // table or first chain outside the file or the table
  kFaultPlaybackTime = 1u << 2,  // the first chain's time holds non-BCD digits
};

// What reading one title-set file found: its tables, as far as they read.
struct TitleSet {
  VtsiMat vtsi_mat;
  std::optional<VtsPgcit> vts_pgcit;  // nothing when the table or its first chain is broken
  PgcGi first_chain;                  // chain 0, when the table lists one
  unsigned faults = kFaultNone;       // bits of Fault

  int ChainCount() const { return vts_pgcit ? vts_pgcit->chain_count : 0; }
};

// The chain table's first read: its header, the first search pointers and,
// when the first chain follows them directly, that chain's playback time
// (for up to 30 chains).
inline constexpr std::size_t kVtsPgcitFirstRead = 256;  // bytes

// Reads a title set with at most three reads: the header sector, the first
// kVtsPgcitFirstRead bytes of the chain table, and the first chain's PGC_GI
// only where it lies further on. Nothing when the header cannot be read or is
// no title-set header; otherwise the tables with `faults` telling what was
// worked around.
std::optional<TitleSet> ReadTitleSet(const platform::ByteSource& file);

// ReadTitleSet on a whole file image held in memory.
std::optional<TitleSet> ParseTitleSet(std::span<const std::uint8_t> image);

// PGC_GI of chain `chain` (from 0) of a title set read before, with two reads
// (its search pointer, then its PGC_GI); nothing when the title set's table is
// broken or the pointer or the chain lies outside the file or the table. The
// time's digits are not checked.
std::optional<PgcGi> ReadChain(const platform::ByteSource& file, const TitleSet& title_set, int chain);

// Whether both nibbles of `byte` are decimal digits.
bool IsBcd(std::uint8_t byte);

// Whether every digit of the time is decimal.
bool IsBcdTime(const PlaybackTime& time);

// The number a BCD byte stands for, each nibble taken as it is (tens * 10 +
// units), so a non-BCD byte gives up to 165 rather than failing.
std::uint8_t BcdValue(std::uint8_t byte);

}  // namespace ifo
