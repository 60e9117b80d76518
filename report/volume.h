// The volume tag of the DISK_NAME line from a label: a drive's volume label
// in square brackets, its letter case chosen by the case of the drive letter;
// or a disc image's label as it stands. The drive is asked by disc/.
#pragma once

#include <string>

namespace report {

// "[" + label + "]", the label lowered when the letter's byte value is 97
// ("a") or more and raised otherwise.
std::string BracketedLabel(unsigned char drive_letter, const std::string& label);

// The label a disc image stores (UTF-8) in square brackets, its case as
// stored, in the ANSI code page.
std::string StoredLabelTag(const std::string& label);

}  // namespace report
