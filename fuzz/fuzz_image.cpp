// Fuzz target: arbitrary bytes as a disc image, read by the image reader
// from the volume descriptors to every listed file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/image.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const image::Source source = image::MemorySource(bytes);
  const image::Disc disc = image::ReadDisc(source);
  Check(disc.status == image::Status::Found || disc.entries.empty());
  for (const image::Entry& entry : disc.entries) {
    Check(image::FindEntry(disc, entry.name) != nullptr);
    image::ReadFileData(source, disc, entry);
    const auto view = image::OpenFile(source, disc, entry);
    if (!view) continue;
    // A view lies wholly inside the image, and reads give what it holds.
    Check(view->offset <= size && view->size <= size - view->offset);
    const auto head = image::ReadView(source, *view, 0, 2048);
    Check(head && head->size() == std::min<std::uint64_t>(2048, view->size));
    const auto past = image::ReadView(source, *view, view->size, 16);
    Check(past && past->empty());
  }
  return 0;
}
