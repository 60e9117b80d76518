// Bounds-checked reads of the fixed-width fields of on-disc structures: every
// UDF and ISO 9660 field the image reader uses is read through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace image {

using Bytes = std::span<const std::uint8_t>;

// Whether `count` bytes at `offset` lie wholly inside `bytes`.
inline bool Holds(Bytes bytes, std::size_t offset, std::size_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

// Nothing when the field does not lie wholly inside `bytes`.
std::optional<std::uint8_t> read_u8(Bytes bytes, std::size_t offset);
std::optional<std::uint16_t> read_le16(Bytes bytes, std::size_t offset);
std::optional<std::uint32_t> read_le32(Bytes bytes, std::size_t offset);
std::optional<std::uint64_t> read_le64(Bytes bytes, std::size_t offset);
std::optional<std::uint16_t> read_be16(Bytes bytes, std::size_t offset);

// `count` bytes at `offset`, or nothing when they are not all inside `bytes`.
std::optional<Bytes> read_span(Bytes bytes, std::size_t offset, std::size_t count);

}  // namespace image
