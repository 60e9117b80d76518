// Field picking over single-byte texts: exact byte comparison, no trimming.
#include "report/field.h"

#include <string_view>

namespace report {

std::string PickField(const std::string& text, const std::string& delimiters, std::int32_t n) {
  if (n < 1) return {};
  const std::string_view set = delimiters.empty() ? std::string_view(",") : std::string_view(delimiters);
  std::int32_t field = 1;
  std::size_t begin = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (set.find(text[pos]) == std::string_view::npos) continue;
    if (field == n) return text.substr(begin, pos - begin);
    ++field;
    begin = pos + 1;
  }
  // The text ran out before the n-th delimiter: the last field is the rest.
  return field == n ? text.substr(begin) : std::string();
}

}  // namespace report
