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
  }
}

}  // namespace

}  // namespace app
