// How Lemezolv.out gets its new content, step by step on the fake platform:
// for a failure at each step, what the file holds afterwards and what the
// run reports. The catalogue takes whatever the file holds, so after any
// failure once the new result is under way it must hold nothing.
#include <gtest/gtest.h>

#include "app/result.h"
#include "platform/fake.h"

namespace app {

namespace {

namespace fake = platform::fake;

const std::string kName = "Lemezolv.out";
const std::string kTemporary = "Lemezolv.out." + std::to_string(fake::kProcessNumber) + ".tmp";
const std::string kEarlier = "Length=999\r\nfrom an earlier run\r\n";
const std::string kNew = "Length=107\r\nFilm\r\n";
const std::string kCreateError = "Cannot create file \"/current/Lemezolv.out\". ";
const platform::SystemError kDenied{13, "Permission denied"};
const platform::SystemError kFull{28, "No space left on device"};
const platform::SystemError kBroken{5, "Input/output error"};
// Another program holds the file for a moment (Windows: a virus scanner).
const platform::SystemError kBusy{32, "The process cannot access the file.", true};
// Each step waits about two seconds in all for such a program, no more.
constexpr unsigned kStepPatience = 2050;

// Temporary file could not be made: the rest goes into the earlier file.
void NoTemporary() { fake::FailOpen(kTemporary, kDenied); }

struct Case {
  const char* what;
  bool earlier;  // Lemezolv.out holds kEarlier before the run
  std::string bytes;
  void (*inject)();
  std::string result;                       // "<none>": no Lemezolv.out file
  std::optional<platform::ErrorKind> kind;  // none: no error
  std::string message;                      // of the error
};

TEST(ReplaceFileContent, EveryStepThatCanFail) {
  const Case cases[] = {
      {"no earlier file", false, kNew, [] {}, kNew, std::nullopt, ""},
      {"an earlier file is replaced whole", true, kNew, [] {}, kNew, std::nullopt, ""},
      {"empty content", true, "", [] {}, "", std::nullopt, ""},

      // The file cannot be written at all: it keeps what it holds.
      {"read-only, or held open by another program", true, kNew, [] { fake::FailOpen(kName, kDenied); }, kEarlier,
       platform::ErrorKind::FileCreate, kCreateError + "Permission denied"},
      {"a folder in its place", false, kNew, [] { fake::AddFolder(kName); }, "<none>", platform::ErrorKind::FileCreate,
       kCreateError + "Is a directory"},
      {"a FIFO or device in its place", false, kNew, [] { fake::AddOther(kName); }, "<none>",
       platform::ErrorKind::FileCreate, kCreateError + "Invalid argument"},
      {"no file can be made and none is there", false, kNew, NoTemporary, "<none>", platform::ErrorKind::FileCreate,
       kCreateError + "Permission denied"},

      // Where no temporary file can be made, or it cannot take the earlier
      // file's owner and permissions, the earlier file is written in place.
      {"in place: the folder allows no new file", true, kNew, NoTemporary, kNew, std::nullopt, ""},
      {"in place: the owner cannot be given", true, kNew, [] { fake::FailOwnerAndMode(kTemporary, kDenied); }, kNew,
       std::nullopt, ""},
      {"in place: empty content", true, "", NoTemporary, "", std::nullopt, ""},

      // Failures once the new result is under way: an empty file.
      {"the first write fails", true, kNew, [] { fake::FailWrite(kTemporary, 0, kFull); }, "",
       platform::ErrorKind::StreamWrite, "Stream write error"},
      {"a write stores only a part", true, kNew, [] { fake::FailWrite(kTemporary, 10, kFull); }, "",
       platform::ErrorKind::StreamWrite, "Stream write error"},
      {"a write fails and no file was there: an empty one", false, kNew, [] { fake::FailWrite(kTemporary, 10, kFull); },
       "", platform::ErrorKind::StreamWrite, "Stream write error"},
      {"the bytes cannot be stored", true, kNew, [] { fake::FailStore(kTemporary, kBroken); }, "",
       platform::ErrorKind::StreamWrite, "Stream write error"},
      {"an empty file that cannot be stored is still empty", true, "", [] { fake::FailStore(kTemporary, kBroken); }, "",
       std::nullopt, ""},
      {"the new file cannot take the earlier one's place", true, kNew, [] { fake::FailRename(kName, kBroken); }, "",
       platform::ErrorKind::FileCreate, kCreateError + "Input/output error"},
      {"in place: a write fails", true, kNew,
       [] {
         NoTemporary();
         fake::FailWrite(kName, 0, kFull);
       },
       "", platform::ErrorKind::StreamWrite, "Stream write error"},
      {"in place: a write stores only a part", true, kNew,
       [] {
         NoTemporary();
         fake::FailWrite(kName, 10, kFull);
       },
       "", platform::ErrorKind::StreamWrite, "Stream write error"},
      {"in place: the bytes cannot be stored", true, kNew,
       [] {
         NoTemporary();
         fake::FailStore(kName, kBroken);
       },
       "", platform::ErrorKind::StreamWrite, "Stream write error"},

      // Emptying fails too: nothing more can be done, the report stands.
      {"in place: the earlier file cannot be emptied", true, kNew,
       [] {
         NoTemporary();
         fake::FailTruncate(kName, kBroken);
       },
       kEarlier, platform::ErrorKind::FileCreate, kCreateError + "Input/output error"},
      {"a write fails and the earlier file cannot be emptied", true, kNew,
       [] {
         fake::FailWrite(kTemporary, 10, kFull);
         fake::FailTruncate(kName, kBroken);
       },
       kEarlier, platform::ErrorKind::StreamWrite, "Stream write error"},

      // Another program holds a file for a moment, at each step: for one
      // try the step succeeds when tried again; for every try it fails as
      // any failure of that step does, after about two seconds.
      {"busy for one try: the first open", true, kNew,
       [] {
         fake::FailOpen(kName, kBusy, {0, 1});
       },
       kNew, std::nullopt, ""},
      {"busy for every try: the first open", true, kNew, [] { fake::FailOpen(kName, kBusy); }, kEarlier,
       platform::ErrorKind::FileCreate, kCreateError + "The process cannot access the file"},
      {"busy for one try: the temporary file", true, kNew,
       [] {
         fake::FailOpen(kTemporary, kBusy, {0, 1});
       },
       kNew, std::nullopt, ""},
      {"busy for every try: the temporary file, so in place", true, kNew, [] { fake::FailOpen(kTemporary, kBusy); },
       kNew, std::nullopt, ""},
      {"busy for one try: the rename", true, kNew,
       [] {
         fake::FailRename(kName, kBusy, {0, 1});
       },
       kNew, std::nullopt, ""},
      {"busy for every try: the rename, then emptied", true, kNew, [] { fake::FailRename(kName, kBusy); }, "",
       platform::ErrorKind::FileCreate, kCreateError + "The process cannot access the file"},
      {"busy for every try: the rename; the emptying open busy for a few tries", true, kNew,
       [] {
         fake::FailRename(kName, kBusy);
         fake::FailOpen(kName, kBusy, {1, 5});  // after the first open, which succeeds
       },
       "", platform::ErrorKind::FileCreate, kCreateError + "The process cannot access the file"},
      {"busy for every try: the rename and every open after the first: nothing more can be done", true, kNew,
       [] {
         fake::FailRename(kName, kBusy);
         fake::FailOpen(kName, kBusy, {1, -1});
       },
       kEarlier, platform::ErrorKind::FileCreate, kCreateError + "The process cannot access the file"},
      {"busy for one try: emptying after a failed write, no earlier file", false, kNew,
       [] {
         fake::FailWrite(kTemporary, 10, kFull);
         fake::FailOpen(kName, kBusy, {1, 1});  // the first open finds nothing; the emptying one is busy once
       },
       "", platform::ErrorKind::StreamWrite, "Stream write error"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::AddFolder(fake::kCurrentFolder);
    if (c.earlier) fake::AddFile(kName, kEarlier);
    c.inject();
    std::optional<platform::Error> raised;
    try {
      ReplaceFileContent(kName, c.bytes);
    } catch (const platform::Error& error) {
      raised = error;
    }
    EXPECT_EQ(fake::FileContent(kName), c.result) << c.what;
    EXPECT_EQ(raised ? std::optional<platform::ErrorKind>(raised->kind) : std::nullopt, c.kind) << c.what;
    EXPECT_EQ(raised ? raised->message : "", c.message) << c.what;
    EXPECT_EQ(fake::FileContent(kTemporary), "<none>") << c.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << c.what;
    // Only a busy file is waited for, never a failure that stays.
    const bool busy = std::string(c.what).starts_with("busy");
    EXPECT_EQ(fake::PausedMilliseconds() > 0, busy) << c.what;
    EXPECT_LE(fake::PausedMilliseconds(), 3 * kStepPatience) << c.what;
    if (std::string(c.what).starts_with("busy for every try")) {
      EXPECT_GE(fake::PausedMilliseconds(), 2000u) << c.what;
    }
  }
}

const long kRoot = 0;
const long kNobody = 65534;
const std::string kVictim = "/etc/victim";

struct Scene {
  const char* what;
  void (*set_up)();
  std::string check;  // the path whose content is checked
  std::string content;
  std::optional<bool> same_file;  // whether `check` is still the file it was (written in place)
  std::string message;            // of the error; empty: none
};

// Links and names: where the result goes, and where it may not go. The
// current folder holds an earlier Lemezolv.out unless the scene replaces it.
TEST(ReplaceFileContent, LinksNamesAndSharedFolders) {
  const Scene scenes[] = {
      // In a shared folder (sticky, writable by all, owned by root) a link
      // is followed only when it belongs to the user or the folder's owner.
      {"a link of another user's, run by root",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetUser(kRoot);
         fake::AddLink(kName, kVictim, kNobody);
       },
       kVictim, kEarlier, true, kCreateError + "Permission denied"},
      {"a link of another user's, run by a user",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::AddLink(kName, kVictim, kNobody);
       },
       kVictim, kEarlier, true, kCreateError + "Permission denied"},
      {"a link of another user's in a chain",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::AddLink(kName, "chain", fake::kUser);
         fake::AddLink("chain", kVictim, kNobody);
       },
       kVictim, kEarlier, true, kCreateError + "Permission denied"},
      {"the user's own link",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::AddLink(kName, kVictim, fake::kUser);
       },
       kVictim, kNew, false, ""},
      {"the folder owner's link",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::AddLink(kName, kVictim, kRoot);
       },
       kVictim, kNew, false, ""},
      {"another user's link outside shared folders", [] { fake::AddLink(kName, kVictim, kNobody); }, kVictim, kNew,
       false, ""},

      // A file with more names is written in place, so that every name
      // shows the new result; in a shared folder never.
      {"hard links: written in place", [] { fake::SetNames(kName, 2); }, kName, kNew, true, ""},
      {"hard links in a shared folder, the user's own file",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetNames(kName, 2);
       },
       kName, kEarlier, true, kCreateError + "Permission denied"},
      {"hard links in a shared folder, run by root",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetUser(kRoot);
         fake::SetOwner(kName, kRoot);
         fake::SetNames(kName, 2);
       },
       kName, kEarlier, true, kCreateError + "Permission denied"},

      // What the file carries cannot be copied: in place, under the same rules.
      {"extended attributes cannot be copied: in place", [] { fake::FailExtendedAttributes(kTemporary, kDenied); },
       kName, kNew, true, ""},
      {"another user's file in a shared folder: replaced",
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
         fake::FailOwnerAndMode(kTemporary, kDenied);
       },
       kName, kEarlier, true, kCreateError + "Permission denied"},
      {"the folder owner's file in a shared folder: in place",
       [] {
         fake::ShareFolder(fake::kCurrentFolder, kRoot);
         fake::SetOwner(kName, kRoot);
         fake::FailOwnerAndMode(kTemporary, kDenied);
       },
       kName, kNew, true, ""},

      // A link put under the temporary file's name is not followed: it is
      // taken for a leftover (this process's own number) and removed.
      {"a link planted under the temporary name", [] { fake::AddLink(kTemporary, kVictim, kNobody); }, kVictim,
       kEarlier, true, ""},
  };
  for (const Scene& scene : scenes) {
    fake::Reset();
    fake::AddFolder(fake::kCurrentFolder);
    fake::AddFile(kName, kEarlier);
    fake::AddFile(kVictim, kEarlier);
    scene.set_up();
    const int number = fake::FileNumber(scene.check);
    std::string message;
    try {
      ReplaceFileContent(kName, kNew);
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.kind, platform::ErrorKind::FileCreate) << scene.what;
      message = error.message;
    }
    EXPECT_EQ(fake::FileContent(scene.check), scene.content) << scene.what;
    EXPECT_EQ(message, scene.message) << scene.what;
    if (scene.same_file) {
      EXPECT_EQ(fake::FileNumber(scene.check) == number, *scene.same_file) << scene.what;
    }
    EXPECT_EQ(fake::FileContent(kTemporary), "<none>") << scene.what;
    EXPECT_EQ(fake::CallCounts().open_handles, 0) << scene.what;
  }
}

// Temporary files that killed runs left behind are removed by the next run
// in that folder; those of runs still going, and other files, stay.
TEST(ReplaceFileContent, LeftoversOfKilledRuns) {
  fake::Reset();
  fake::AddFolder(fake::kCurrentFolder);
  fake::AddFile(kName, kEarlier);
  const std::string dead = "Lemezolv.out.77.tmp";
  const std::string running = "Lemezolv.out.78.tmp";
  fake::AddFile(dead, "half");
  fake::AddFile(running, "being written");
  fake::AddRunningProcess(78);
  fake::AddFile("Other.out.77.tmp", "not ours");
  fake::AddFile("Lemezolv.out.x77.tmp", "not ours");
  fake::AddFile("Lemezolv.out.77.tmp.bak", "not ours");
  fake::AddFile("Lemezolv.out.99999999999999999999999.tmp", "not ours");  // no process number
  fake::AddFile("Lemezolv.out..tmp", "not ours");
  fake::AddFile("Lemezolv.out.tmp", "not ours");
  ReplaceFileContent(kName, kNew);
  EXPECT_EQ(fake::FileContent(kName), kNew);
  EXPECT_EQ(fake::FileContent(dead), "<none>");
  EXPECT_EQ(fake::FileContent(running), "being written");
  for (const char* kept : {"Other.out.77.tmp", "Lemezolv.out.x77.tmp", "Lemezolv.out.77.tmp.bak",
                           "Lemezolv.out.99999999999999999999999.tmp", "Lemezolv.out..tmp", "Lemezolv.out.tmp"}) {
    EXPECT_EQ(fake::FileContent(kept), "not ours") << kept;
  }
}

}  // namespace

}  // namespace app
