// How Lemezolv.out gets its new content, call by call on the fake platform:
// for a failure at every call the hand-over makes, and for a kill before it,
// what the file holds afterwards and what the run reports; and what another
// user who may write the same folder can put in the way between two calls.
// The catalogue takes whatever the file holds, so after any failure once the
// new result is under way it must hold nothing. Which way a run takes is
// decided by PlanHandOver (app/handover_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/result.h"
#include "platform/fake.h"

namespace app {

namespace {

namespace fake = platform::fake;
using fake::Call;

const std::string kName = "Lemezolv.out";
const std::string kTemporary = "Lemezolv.out." + std::to_string(fake::kProcessNumber) + ".tmp";
const std::string kEarlier = "Length=999\r\nfrom an earlier run\r\n";
const std::string kNew = "Length=107\r\nFilm\r\n";
const std::string kCreateError = "Cannot create file \"/current/Lemezolv.out\". ";
const std::string kWriteError = "Stream write error";
const std::string kVictim = "/etc/victim";
const std::string kVictimBytes = "root's own file\n";
const platform::SystemError kDenied{13, "Permission denied"};
const platform::SystemError kFull{28, "No space left on device"};
const platform::SystemError kBroken{5, "Input/output error"};
const platform::SystemError kNotSupported{95, "Operation not supported"};
// Another program holds the file for a moment (Windows: a virus scanner).
const platform::SystemError kBusy{32, "The process cannot access the file.", true};
// Each step waits about two seconds in all for such a program, no more.
constexpr unsigned kStepPatience = 2050;
const long kRoot = 0;
const long kNobody = 65534;

// The scenes, each on a fresh fake with the current folder and a file of
// root's elsewhere that nothing may touch.
void Earlier() { fake::AddFile(kName, kEarlier); }
void NoEarlier() {}
// Windows: no unnamed files, and a file open cannot be replaced.
void WindowsEarlier() {
  fake::SetOpenFilesBlockReplace(true);
  fake::FailCall(Call::CreateUnnamed, kNotSupported);
  fake::AddFile(kName, kEarlier);
}
// A second name in the catalogue's import folder: written in place.
void HardLinked() {
  fake::AddFile(kName, kEarlier);
  fake::AddHardLink("/import/film.out", kName);
}

void StartScene(void (*scene)()) {
  fake::Reset();
  fake::AddFolder(fake::kCurrentFolder);
  fake::AddFile(kVictim, kVictimBytes);
  fake::SetOwner(kVictim, kRoot);
  scene();
}

// What a run left: Lemezolv.out's content and the error's message (empty:
// none).
struct Outcome {
  std::string content;
  std::string message;
};

Outcome HandOverResult(const std::string& bytes = kNew) {
  Outcome outcome;
  try {
    ReplaceFileContent(kName, bytes);
  } catch (const platform::Error& error) {
    outcome.message = error.message;
    EXPECT_EQ(error.kind,
              error.message == kWriteError ? platform::ErrorKind::StreamWrite : platform::ErrorKind::FileCreate);
  }
  outcome.content = fake::FileContent(kName);
  return outcome;
}

// The entries of the current folder, sorted.
std::vector<std::string> Entries() {
  std::vector<std::string> names;
  const platform::Result<std::vector<platform::FolderEntry>> entries = platform::ListFolder(fake::kCurrentFolder);
  for (const platform::FolderEntry& entry : *entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

struct Failure {
  Call call;
  fake::Tries tries;
};

struct StepRow {
  const char* scene_name;
  void (*scene)();
  std::vector<Failure> failures;
  std::string content;  // "<none>": no file
  std::string message;
};

// A failure at every call of each way, and where a failure calls for the
// file to be emptied, at the calls that do that too.
TEST(ReplaceFileContent, EveryCallFailing) {
  const std::string create = kCreateError + "Input/output error";
  const auto once = [](Call call, int nth = 0) { return std::vector<Failure>{{call, {nth, 1}}}; };
  const StepRow rows[] = {
      // Linux: an unnamed temporary file, named once it is whole.
      {"earlier", Earlier, once(Call::FindPlace), kEarlier, create},
      {"earlier", Earlier, once(Call::OpenEarlier), kEarlier, create},
      {"earlier", Earlier, once(Call::ListPlace), kNew, ""},               // leftovers stay for the next run
      {"earlier", Earlier, once(Call::CreateUnnamed), kNew, ""},           // a named one instead (no /proc)
      {"earlier", Earlier, once(Call::TakeOwnerAndMode), kNew, ""},        // in place
      {"earlier", Earlier, once(Call::TakeExtendedAttributes), kNew, ""},  // in place
      {"earlier", Earlier, once(Call::Write), "", kWriteError},
      {"earlier", Earlier, once(Call::Store), "", kWriteError},
      {"earlier", Earlier, once(Call::NameTemporary), "", create},
      {"earlier", Earlier, once(Call::MoveTemporary), "", create},
      // The earlier file cannot be emptied after the failure: the emptied
      // temporary file takes its place; where that fails too, nothing more
      // can be done.
      {"earlier", Earlier, {{Call::Write, {0, 1}}, {Call::Empty, {0, 1}}}, "", kWriteError},
      {"earlier", Earlier, {{Call::Write, {0, 1}}, {Call::Empty, {0, -1}}}, kEarlier, kWriteError},

      {"no earlier", NoEarlier, once(Call::FindPlace), "<none>", create},
      {"no earlier", NoEarlier, once(Call::OpenEarlier), "<none>", create},
      {"no earlier", NoEarlier, once(Call::ListPlace), kNew, ""},
      {"no earlier", NoEarlier, once(Call::CreateUnnamed), kNew, ""},
      {"no earlier", NoEarlier, once(Call::Write), "", kWriteError},  // the emptied temporary file takes the name
      {"no earlier", NoEarlier, once(Call::Store), "", kWriteError},
      {"no earlier", NoEarlier, once(Call::NameTemporary), "", create},
      {"no earlier", NoEarlier, once(Call::MoveTemporary), "", create},  // a new empty file where nothing is
      {"no earlier", NoEarlier, {{Call::Write, {0, 1}}, {Call::MoveTemporary, {0, -1}}}, "", kWriteError},
      {"no earlier",
       NoEarlier,
       {{Call::Write, {0, 1}}, {Call::MoveTemporary, {0, -1}}, {Call::CreateEmptyFile, {0, -1}}},
       "<none>",
       kWriteError},
      {"no earlier", NoEarlier, {{Call::NameTemporary, {0, -1}}}, "", create},

      // Windows: named from the start; the earlier file emptied before the move.
      {"windows", WindowsEarlier, once(Call::FindPlace), kEarlier, create},
      {"windows", WindowsEarlier, once(Call::OpenEarlier), kEarlier, create},
      {"windows", WindowsEarlier, once(Call::ListPlace), kNew, ""},
      {"windows", WindowsEarlier, once(Call::CreateNamed), kNew, ""},  // in place
      {"windows", WindowsEarlier, once(Call::TakeOwnerAndMode), kNew, ""},
      {"windows", WindowsEarlier, once(Call::TakeExtendedAttributes), kNew, ""},
      {"windows", WindowsEarlier, once(Call::Write), "", kWriteError},
      {"windows", WindowsEarlier, once(Call::Store), "", kWriteError},
      {"windows", WindowsEarlier, once(Call::Empty), kNew, ""},  // the move replaces it all the same
      {"windows", WindowsEarlier, once(Call::MoveTemporary), "", create},
      {"windows", WindowsEarlier, {{Call::Write, {0, 1}}, {Call::Empty, {0, 1}}}, "", kWriteError},

      // In place: a file with another name.
      {"hard-linked", HardLinked, once(Call::FindPlace), kEarlier, create},
      {"hard-linked", HardLinked, once(Call::OpenEarlier), kEarlier, create},
      {"hard-linked", HardLinked, once(Call::Empty), kEarlier, create},
      {"hard-linked", HardLinked, once(Call::Write), "", kWriteError},
      {"hard-linked", HardLinked, once(Call::Store), "", kWriteError},
  };
  // Every call of each scene's whole run has its row.
  std::map<std::string, std::vector<std::pair<Call, int>>> covered;
  std::map<std::string, void (*)()> scenes;
  for (const StepRow& row : rows) {
    scenes[row.scene_name] = row.scene;
    if (row.failures.size() == 1 && row.failures[0].tries.times == 1) {
      covered[row.scene_name].emplace_back(row.failures[0].call, row.failures[0].tries.after);
    }
  }
  for (const auto& [name, scene] : scenes) {
    StartScene(scene);
    EXPECT_EQ(HandOverResult().content, kNew) << name;
    std::vector<std::pair<Call, int>> made;
    std::map<Call, int> seen;
    for (Call call : fake::CallsMade()) {
      // The Windows scene's unnamed file fails by its nature, not by a row.
      if (scene == WindowsEarlier && call == Call::CreateUnnamed) continue;
      made.emplace_back(call, seen[call]++);
    }
    EXPECT_EQ(made, covered[name]) << name;
  }
  for (const StepRow& row : rows) {
    StartScene(row.scene);
    std::string what = std::string(row.scene_name) + ":";
    for (const Failure& failure : row.failures) {
      fake::FailCall(failure.call, kBroken, failure.tries);
      what += std::string(" ") + fake::CallName(failure.call) + "#" + std::to_string(failure.tries.after);
    }
    const Outcome outcome = HandOverResult();
    EXPECT_EQ(outcome.content, row.content) << what;
    EXPECT_EQ(outcome.message, row.message) << what;
    if (row.scene == HardLinked) {
      EXPECT_EQ(fake::FileContent("/import/film.out"), row.content) << what;
    }
    EXPECT_EQ(fake::FileContent(kVictim), kVictimBytes) << what;
    const std::vector<std::string> left = Entries();
    EXPECT_EQ(left, row.content == "<none>" ? std::vector<std::string>{} : std::vector<std::string>{kName}) << what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << what;
    EXPECT_EQ(fake::PausedMilliseconds(), 0u) << what;  // a failure that stays is never waited for
  }
}

// The content of empty results and a disk that fills up, in each way.
TEST(ReplaceFileContent, EmptyContentAndFullDisks) {
  struct Row {
    const char* what;
    void (*scene)();
    std::string bytes;
    std::optional<std::size_t> room;  // bytes a file can hold
    std::string content;
    std::string message;
  };
  const Row rows[] = {
      {"empty content", Earlier, "", {}, "", ""},
      {"empty content, in place", HardLinked, "", {}, "", ""},
      {"empty content, Windows", WindowsEarlier, "", {}, "", ""},
      {"the disk full from the start", Earlier, kNew, 0, "", kWriteError},
      {"a write stores only a part", Earlier, kNew, 10, "", kWriteError},
      {"a write stores only a part, no earlier file", NoEarlier, kNew, 10, "", kWriteError},
      {"in place: a write stores only a part", HardLinked, kNew, 10, "", kWriteError},
      {"Windows: a write stores only a part", WindowsEarlier, kNew, 10, "", kWriteError},
      {"empty content on a full disk", Earlier, "", 0, "", ""},
  };
  for (const Row& row : rows) {
    StartScene(row.scene);
    if (row.room) fake::FillDisk(*row.room, kFull);
    const Outcome outcome = HandOverResult(row.bytes);
    EXPECT_EQ(outcome.content, row.content) << row.what;
    EXPECT_EQ(outcome.message, row.message) << row.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{kName}) << row.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << row.what;
  }
}

// A kill just before each call: the earlier film, the new one or an empty
// file, never a part; a temporary file left with a name is removed by a
// later run (LeftoversOfKilledRuns). Linux's unnamed file leaves nothing.
TEST(ReplaceFileContent, KilledBeforeEachCall) {
  struct Row {
    const char* scene_name;
    void (*scene)();
    Call call;
    std::string content;
    bool leftover;  // a temporary file with a name stays
  };
  const Row rows[] = {
      {"earlier", Earlier, Call::FindPlace, kEarlier, false},
      {"earlier", Earlier, Call::OpenEarlier, kEarlier, false},
      {"earlier", Earlier, Call::ListPlace, kEarlier, false},
      {"earlier", Earlier, Call::CreateUnnamed, kEarlier, false},
      {"earlier", Earlier, Call::TakeOwnerAndMode, kEarlier, false},
      {"earlier", Earlier, Call::TakeExtendedAttributes, kEarlier, false},
      {"earlier", Earlier, Call::Write, kEarlier, false},
      {"earlier", Earlier, Call::Store, kEarlier, false},
      {"earlier", Earlier, Call::NameTemporary, kEarlier, false},
      {"earlier", Earlier, Call::MoveTemporary, kEarlier, true},
      {"windows", WindowsEarlier, Call::CreateNamed, kEarlier, false},
      {"windows", WindowsEarlier, Call::TakeOwnerAndMode, kEarlier, true},
      {"windows", WindowsEarlier, Call::Write, kEarlier, true},
      {"windows", WindowsEarlier, Call::Empty, kEarlier, true},
      {"windows", WindowsEarlier, Call::MoveTemporary, "", true},
      {"hard-linked", HardLinked, Call::Empty, kEarlier, false},
      {"hard-linked", HardLinked, Call::Write, "", false},
      {"hard-linked", HardLinked, Call::Store, kNew, false},  // written: the system has the bytes
  };
  for (const Row& row : rows) {
    StartScene(row.scene);
    fake::KillBefore(row.call, 0);
    const std::string what = std::string(row.scene_name) + ": killed before " + fake::CallName(row.call);
    EXPECT_THROW(ReplaceFileContent(kName, kNew), fake::Killed) << what;
    EXPECT_EQ(fake::FileContent(kName), row.content) << what;
    const std::vector<std::string> left = Entries();
    const bool leftover = std::any_of(left.begin(), left.end(), [](const std::string& name) {
      return name.starts_with(kName + ".") && name.ends_with(".tmp");
    });
    EXPECT_EQ(leftover, row.leftover) << what;
  }
}

// Another program holds a file for a moment, at each step that waits: for
// one try the step succeeds when tried again; for every try it fails as any
// failure of that step does, after about two seconds.
TEST(ReplaceFileContent, BusyFilesWaitedFor) {
  struct Row {
    const char* what;
    void (*scene)();
    Call call;
    fake::Tries tries;
    std::string content;
    std::string message;
  };
  const std::string busy = kCreateError + "The process cannot access the file";
  const Row rows[] = {
      {"the earlier file, one try", Earlier, Call::OpenEarlier, {0, 1}, kNew, ""},
      {"the earlier file, every try", Earlier, Call::OpenEarlier, {}, kEarlier, busy},
      {"the move, one try", Earlier, Call::MoveTemporary, {0, 1}, kNew, ""},
      {"the move, every try: the earlier file emptied", Earlier, Call::MoveTemporary, {}, "", busy},
      {"Windows: the temporary file, one try", WindowsEarlier, Call::CreateNamed, {0, 1}, kNew, ""},
      {"Windows: the temporary file, every try: in place", WindowsEarlier, Call::CreateNamed, {}, kNew, ""},
      {"Windows: the move, a few tries", WindowsEarlier, Call::MoveTemporary, {0, 3}, kNew, ""},
      {"Windows: the move, every try: emptied before", WindowsEarlier, Call::MoveTemporary, {}, "", busy},
      {"no earlier file: the move of the emptied file after a failed write, a few tries",
       NoEarlier,
       Call::MoveTemporary,
       {0, 3},
       "",
       kWriteError},
  };
  for (const Row& row : rows) {
    StartScene(row.scene);
    fake::FailCall(row.call, kBusy, row.tries);
    if (row.message == kWriteError) fake::FailCall(Call::Write, kBroken);
    const Outcome outcome = HandOverResult();
    EXPECT_EQ(outcome.content, row.content) << row.what;
    EXPECT_EQ(outcome.message, row.message) << row.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{kName}) << row.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << row.what;
    EXPECT_GT(fake::PausedMilliseconds(), 0u) << row.what;
    EXPECT_LE(fake::PausedMilliseconds(), kStepPatience) << row.what;
    if (row.tries.times < 0) {
      EXPECT_GE(fake::PausedMilliseconds(), 2000u) << row.what;
    }
  }
}

// What another user who may write the folder puts in the way between two
// calls: their files and names stay untouched, and Lemezolv.out holds this
// disc's film or is empty.
TEST(ReplaceFileContent, AnotherUserBetweenTwoCalls) {
  struct Row {
    const char* what;
    void (*set_up)();
    std::string content;
    std::string message;
    std::vector<std::string> entries;  // of the current folder
  };
  const std::string link_error = kCreateError + "Too many levels of symbolic links";
  const Row rows[] = {
      {"a full shared folder, no earlier file: a hard link to root's file planted before the file is emptied",
       [] {
         fake::SetUser(kRoot);
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::FillDisk(10, kFull);
         fake::BeforeCall(Call::Empty, 0, [] { fake::AddHardLink(kName, kVictim); });
       },
       "",
       kWriteError,
       {kName}},
      {"the same, planted just before the emptied file takes the name",
       [] {
         fake::SetUser(kRoot);
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::FillDisk(10, kFull);
         fake::BeforeCall(Call::MoveTemporary, 0, [] { fake::AddHardLink(kName, kVictim); });
       },
       "",
       kWriteError,
       {kName}},
      // In a folder others may write and rename in, the name is theirs to
      // change: it holds what they put there, and root's file is untouched.
      {"a folder others may write: the earlier file's name swapped for a hard link to root's file before emptying",
       [] {
         fake::SetUser(kRoot);
         fake::AddFile(kName, kEarlier);
         fake::FillDisk(10, kFull);
         fake::BeforeCall(Call::Empty, 0, [] {
           fake::RemoveName(kName);
           fake::AddHardLink(kName, kVictim);
         });
       },
       kVictimBytes,
       kWriteError,
       {kName}},
      {"a link planted under the temporary name while the unnamed file is named: the next name",
       [] {
         fake::AddFile(kName, kEarlier);
         fake::BeforeCall(Call::NameTemporary, 0, [] { fake::AddLink(kTemporary, kVictim, kNobody); });
       },
       kNew,
       "",
       {kName, kTemporary}},
      {"Windows: a link planted under the temporary name before the run: the next name",
       [] {
         WindowsEarlier();
         fake::AddLink(kTemporary, kVictim, kNobody);
       },
       kNew,
       "",
       {kName, kTemporary}},
      {"another user's earlier file in a full shared folder: emptied through the handle",
       [] {
         fake::SetUser(kRoot);
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::AddFile(kName, kEarlier);
         fake::SetOwner(kName, kNobody);
         fake::FillDisk(0, kFull);
       },
       "",
       kWriteError,
       {kName}},
      {"a link put in the file's place between looking and opening: not followed",
       [] {
         fake::AddFile(kName, kEarlier);
         fake::BeforeCall(Call::OpenEarlier, 0, [] {
           fake::RemoveName(kName);
           fake::AddLink(kName, kVictim, kNobody);
         });
       },
       "<none>",
       link_error,
       {kName}},
      {"the catalogue takes the earlier file away before the move",
       [] {
         fake::AddFile(kName, kEarlier);
         fake::BeforeCall(Call::MoveTemporary, 0, [] { fake::RemoveName(kName); });
       },
       kNew,
       "",
       {kName}},
  };
  for (const Row& row : rows) {
    StartScene(NoEarlier);
    row.set_up();
    const Outcome outcome = HandOverResult();
    EXPECT_EQ(outcome.content, row.content) << row.what;
    EXPECT_EQ(outcome.message, row.message) << row.what;
    EXPECT_EQ(fake::FileContent(kVictim), kVictimBytes) << row.what;
    EXPECT_EQ(Entries(), row.entries) << row.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << row.what;
  }
}

struct Scene {
  const char* what;
  void (*set_up)();
  std::string check;  // the path whose content is checked
  std::string content;
  std::optional<bool> same_file;  // whether `check` is still the file it was (written in place)
  std::string message;            // of the error; empty: none
};

// Links, names and owners as the run finds them: where the result goes, and
// where it may not go. The current folder holds an earlier Lemezolv.out.
TEST(ReplaceFileContent, LinksNamesAndSharedFolders) {
  const std::string denied = kCreateError + "Permission denied";
  const Scene scenes[] = {
      {"a link of another user's in a shared folder, run by root",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetUser(kRoot);
         fake::AddLink(kName, kVictim, kNobody);
       },
       kVictim, kVictimBytes, true, denied},
      {"a link of another user's at the end of a chain",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::AddLink(kName, "chain", fake::kUser);
         fake::AddLink("chain", kVictim, kNobody);
       },
       kVictim, kVictimBytes, true, denied},
      {"the user's own link: its file replaced", [] { fake::AddLink(kName, kVictim, fake::kUser); }, kVictim, kNew,
       false, ""},
      {"another user's link outside shared folders", [] { fake::AddLink(kName, kVictim, kNobody); }, kVictim, kNew,
       false, ""},
      {"root's link into a shared folder whose import folder is another user's link",
       [] {
         fake::SetUser(kRoot);
         fake::ShareFolder("/shared", kRoot);
         fake::AddLink(kName, "/shared/import/catalog.out", kRoot);
         fake::AddLink("/shared/import", "/etc", kNobody);
       },
       kVictim, kVictimBytes, true, denied},
      {"the user's own link to a folder on the way",
       [] {
         fake::ShareFolder("/shared", kRoot);
         fake::AddLink(kName, "/shared/import/victim", fake::kUser);
         fake::AddLink("/shared/import", "/etc", fake::kUser);
       },
       kVictim, kNew, false, ""},
      {"a link to a folder that is not there",
       [] { fake::AddLink(kName, "/nowhere/film.out", fake::kUser); },
       "/nowhere/film.out",
       "<none>",
       {},
       kCreateError + "No such file or directory"},
      {"a link whose file is gone: made anew where it points",
       [] {
         fake::AddFolder("/import");
         fake::AddLink(kName, "/import/film.out", fake::kUser);
       },
       "/import/film.out",
       kNew,
       {},
       ""},
      {"hard links: written in place", [] { fake::AddHardLink("/import/film.out", kName); }, "/import/film.out", kNew,
       true, ""},
      {"hard links in a shared folder, run by root",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetUser(kRoot);
         fake::SetOwner(kName, kRoot);
         fake::AddHardLink("/import/film.out", kName);
       },
       "/import/film.out", kEarlier, true, denied},
      {"extended attributes cannot be copied: in place", [] { fake::FailCall(Call::TakeExtendedAttributes, kDenied); },
       kName, kNew, true, ""},
      {"another user's file in a shared folder, run by root: replaced",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetUser(kRoot);
         fake::SetOwner(kName, kNobody);
       },
       kName, kNew, false, ""},
      {"another user's file in a shared folder, not to be replaced: never in place",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetOwner(kName, kNobody);
         fake::FailCall(Call::TakeOwnerAndMode, kDenied);
       },
       kName, kEarlier, true, denied},
      {"the folder owner's file in a shared folder: in place",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetOwner(kName, kRoot);
         fake::FailCall(Call::TakeOwnerAndMode, kDenied);
       },
       kName, kNew, true, ""},
      {"a folder the user may not write: in place", [] { fake::LockFolder(fake::kCurrentFolder, kDenied); }, kName,
       kNew, true, ""},
      {"... and no earlier file: nothing can be made",
       [] {
         fake::RemoveName(kName);
         fake::LockFolder(fake::kCurrentFolder, kDenied);
       },
       kName,
       "<none>",
       {},
       denied},
      {"a folder in the file's place: left as it is",
       [] {
         fake::RemoveName(kName);
         fake::AddFolder(kName);
       },
       kName,
       "<none>",
       {},
       kCreateError + "Is a directory"},
  };
  for (const Scene& scene : scenes) {
    StartScene(Earlier);
    scene.set_up();
    const int number = fake::FileNumber(scene.check);
    const Outcome outcome = HandOverResult();
    EXPECT_EQ(fake::FileContent(scene.check), scene.content) << scene.what;
    EXPECT_EQ(outcome.message, scene.message) << scene.what;
    if (scene.same_file) {
      EXPECT_EQ(fake::FileNumber(scene.check) == number, *scene.same_file) << scene.what;
    }
    if (scene.check != kVictim) {
      EXPECT_EQ(fake::FileContent(kVictim), kVictimBytes) << scene.what;
    }
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << scene.what;
    for (const std::string& entry : Entries()) EXPECT_FALSE(entry.ends_with(".tmp")) << scene.what << ": " << entry;
  }
}

// Temporary files that killed runs of the user's left behind are removed by
// the next run in that folder; those of runs still going, other users'
// files, links, FIFOs, files with more names and every other name stay.
TEST(ReplaceFileContent, LeftoversOfKilledRuns) {
  StartScene(Earlier);
  const std::vector<std::string> removed = {"Lemezolv.out.77.tmp", "Lemezolv.out.77.3.tmp",
                                            kTemporary};  // an earlier process's under this one's number
  for (const std::string& name : removed) fake::AddFile(name, "half");
  fake::AddFile("Lemezolv.out.78.tmp", "being written");
  fake::AddRunningProcess(78);
  fake::AddFile("Lemezolv.out.79.tmp", "another user's");
  fake::SetOwner("Lemezolv.out.79.tmp", kNobody);
  fake::AddLink("Lemezolv.out.80.tmp", kVictim, kNobody);
  fake::AddLink("Lemezolv.out.81.tmp", kVictim, fake::kUser);
  fake::AddOther("Lemezolv.out.82.tmp");  // a FIFO
  fake::AddFile("/current/own", "the user's own");
  fake::AddHardLink("Lemezolv.out.83.tmp", "/current/own");
  fake::AddFolder("Lemezolv.out.84.tmp");
  const std::vector<std::string> kept_files = {
      "Lemezolv.out.0.tmp", "Lemezolv.out.4194304.tmp", "Lemezolv.out.99999999999999999999999.tmp",
      "Other.out.77.tmp",   "Lemezolv.out.x77.tmp",     "Lemezolv.out.77.tmp.bak",
      "Lemezolv.out..tmp",  "Lemezolv.out.tmp",         "Lemezolv.out.77.x.tmp",
  };
  for (const std::string& name : kept_files) fake::AddFile(name, "not a leftover");
  EXPECT_EQ(HandOverResult().content, kNew);
  for (const std::string& name : removed) EXPECT_EQ(fake::FileContent(name), "<none>") << name;
  EXPECT_EQ(fake::FileContent("Lemezolv.out.78.tmp"), "being written");
  EXPECT_EQ(fake::FileContent("Lemezolv.out.79.tmp"), "another user's");
  EXPECT_EQ(fake::FileContent("Lemezolv.out.83.tmp"), "the user's own");
  EXPECT_EQ(fake::FileContent(kVictim), kVictimBytes);
  for (const std::string& name : kept_files) EXPECT_EQ(fake::FileContent(name), "not a leftover") << name;
  std::vector<std::string> entries = {kName,
                                      "Lemezolv.out.78.tmp",
                                      "Lemezolv.out.79.tmp",
                                      "Lemezolv.out.80.tmp",
                                      "Lemezolv.out.81.tmp",
                                      "Lemezolv.out.82.tmp",
                                      "Lemezolv.out.83.tmp",
                                      "Lemezolv.out.84.tmp",
                                      "own"};
  entries.insert(entries.end(), kept_files.begin(), kept_files.end());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(Entries(), entries);
}

}  // namespace

}  // namespace app
