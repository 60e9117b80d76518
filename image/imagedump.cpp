// imagedump IMAGE [NAME]: prints what the image reader finds in a disc image
// (file system, label, the VIDEO_TS listing with each file's extents and the
// bytes read), or with NAME writes that VIDEO_TS file's bytes to standard
// output; for tests and cross-checks against isoinfo.
#include <span>
#include <string>

#include "image/image.h"
#include "platform/platform.h"

namespace {

const char* StatusName(image::Status status) {
  switch (status) {
    case image::Status::Found: return "found";
    case image::Status::NoVideoTs: return "no VIDEO_TS";
    case image::Status::TooLarge: return "too large";
    case image::Status::NotAnImage: return "not an image";
  }
  return "?";
}

std::string Listing(const platform::ByteSource& source, const image::Disc& disc) {
  std::string out;
  out += "file system " + std::string(image::FileSystemName(disc.file_system)) + "\n";
  out += "label " + disc.label + "\n";
  out += "VIDEO_TS " + std::string(StatusName(disc.status)) + "\n";
  for (const image::Entry& entry : disc.entries) {
    out += entry.name + (entry.is_folder ? " folder" : " file");
    if (!entry.is_folder) {
      const auto data = image::ReadFileData(source, disc, entry);
      if (!data) {
        out += " unreadable";
      } else {
        out += " " + std::to_string(data->size);
        for (const image::Extent& extent : data->extents) {
          out += " @" + std::to_string(extent.offset) + "+" + std::to_string(extent.length);
        }
        if (!image::OpenFile(source, disc, entry)) out += " not contiguous";
      }
    }
    out += "\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    platform::WriteStandardErrorOem("usage: imagedump IMAGE [NAME]\n");
    return 2;
  }
  const auto file = image::OpenImageFile(argv[1]);
  if (!file) {
    platform::WriteStandardErrorOem("imagedump: cannot open " + std::string(argv[1]) + ": " + file.error.text + "\n");
    return 1;
  }
  const platform::ReadWatch watch((*file).Bytes());
  const platform::ByteSource source = platform::WatchedBytes(watch);
  const image::Disc disc = image::ReadDisc(source);
  const std::uint64_t listing_bytes = watch.bytes_read;
  std::string out;
  int code = 0;
  if (argc == 2) {
    out = Listing(source, disc);
    out += "bytes read " + std::to_string(listing_bytes) + " (listing), " + std::to_string(watch.bytes_read) +
           " (with every file entry)\n";
  } else {
    const image::Entry* entry = image::FindEntry(disc, argv[2]);
    const auto file_bytes = entry ? image::OpenFile(source, disc, *entry) : std::nullopt;
    if (file_bytes) out.resize(static_cast<std::size_t>(file_bytes->size));
    const bool read =
        file_bytes &&
        platform::ReadExactly(*file_bytes, 0, std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    if (!read) {
      out.clear();
      platform::WriteStandardErrorOem("imagedump: no readable " + std::string(argv[2]) + " in VIDEO_TS\n");
      code = 1;
    }
  }
  int error = 0;
  if (!platform::WriteStandardOutput(out, error)) return 1;
  return code;
}
