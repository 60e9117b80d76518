// The image reader: finds the VIDEO_TS directory of a DVD-Video disc image
// (UDF preferred, else ISO 9660 with Joliet where present), its label and
// its files, and opens a file as a run of the image's bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/entry.h"
#include "image/source.h"

namespace image {

enum class FileSystem { None, Udf, Iso9660, Joliet };

enum class Status {
  Found,       // VIDEO_TS found and listed
  NoVideoTs,   // a file system, but no readable VIDEO_TS in its root
  TooLarge,    // no VIDEO_TS listed, as the root or VIDEO_TS is larger than kMaxDirectoryBytes (limits.h)
  NotAnImage,  // neither a UDF anchor nor ISO 9660 descriptors
};

struct Disc {
  Status status = Status::NotAnImage;
  FileSystem file_system = FileSystem::None;  // the one VIDEO_TS was read from, else the first recognized
  std::string label;                          // UTF-8, no trailing blanks, no control characters
  std::vector<Entry> entries;                 // of VIDEO_TS, in byte order of their names
  // The names with ASCII letters in lower case, each with its index in
  // `entries`, in order: of names equal so, the first in `entries` first.
  std::vector<std::pair<std::string, std::size_t>> by_folded_name;
  std::vector<Partition> partitions;  // UDF only
  // The system's error of the first read of the walk that failed, if one did
  // (the sectors read ahead aside): an image that cannot be read, rather
  // than one that is none.
  std::optional<platform::SystemError> read_error;
};

// Reads the volume descriptors and the directory path to VIDEO_TS. UDF is
// tried first; when it is missing or damaged short of a VIDEO_TS listing,
// ISO 9660 (Joliet's tree first, then the primary one). Either way VIDEO_TS
// is the only folder entered below the root, and never the root again.
Disc ReadDisc(const platform::ByteSource& source);

// Puts `disc.entries`, as the directory lists them, in byte order of their
// names (of equal names the first listed stays first) and builds
// `by_folded_name`. ReadDisc does this to every listing it reads.
void SortListing(Disc& disc);

// The entry whose name equals `name` without regard to ASCII case; the first
// such in the listing's order. Null when there is none. A binary search of
// by_folded_name: every name costs the same, however long the listing.
const Entry* FindEntry(const Disc& disc, std::string_view name);

// Size and extents of a file of the listing (a UDF file entry is read here).
std::optional<FileData> ReadFileData(const platform::ByteSource& source, const Disc& disc, const Entry& entry);

// The file as one run of the image's bytes, a source of its own: nothing for
// a folder, a file whose extents do not follow one another, or one that runs
// past the image's end.
std::optional<platform::ByteSource> OpenFile(const platform::ByteSource& source, const Disc& disc, const Entry& entry);

// The runs of `files` (entries of `disc`), each as OpenFile gives it, as an
// offset and length in the image: nothing for a file that does not open. The
// files are opened in the order of their UDF file entries' places on the
// disc (an ISO 9660 file opens without a read), so that a caller that then
// reads the files in disc order never goes back.
std::vector<std::optional<Extent>> ReadFileRuns(const platform::ByteSource& source, const Disc& disc,
                                                std::span<const Entry* const> files);

const char* FileSystemName(FileSystem file_system);  // "udf", "iso9660", "joliet", "none"

}  // namespace image
