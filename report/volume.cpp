// Volume tag: the case rule over a label, and a stored label in the ANSI
// code page.
#include "report/volume.h"

#include "platform/platform.h"

namespace report {

std::string BracketedLabel(unsigned char drive_letter, const std::string& label) {
  // By byte value, not by "is it a letter": "{" or a byte from 128 up lowers,
  // "`" (96) raises, as the drive letters a..z and A..Z do.
  const std::string cased = drive_letter >= 97 ? platform::LowerAnsi(label) : platform::UpperAnsi(label);
  return "[" + cased + "]";
}

std::string StoredLabelTag(const std::string& label) {
  // Appended piece by piece: "[" + a temporary trips a false -Wrestrict
  // alarm of GCC 12 at -O3.
  std::string tag = "[";
  tag += platform::AnsiFromUtf8(label);
  tag += ']';
  return tag;
}

}  // namespace report
