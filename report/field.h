// Picking one field out of a text whose fields are separated by delimiter
// characters, as the stream descriptions of the IFO reader are.
#pragma once

#include <cstdint>
#include <string>

namespace report {

// Field n (counted from 1) of `text`. Every byte of `text` that occurs in
// `delimiters` ends one field and begins the next; delimiters are never
// merged. An empty delimiter set means ",". Empty when n is below 1 or
// beyond the last field.
std::string PickField(const std::string& text, const std::string& delimiters, std::int32_t n);

}  // namespace report
