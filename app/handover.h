// How "Lemezolv.out" gets its new content, decided once on the facts the
// run gathered about the file, its folder and the way to it. Pure: the run
// gathers the facts and carries the plan out (app/result.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace app {

// The earlier file under the name, opened for writing as it stands.
struct EarlierFacts {
  bool present = false;  // a regular file has the name, held open
  // Why it cannot be written: read-only, held open by another program, a
  // folder or a FIFO in its place.
  std::optional<platform::SystemError> error;
  platform::FileFacts file;  // present: its owner and its names
};

// The new file beside it.
struct TemporaryFacts {
  std::optional<platform::SystemError> error;  // why none could be made
  // Made, but it cannot take what the earlier file carries: its owner and
  // permissions, extended attributes, Windows' hidden attribute.
  std::optional<platform::SystemError> carry_error;
};

// What the run found, in the order it looks. A fact not gathered yet counts
// as the best it could be, so a refusal is final as soon as it shows.
struct HandOverFacts {
  long user = -1;  // the user running the tool
  // Every symbolic link on the way to the file, in a folder on the way or at
  // its end, in the order met.
  std::vector<platform::LinkFacts> links;
  // Why the way cannot be followed to its end: a folder on it missing, a loop.
  std::optional<platform::SystemError> way_error;
  platform::FolderFacts folder;  // of the folder the file lies in
  // Windows: a file another program holds open cannot be replaced.
  bool open_files_block_replace = false;
  std::optional<EarlierFacts> earlier;      // none: not looked at yet
  std::optional<TemporaryFacts> temporary;  // none: not made yet
};

enum class HandOverWay {
  Refuse,            // "Cannot create file", everything left as it was
  InPlace,           // the earlier file is emptied and written through its handle
  ThroughTemporary,  // the new file is written beside it and takes its place
};

struct HandOverPlan {
  HandOverWay way = HandOverWay::Refuse;
  platform::SystemError refusal;  // Refuse: the reason "Cannot create file" gives
  // The earlier file is emptied through its handle and closed before the new
  // one takes its place: where a file another program holds cannot be
  // replaced, a program that opens it in between must not keep the earlier
  // film there.
  bool empty_earlier_first = false;
};

HandOverPlan PlanHandOver(const HandOverFacts& facts);

// The name of the temporary file beside `target` (a name without folder),
// made by the process with this number on its `attempt`th try (from 0):
// "TARGET.N.tmp", then "TARGET.N.K.tmp". The number keeps two runs in one
// folder apart and tells a later run whether the run that made it still runs.
std::string TemporaryName(std::string_view target, unsigned long process, unsigned attempt);

// The process number in a name TemporaryName gives for `target`; none for
// any other name.
std::optional<unsigned long> TemporaryNameProcess(std::string_view name, std::string_view target);

}  // namespace app
