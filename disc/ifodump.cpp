// ifodump PATH [FLAGS]: prints what the IFO reader makes of one title-set
// file, one value a line, for tests and cross-checks against other readers.
// PATH names a file, or one inside a disc image: IMAGE/VIDEO_TS/VTS_01_0.IFO,
// read through the image's disc view as the tool reads it.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "disc/view.h"
#include "ifo/ifo.h"
#include "platform/platform.h"

namespace {

std::string Dump(IfoHandle handle) {
  if (handle == 0) return "open failed\n";
  std::string out;
  const int chains = ifoGetNumPGCI(handle);
  out += "pgcs " + std::to_string(chains) + "\n";
  if (chains >= 1) {
    PgcTime time{};
    ifoGetPGCIInfo(handle, 0, &time);
    out += "time " + std::to_string(time.hours) + " " + std::to_string(time.minutes) + "\n";
  }
  out += "video " + std::string(ifoGetVideoDesc(handle)) + "\n";
  const int audio = ifoGetNumAudio(handle);
  out += "audio " + std::to_string(audio) + "\n";
  for (int i = 0; i < audio; ++i) out += "audio " + std::to_string(i) + " " + ifoGetAudioDesc(handle, i) + "\n";
  const int subpictures = ifoGetNumSubPic(handle);
  out += "subpic " + std::to_string(subpictures) + "\n";
  for (int i = 0; i < subpictures; ++i) {
    out += "subpic " + std::to_string(i) + " " + ifoGetSubPicDesc(handle, i) + "\n";
  }
  return out;
}

// The view of the image that PATH leads into, when PATH is no file but
// IMAGE, a separator, VIDEO_TS (any case), a separator and a name; the name
// in `name`.
std::optional<disc::DiscView> ImageViewOf(const std::string& path, std::string& name) {
  if (platform::FilePresent(path)) return std::nullopt;
  const std::size_t cut = platform::LastNameAt(path);
  if (cut == 0 || cut == path.size()) return std::nullopt;
  const std::size_t folder = platform::LastNameAt(std::string_view(path).substr(0, cut - 1));
  if (folder < 2 || !platform::EqualIgnoringAsciiCase(path.substr(folder, cut - 1 - folder), "VIDEO_TS")) {
    return std::nullopt;
  }
  name = path.substr(cut);
  return std::move(disc::OpenImageView(path.substr(0, folder - 1)).view);
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t flags = IFO_USE_BACKUP;
  bool usable = argc == 2 || argc == 3;
  if (argc == 3) {
    const std::string_view text(argv[2]);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), flags);
    usable = error == std::errc() && end == text.data() + text.size();
  }
  if (!usable) {
    platform::WriteStandardErrorOem("usage: ifodump PATH [FLAGS]  (FLAGS decimal, default 4)\n");
    return 2;
  }
  aspi_Init();
  std::string path = argv[1];
  std::string name;
  const std::optional<disc::DiscView> view = ImageViewOf(path, name);
  if (view) {
    ifo::SetFileAccess(disc::ViewFileAccess(*view));
    path = view->title_set_folder + name;
  }
  const std::string out = Dump(ifoOpen(path.c_str(), flags));
  aspi_Done();  // the default access again
  int error = 0;
  return platform::WriteStandardOutput(out, error) ? 0 : 1;
}
