// ifodump PATH [FLAGS]: prints what the IFO reader makes of one title-set
// file, one value a line, for tests and cross-checks against other readers.
// PATH may lead into a disc image: IMAGE/VIDEO_TS/VTS_01_0.IFO.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "ifo/ifo.h"
#include "platform/platform.h"

namespace {

// Prints one line for a failed open. Otherwise it prints the chain count, the first chain's time
// when there is at least one chain, then each stream count followed by its descriptions.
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

}  // namespace

int main(int argc, char** argv) {
  // Without a second argument the flags are IFO_USE_BACKUP. from_chars must use up the whole text,
  // so input such as "4x" or an empty string is refused with exit code 2.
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
  // Dump copies every description into its own string before aspi_Done frees the texts; a failed
  // write to standard output gives exit code 1.
  const std::string out = Dump(ifoOpen(argv[1], flags));
  aspi_Done();
  int error = 0;
  return platform::WriteStandardOutput(out, error) ? 0 : 1;
}
