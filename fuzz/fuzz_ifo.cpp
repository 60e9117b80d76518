// Fuzz target: arbitrary bytes as a title-set information file, read by the
// parser directly and through the reader's ten calls under every open flag.
// The files lie in the fake platform's memory (linked in place of the real
// one), so no input touches the disk.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ifo/ifo.h"
#include "ifo/vtsi.h"
#include "platform/fake.h"

namespace {

// Chain and stream numbers worth asking for: every one up to a bound (a file
// may declare 65 535 chains), the edges and numbers no file can have.
template <typename Ask>
void AskAround(int count, Ask ask) {
  const int upto = count < 40 ? count : 40;
  for (int i = 0; i < upto; ++i) ask(i);
  for (const int i : {-1, count - 1, count, count + 1, INT_MAX, INT_MIN}) ask(i);
}

void Use(const char* text) {
  // Reading the text to its end finds a pointer into freed or foreign memory.
  if (text == nullptr) std::abort();
  volatile std::size_t length = std::string(text).size();
  (void)length;
}

void ExerciseHandle(IfoHandle handle) {
  const int chains = ifoGetNumPGCI(handle);
  AskAround(chains, [handle](int chain) {
    PgcTime time{};
    ifoGetPGCIInfo(handle, chain, &time);
    std::free(time.block);
  });
  ifoGetPGCIInfo(handle, 0, nullptr);
  Use(ifoGetVideoDesc(handle));
  AskAround(ifoGetNumAudio(handle), [handle](int stream) { Use(ifoGetAudioDesc(handle, stream)); });
  AskAround(ifoGetNumSubPic(handle), [handle](int stream) { Use(ifoGetSubPicDesc(handle, stream)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  // The tables read from bytes in memory.
  ifo::ImageSource source(bytes);
  if (const auto title_set = ifo::ReadTitleSet(source)) {
    // Whatever the bytes say, the lists stay within what the format allows.
    if (title_set->vtsi_mat.AudioStreams().size() > ifo::kMaxAudioStreams ||
        title_set->vtsi_mat.SubpictureStreams().size() > ifo::kMaxSubpictureStreams || title_set->ChainCount() < 0) {
      std::abort();
    }
    AskAround(title_set->ChainCount(), [&](int chain) { ifo::ReadChain(source, *title_set, chain); });
  }

  // The same bytes as a file; in half of the runs its .BUP holds them too,
  // in the other half there is no .BUP.
  const std::string ifo_path = "/disc/VIDEO_TS/VTS_01_0.IFO";
  const std::string content(reinterpret_cast<const char*>(data), size);
  platform::fake::Reset();
  platform::fake::AddFile(ifo_path, content);
  if (size % 2 == 1) platform::fake::AddFile("/disc/VIDEO_TS/VTS_01_0.BUP", content);

  aspi_Init();
  for (const std::int32_t flags : {0, 4, 132}) {
    const IfoHandle handle = ifoOpen(ifo_path.c_str(), flags);
    ExerciseHandle(handle);
    ExerciseHandle(handle + 1);  // a handle never given out
  }
  ExerciseHandle(0);
  aspi_Done();
  // Everything of this input freed within it, so that libFuzzer sees no
  // growth to check for leaks.
  platform::fake::Reset();
  return 0;
}
