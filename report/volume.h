// The volume tag of the DISK_NAME line: a drive's volume label in square
// brackets, its letter case chosen by the case of the drive letter; or a
// disc image's label as it stands.
#pragma once

#include <optional>
#include <string>

// "[" + label + "]", the label lowered when the letter's byte value is 97
// ("a") or more and raised otherwise.
std::string BracketedLabel(unsigned char drive_letter, const std::string& label);

// The tag of the volume in the drive; "[]" when its label cannot be read.
std::string VolumeTag(unsigned char drive_letter);

// An image's label (UTF-8, as image::Disc gives it) in square brackets, in
// the ANSI code page.
std::string ImageLabelTag(const std::string& label);

// For a title-set folder inside a disc image (image/paths.h): the image's
// own label in square brackets, as stored, in the ANSI code page; nothing for
// any other folder.
std::optional<std::string> ImageVolumeTag(const std::string& title_set_folder);
