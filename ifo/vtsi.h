// The title-set information (VTSI) parser: turns the bytes of a VTS_xx_0.IFO
// or .BUP into the few values the reader hands out. It never opens a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ifo {

// Layout of VTSI_MAT, the management table at the start of the file.
inline constexpr std::size_t kSectorSize = 2048;                      // bytes
inline constexpr std::size_t kVtsIdentifierOffset = 0x000;            // 12 bytes "DVDVIDEO-VTS"
inline constexpr std::size_t kVtsPgcitSectorOffset = 0x0CC;           // 4 bytes, sector
inline constexpr std::size_t kVtsVideoAttributesOffset = 0x200;       // 2 bytes, VTS_V_ATR
inline constexpr std::size_t kVtsAudioCountOffset = 0x202;            // 2 bytes
inline constexpr std::size_t kVtsAudioAttributesOffset = 0x204;       // 8 records of 8 bytes
inline constexpr std::size_t kVtsSubpictureCountOffset = 0x254;       // 2 bytes
inline constexpr std::size_t kVtsSubpictureAttributesOffset = 0x256;  // 32 records of 6 bytes
inline constexpr std::size_t kAudioAttributesSize = 8;                // bytes
inline constexpr std::size_t kSubpictureAttributesSize = 6;           // bytes
inline constexpr std::size_t kMaxAudioStreams = 8;
inline constexpr std::size_t kMaxSubpictureStreams = 32;
// Every attribute table ends here; a shorter header cannot be read.
inline constexpr std::size_t kVtsiMatMinimumSize =
    kVtsSubpictureAttributesOffset + kMaxSubpictureStreams * kSubpictureAttributesSize;  // 0x316

// Layout of VTS_PGCIT, the title program chain table, and of a chain (PGC).
inline constexpr std::size_t kPgcitHeaderSize = 8;        // count (2), reserved (2), end address (4)
inline constexpr std::size_t kPgcitPointerSize = 8;       // category (4), offset to chain (4)
inline constexpr std::size_t kPgcHeaderSize = 0xEC;       // PGC_GI, the chain's fixed part
inline constexpr std::size_t kPgcPlaybackTimeOffset = 4;  // 4 bytes BCD hh mm ss ff

using AudioAttributes = std::array<std::uint8_t, kAudioAttributesSize>;
using SubpictureAttributes = std::array<std::uint8_t, kSubpictureAttributesSize>;

// A chain's playback time as stored: BCD hours, minutes and seconds, and the
// frame byte (frame rate in bits 7-6, BCD frames below).
struct PlaybackTime {
  std::uint8_t hours = 0;
  std::uint8_t minutes = 0;
  std::uint8_t seconds = 0;
  std::uint8_t frames = 0;
};

// Damage found while reading; a lenient reading works around each of them.
enum Fault : unsigned {
  kFaultNone = 0,
  kFaultStreamCount = 1u << 0,   // more audio or subpicture streams than the format allows
  kFaultChainTable = 1u << 1,    // table or first chain outside the file or the table
  kFaultPlaybackTime = 1u << 2,  // the first chain's time holds non-BCD digits
};

struct Vtsi {
  std::uint16_t video = 0;                        // VTS_V_ATR
  std::vector<AudioAttributes> audio;             // capped at kMaxAudioStreams
  std::vector<SubpictureAttributes> subpictures;  // capped at kMaxSubpictureStreams
  std::uint64_t pgcit_offset = 0;                 // bytes from the start of the file
  int chain_count = 0;                            // 0 when the chain table is broken
  PlaybackTime first_time;                        // chain 0, when chain_count >= 1
  unsigned faults = kFaultNone;                   // bits of Fault
};

// Gives up to `count` bytes at `offset` (fewer at the end of the data), or
// nothing when the data cannot be read at all.
using RangeReader = std::function<std::optional<std::vector<std::uint8_t>>(std::uint64_t offset, std::size_t count)>;

// Big-endian fields of `bytes`; nothing when the field does not lie wholly
// inside them.
std::optional<std::uint8_t> read_u8(std::span<const std::uint8_t> bytes, std::size_t offset);
std::optional<std::uint16_t> read_be16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::optional<std::uint32_t> read_be32(std::span<const std::uint8_t> bytes, std::size_t offset);

// Reads the VTSI through `read`, asking only for the header sector, the chain
// table's header with its first search pointer, the table's last byte and
// the first chain's header. Nothing when the data is unreadable, too short
// for the header or not a title-set IFO; otherwise the values with `faults`
// telling what was worked around.
std::optional<Vtsi> ReadVtsi(const RangeReader& read);

// ReadVtsi on a whole file image held in memory.
std::optional<Vtsi> ParseVtsi(std::span<const std::uint8_t> image);

// Playback time of chain `chain` (from 0) of the table at `pgcit_offset`;
// nothing when the table, its pointer or the chain lies outside the data or
// the table. The time's digits are not checked.
std::optional<PlaybackTime> ReadChainTime(const RangeReader& read, std::uint64_t pgcit_offset, int chain);

// Whether both nibbles of `byte` are decimal digits.
bool IsBcd(std::uint8_t byte);

// Whether every digit of the time is decimal.
bool IsBcdTime(const PlaybackTime& time);

// The number a BCD byte stands for, each nibble taken as it is (tens * 10 +
// units), so a non-BCD byte gives up to 165 rather than failing.
std::uint8_t BcdValue(std::uint8_t byte);

}  // namespace ifo
