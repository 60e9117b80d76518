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
void AskAround(int count, Ask ask, int bound = 40) {
  const int upto = count < bound ? count : bound;
  for (int i = 0; i < upto; ++i) ask(i);
  for (const int i : {-1, count - 1, count, count + 1, INT_MAX, INT_MIN}) ask(i);
}

constexpr int kChainsThroughHandle = 8;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Use(const char* text) {
  // Reading the text to its end finds a pointer into freed or foreign memory.
  // A description goes into the result file's lines: printable ASCII only,
  // whatever bytes the file holds.
  Check(text != nullptr);
  for (const char* c = text; *c != '\0'; ++c) Check(*c >= 0x20 && *c < 0x7F);
}

// Every getter on `handle`.
void ExerciseHandle(IfoHandle handle) {
  // Through a handle every chain after the first is read by opening the file
  // again: the first 8 and the edges here, while the parser on the input's
  // bytes reads the first 40 from memory.
  const int chains = ifoGetNumPGCI(handle);
  AskAround(
      chains,
      [handle](int chain) {
        PgcTime time{};
        ifoGetPGCIInfo(handle, chain, &time);
        std::free(time.block);
      },
      kChainsThroughHandle);
  ifoGetPGCIInfo(handle, 0, nullptr);
  Use(ifoGetVideoDesc(handle));
  AskAround(ifoGetNumAudio(handle), [handle](int stream) { Use(ifoGetAudioDesc(handle, stream)); });
  AskAround(ifoGetNumSubPic(handle), [handle](int stream) { Use(ifoGetSubPicDesc(handle, stream)); });
}

// A handle of the same reading as `lenient` (or 0) gives the same answers.
// Only the counts and the first chain are compared: the rest is the same
// code on the same values.
void CheckSameReading(IfoHandle lenient, IfoHandle other) {
  if (other == 0) return;
  Check(ifoGetNumPGCI(other) == ifoGetNumPGCI(lenient) && ifoGetNumAudio(other) == ifoGetNumAudio(lenient) &&
        ifoGetNumSubPic(other) == ifoGetNumSubPic(lenient));
  PgcTime mine{}, theirs{};
  Check(ifoGetPGCIInfo(other, 0, &mine) == ifoGetPGCIInfo(lenient, 0, &theirs));
  Check(mine.hours == theirs.hours && mine.minutes == theirs.minutes);
}

// The chain times of a strict handle of the same file: a time only where the
// lenient handle gives the same one.
void CheckStrictChains(IfoHandle lenient, IfoHandle strict) {
  if (strict == 0) return;
  AskAround(
      ifoGetNumPGCI(strict),
      [&](int chain) {
        PgcTime loose{}, tight{};
        const int strict_got = ifoGetPGCIInfo(strict, chain, &tight);
        if (strict_got == 0) return;
        Check(ifoGetPGCIInfo(lenient, chain, &loose) == 1 && loose.hours == tight.hours &&
              loose.minutes == tight.minutes);
      },
      kChainsThroughHandle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  // The tables read from bytes in memory.
  const platform::ByteSource file = platform::MemoryBytes(bytes);
  if (const auto title_set = ifo::ReadTitleSet(file)) {
    // Whatever the bytes say, the lists stay within what the format allows.
    if (title_set->vtsi_mat.AudioStreams().size() > ifo::kMaxAudioStreams ||
        title_set->vtsi_mat.SubpictureStreams().size() > ifo::kMaxSubpictureStreams || title_set->ChainCount() < 0) {
      std::abort();
    }
    AskAround(title_set->ChainCount(), [&](int chain) { ifo::ReadChain(file, *title_set, chain); });
  }

  // The same bytes as a file; in half of the runs its .BUP holds them too,
  // in the other half there is no .BUP.
  const std::string ifo_path = "/disc/VIDEO_TS/VTS_01_0.IFO";
  platform::fake::Reset();
  platform::fake::AddFile(ifo_path, bytes);
  if (size % 2 == 1) platform::fake::AddFile("/disc/VIDEO_TS/VTS_01_0.BUP", bytes);

  aspi_Init();
  // Flag 0 reads the .IFO whatever its damage. Flag 4 comes to the same
  // reading: a .BUP, when there is one, holds the same bytes and so the same
  // damage. Flag 132 opens only an undamaged .IFO, the same reading again,
  // but gives no time for a chain whose time is no BCD. So every getter runs
  // on the first handle, and the others are checked against it.
  const IfoHandle lenient = ifoOpen(ifo_path.c_str(), 0);
  const IfoHandle backup = ifoOpen(ifo_path.c_str(), IFO_USE_BACKUP);
  const IfoHandle strict = ifoOpen(ifo_path.c_str(), IFO_USE_BACKUP | IFO_STRICT);
  Check((lenient == 0) == (backup == 0) && (strict == 0 || lenient != 0));
  ExerciseHandle(lenient);
  CheckSameReading(lenient, backup);
  CheckSameReading(lenient, strict);
  CheckStrictChains(lenient, strict);
  ExerciseHandle(4);  // a handle never given out: three opens give 3 at most
  ExerciseHandle(0);
  aspi_Done();
  // Everything of this input freed within it, so that libFuzzer sees no
  // growth to check for leaks.
  platform::fake::Reset();
  return 0;
}
