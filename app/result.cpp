// Writing the result for the catalogue application, byte for byte, so that
// it never finds a file cut off in the middle, nor the film of an earlier
// disc after a run that failed. How it is written is decided once
// (app/handover.h); here the facts are gathered and the plan carried out,
// through the folder and the files held: a name is looked at once, and
// never opened, emptied or removed again after that.
#include "app/result.h"

#include <algorithm>
#include <string_view>

#include "app/console.h"
#include "app/handover.h"
#include "platform/platform.h"

namespace app {

namespace {

using platform::FileHandle;

[[noreturn]] void RaiseCreateError(const std::string& name, const platform::SystemError& error) {
  platform::Raise(platform::ErrorKind::FileCreate,
                  platform::CannotMessage("create file", name, platform::SystemErrorText(error)));
}

[[noreturn]] void RaiseWriteError() { platform::Raise(platform::ErrorKind::StreamWrite, "Stream write error"); }

// How long one step waits in all for another program to let go of the file,
// in milliseconds, and the longest single pause.
constexpr unsigned kPatience = 2000;
constexpr unsigned kLongestPause = 50;

// Runs `step` until it succeeds, fails for good, or has waited about two
// seconds for another program that holds the file for a moment: on Windows
// virus scanners, the search indexer and backup agents open a file right
// after it is written, often without letting anyone else open or rename it.
template <typename Step>
auto Retrying(Step step) -> decltype(step()) {
  unsigned waited = 0;
  unsigned pause = 1;
  for (;;) {
    auto result = step();
    if (result || !result.error.busy || waited >= kPatience) return result;
    platform::Pause(pause);
    waited += pause;
    pause = std::min(pause * 2, kLongestPause);
  }
}

// How many names the temporary file tries where each is taken: something
// put in its way is left there, and the next name tried.
constexpr unsigned kNameAttempts = 16;

// What the run holds while it hands the result over, let go of on every way
// out: the folder, the earlier file, the temporary file (removed where it is
// still the run's own and has not taken the place).
struct HandOver {
  platform::Place place;
  std::optional<platform::HeldFile> earlier;
  bool had_earlier = false;      // a file was there when the run looked
  bool earlier_emptied = false;  // and it has been emptied through its handle
  platform::Temporary temporary;

  HandOver() = default;
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;
  ~HandOver() {
    CloseEarlier();
    platform::DropTemporary(place, temporary);
    platform::LeavePlace(place);
  }
  void CloseEarlier() {
    if (earlier) platform::CloseFile(earlier->handle);
    earlier.reset();
  }
};

HandOverPlan Checked(const std::string& name, const HandOverPlan& plan) {
  if (plan.way == HandOverWay::Refuse) RaiseCreateError(name, plan.refusal);
  return plan;
}

// Removes the temporary files that runs killed before they ended left
// beside the file: those of processes that run no longer, and one under
// this process's own number (an earlier process had it: this run has made
// none yet). Only the run's user's own regular files with one name go
// (platform::RemoveLeftover): whatever else has such a name stays.
void RemoveLeftovers(const platform::Place& place) {
  const platform::Result<std::vector<std::string>> names =
      platform::ListPlace(place, [](std::string_view entry) { return entry.ends_with(".tmp"); });
  if (!names) return;
  for (const std::string& entry : *names.value) {
    const std::optional<unsigned long> process = TemporaryNameProcess(entry, place.name);
    if (!process || !platform::PossibleProcessNumber(*process)) continue;
    if (*process != platform::ProcessNumber() && platform::ProcessRunning(*process)) continue;
    platform::RemoveLeftover(place, entry);
  }
}

// The temporary file beside the earlier one, so that taking its place is a
// rename within one folder: unnamed where the system can name it later
// (Linux), else under a name nothing has, so that nothing put there in its
// way (a link above all) is ever followed. It takes the earlier file's owner,
// permissions and what else it carries.
TemporaryFacts MakeTemporary(HandOver& held) {
  TemporaryFacts facts;
  platform::Result<platform::Temporary> made = platform::CreateUnnamed(held.place);
  for (unsigned attempt = 0; !made && attempt < kNameAttempts; ++attempt) {
    const std::string name = TemporaryName(held.place.name, platform::ProcessNumber(), attempt);
    made = Retrying([&] { return platform::CreateNamed(held.place, name); });
    if (!made && !made.error.taken) break;
  }
  if (!made) {
    facts.error = made.error;
    return facts;
  }
  held.temporary = *made;
  if (held.earlier) {
    platform::Result<platform::Done> taken = platform::TakeOwnerAndMode(held.temporary.file, held.earlier->handle);
    if (taken) taken = platform::TakeExtendedAttributes(held.temporary.file, held.earlier->handle);
    if (!taken) {
      facts.carry_error = taken.error;
      platform::DropTemporary(held.place, held.temporary);
    }
  }
  return facts;
}

// Gives the unnamed temporary file its name; a name something else has is
// left to it, and the next one tried.
platform::Result<platform::Done> NameTemporary(HandOver& held) {
  platform::Result<platform::Done> named;
  for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
    named = platform::NameTemporary(held.place, held.temporary,
                                    TemporaryName(held.place.name, platform::ProcessNumber(), attempt));
    if (named || !named.error.taken) break;
  }
  return named;
}

// Whether all of `bytes` reached the open file and are stored. An empty file
// that cannot be stored is still empty.
bool WriteWhole(FileHandle file, const std::string& bytes) {
  if (bytes.empty()) {
    platform::StoreFile(file);
    return true;
  }
  const platform::Result<std::size_t> put = platform::WriteToFile(file, bytes);
  return put && *put == bytes.size() && platform::StoreFile(file);
}

// After a failure once the new result is under way: the earlier result was
// taken over when its run ended, and the catalogue must not take it for
// this disc's, so the file is left empty, through what the run checked and
// holds. The earlier file is emptied through its handle (which needs no free
// space); where there was none, or it cannot be, the emptied temporary file
// takes the place (unless taking the place is what failed); where there was
// none, a new empty file is made where still nothing has the name. Where
// all of that fails, nothing more can be done.
void LeaveEmpty(HandOver& held, bool may_move) {
  if (held.earlier && platform::EmptyFile(held.earlier->handle)) held.earlier_emptied = true;
  if (held.earlier_emptied) return;
  held.CloseEarlier();  // Windows cannot put a file in the place of one that is open
  if (may_move && platform::EmptyFile(held.temporary.file) && (!held.temporary.name.empty() || NameTemporary(held)) &&
      Retrying([&] { return platform::MoveTemporary(held.place, held.temporary); })) {
    return;
  }
  if (!held.had_earlier) platform::CreateEmptyFile(held.place);
}

// The result goes into the earlier file, emptied first, through its handle.
void WriteInPlace(const std::string& name, HandOver& held, const std::string& bytes) {
  const FileHandle file = held.earlier->handle;
  const platform::Result<platform::Done> emptied = platform::EmptyFile(file);
  if (!emptied) RaiseCreateError(name, emptied.error);
  if (!WriteWhole(file, bytes)) {
    platform::EmptyFile(file);
    RaiseWriteError();
  }
}

// The result goes into the temporary file, which then takes the place.
void WriteThroughTemporary(const std::string& name, HandOver& held, const HandOverPlan& plan,
                           const std::string& bytes) {
  if (!WriteWhole(held.temporary.file, bytes)) {
    LeaveEmpty(held, true);
    RaiseWriteError();
  }
  // Named only now that it is whole: a run killed before leaves nothing.
  if (held.temporary.name.empty()) {
    const platform::Result<platform::Done> named = NameTemporary(held);
    if (!named) {
      LeaveEmpty(held, true);
      RaiseCreateError(name, named.error);
    }
  }
  if (plan.empty_earlier_first) {
    held.earlier_emptied = static_cast<bool>(platform::EmptyFile(held.earlier->handle));
    held.CloseEarlier();
  }
  const platform::Result<platform::Done> moved =
      Retrying([&] { return platform::MoveTemporary(held.place, held.temporary); });
  if (!moved) {
    LeaveEmpty(held, false);
    RaiseCreateError(name, moved.error);
  }
}

}  // namespace

std::string ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void ReplaceFileContent(const std::string& name, const std::string& bytes) {
  HandOverFacts facts;
  facts.user = platform::CurrentUser();
  facts.open_files_block_replace = platform::OpenFilesBlockReplace();
  HandOver held;
  // A link stays a link (users point it at the catalogue's import folder):
  // the file it leads to gets the new content.
  const platform::Result<platform::Place> place = platform::FindPlace(name, facts.links);
  if (place) {
    held.place = *place;
    facts.folder = held.place.facts;
  } else {
    facts.way_error = place.error;
  }
  Checked(name, PlanHandOver(facts));
  const platform::Result<std::optional<platform::HeldFile>> earlier =
      Retrying([&] { return platform::OpenEarlier(held.place); });
  facts.earlier = EarlierFacts{};
  if (!earlier) {
    facts.earlier->error = earlier.error;
  } else if (*earlier) {
    held.earlier = **earlier;
    held.had_earlier = true;
    facts.earlier->present = true;
    facts.earlier->file = held.earlier->facts;
  }
  HandOverPlan plan = Checked(name, PlanHandOver(facts));
  if (plan.way == HandOverWay::ThroughTemporary) {
    RemoveLeftovers(held.place);
    facts.temporary = MakeTemporary(held);
    plan = Checked(name, PlanHandOver(facts));
  }
  if (plan.way == HandOverWay::InPlace) {
    WriteInPlace(name, held, bytes);
  } else {
    WriteThroughTemporary(name, held, plan, bytes);
  }
}

void WriteResultFile(const std::vector<std::string>& lines) { ReplaceFileContent("Lemezolv.out", ReportText(lines)); }

void EchoReport(const std::vector<std::string>& lines) {
  // Console lines, each ended as the system's console ends them (the file's
  // CR LF would show as ^M on Linux), and one empty line.
  for (const std::string& line : lines) ConsoleLine(line);
  ConsoleLine("");
}

}  // namespace app
