// Bounds-checked reads of the fixed-width fields of on-disc structures: every
// field the IFO reader (big-endian) and the image reader (UDF and ISO 9660,
// little-endian) use is read through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

using Bytes = std::span<const std::uint8_t>;

// Whether `count` bytes at `offset` lie wholly inside `bytes`.
inline bool Holds(Bytes bytes, std::size_t offset, std::size_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

// Nothing when the field does not lie wholly inside `bytes`.
// Inline: every descriptor and directory record is read through these.
inline std::optional<std::uint8_t> read_u8(Bytes bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 1)) return std::nullopt;
  return bytes[offset];
}

inline std::optional<std::uint16_t> read_le16(Bytes bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 2)) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::optional<std::uint32_t> read_le32(Bytes bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 4)) return std::nullopt;
  return std::uint32_t{bytes[offset]} | (std::uint32_t{bytes[offset + 1]} << 8) |
         (std::uint32_t{bytes[offset + 2]} << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}

inline std::optional<std::uint64_t> read_le64(Bytes bytes, std::size_t offset) {
  const auto low = read_le32(bytes, offset);
  const auto high = read_le32(bytes, offset + 4);
  if (!low || !high || offset + 4 < offset) return std::nullopt;
  return std::uint64_t{*low} | (std::uint64_t{*high} << 32);
}

inline std::optional<std::uint16_t> read_be16(Bytes bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 2)) return std::nullopt;
  return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

inline std::optional<std::uint32_t> read_be32(Bytes bytes, std::size_t offset) {
  if (!Holds(bytes, offset, 4)) return std::nullopt;
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

inline std::optional<Bytes> read_span(Bytes bytes, std::size_t offset, std::size_t count) {
  if (!Holds(bytes, offset, count)) return std::nullopt;
  return bytes.subspan(offset, count);
}

}  // namespace platform
