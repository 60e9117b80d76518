// The one decision of how Lemezolv.out gets its new content, as a table to
// read against the promise: the file holds this disc's film or is empty,
// never the previous film and never half a file, and the tool writes and
// removes nothing but that file and its own temporary file. What a failure
// or a kill at each later step leaves is the executor's table
// (app/result_steps_test.cpp): through a temporary file or in place, the
// file is empty after any failure once writing began; refused, it is as it
// was.
#include "app/handover.h"

#include <gtest/gtest.h>

namespace app {

namespace {

using platform::FolderFacts;
using platform::LinkFacts;
using platform::SystemError;

const long kRoot = 0;
const long kUser = 1000;
const long kNobody = 65534;

const FolderFacts kOwnFolder{kUser, false};
const FolderFacts kRootsFolder{kRoot, false};
// Sticky and writable by all, such as /tmp.
const FolderFacts kShared{kRoot, true};

const SystemError kDenied{13, "Permission denied"};
const SystemError kIsFolder{21, "Is a directory"};
const SystemError kMissing{2, "No such file or directory"};
const SystemError kNoSpace{28, "No space left on device"};
const SystemError kNotPermitted{1, "Operation not permitted"};

EarlierFacts None() { return EarlierFacts{}; }

EarlierFacts File(long owner, unsigned long names = 1) { return EarlierFacts{true, std::nullopt, {owner, names}}; }

// The earlier file cannot be opened for writing.
EarlierFacts Unwritable(const SystemError& error) { return EarlierFacts{false, error, {}}; }

TemporaryFacts Made() { return TemporaryFacts{}; }

TemporaryFacts NotMade(const SystemError& error) { return TemporaryFacts{error, std::nullopt}; }

// Made, but it cannot take the earlier file's owner or what it carries.
TemporaryFacts NotCarried(const SystemError& error) { return TemporaryFacts{std::nullopt, error}; }

constexpr HandOverWay kTemporary = HandOverWay::ThroughTemporary;
constexpr HandOverWay kInPlace = HandOverWay::InPlace;
constexpr HandOverWay kRefuse = HandOverWay::Refuse;

struct Row {
  const char* what;
  long user;
  std::vector<LinkFacts> links;
  std::optional<SystemError> way_error;
  FolderFacts folder;
  std::optional<EarlierFacts> earlier;
  std::optional<TemporaryFacts> temporary;
  HandOverWay way;
  const char* refusal = "";  // the reason "Cannot create file" gives
  bool empty_earlier_first = false;
  bool windows = false;  // a file another program holds open cannot be replaced
};

TEST(PlanHandOver, EveryCombinationThatMatters) {
  const Row rows[] = {
      // The plain ways.
      {"the user's own file: replaced through a temporary file",
       kUser,
       {},
       {},
       kOwnFolder,
       File(kUser),
       Made(),
       kTemporary},
      {"no file there: a new one takes the name", kUser, {}, {}, kOwnFolder, None(), Made(), kTemporary},
      {"Windows: the earlier file is emptied before the new one takes its place, so that a scanner that takes it "
       "in between cannot keep the earlier film there",
       kUser,
       {},
       {},
       kOwnFolder,
       File(-1),
       Made(),
       kTemporary,
       "",
       true,
       true},
      {"Windows, no earlier file: nothing to empty",
       kUser,
       {},
       {},
       kOwnFolder,
       None(),
       Made(),
       kTemporary,
       "",
       false,
       true},
      {"root: the system lets root write a read-only file: it is replaced as any other",
       kRoot,
       {},
       {},
       kRootsFolder,
       File(kUser),
       Made(),
       kTemporary},

      // The file cannot be written at all: it keeps what it holds.
      {"read-only, or held open by another program",
       kUser,
       {},
       {},
       kOwnFolder,
       Unwritable(kDenied),
       {},
       kRefuse,
       "Permission denied"},
      {"a folder in its place", kUser, {}, {}, kOwnFolder, Unwritable(kIsFolder), {}, kRefuse, "Is a directory"},
      {"a folder on the way is missing", kUser, {}, kMissing, kOwnFolder, {}, {}, kRefuse, "No such file or directory"},

      // Hard links: every name must show the new result.
      {"a file with more names: in place", kUser, {}, {}, kOwnFolder, File(kUser, 2), {}, kInPlace},
      {"a file with more names in a shared folder: never written",
       kUser,
       {},
       {},
       kShared,
       File(kUser, 2),
       {},
       kRefuse,
       "Permission denied"},
      {"root's own file with more names in root's shared folder: never written",
       kRoot,
       {},
       {},
       kShared,
       File(kRoot, 2),
       {},
       kRefuse,
       "Permission denied"},

      // No temporary file, or none that can take what the earlier file carries.
      {"the folder allows no new file: in place", kUser, {}, {}, kRootsFolder, File(kUser), NotMade(kDenied), kInPlace},
      {"the new file cannot take the owner, extended attributes or access list: in place",
       kUser,
       {},
       {},
       kOwnFolder,
       File(kUser),
       NotCarried(kNotPermitted),
       kInPlace},
      {"no new file and no earlier one",
       kUser,
       {},
       {},
       kRootsFolder,
       None(),
       NotMade(kDenied),
       kRefuse,
       "Permission denied"},

      // Another user's file in a shared folder is replaced, never written in
      // place (as the kernel's protected_regular has it).
      {"another user's file in a shared folder, run by root: replaced",
       kRoot,
       {},
       {},
       kShared,
       File(kNobody),
       Made(),
       kTemporary},
      {"another user's file in a shared folder that cannot be replaced: refused",
       kUser,
       {},
       {},
       kShared,
       File(kNobody),
       NotCarried(kNotPermitted),
       kRefuse,
       "Operation not permitted"},
      {"another user's file in a full shared folder: no new file, refused",
       kRoot,
       {},
       {},
       kShared,
       File(kNobody),
       NotMade(kNoSpace),
       kRefuse,
       "No space left on device"},
      {"the folder owner's file in a shared folder: in place",
       kUser,
       {},
       {},
       kShared,
       File(kRoot),
       NotCarried(kNotPermitted),
       kInPlace},

      // Links, every one on the way: followed in a shared folder only when
      // they belong to the user or the folder's owner.
      {"the user's own link in a shared folder",
       kUser,
       {{kUser, kShared}},
       {},
       kOwnFolder,
       File(kUser),
       Made(),
       kTemporary},
      {"the folder owner's link in a shared folder",
       kUser,
       {{kRoot, kShared}},
       {},
       kOwnFolder,
       File(kUser),
       Made(),
       kTemporary},
      {"another user's link in a shared folder, run by root",
       kRoot,
       {{kNobody, kShared}},
       {},
       kRootsFolder,
       {},
       {},
       kRefuse,
       "Permission denied"},
      {"another user's link outside shared folders",
       kUser,
       {{kNobody, kOwnFolder}},
       {},
       kOwnFolder,
       File(kUser),
       Made(),
       kTemporary},
      {"another user's link at the end of a chain",
       kUser,
       {{kUser, kShared}, {kNobody, kShared}},
       {},
       kOwnFolder,
       {},
       {},
       kRefuse,
       "Permission denied"},
      {"root's link to shared/import/catalog.out where import is another user's link in the shared folder",
       kRoot,
       {{kRoot, kRootsFolder}, {kNobody, kShared}},
       {},
       kRootsFolder,
       {},
       {},
       kRefuse,
       "Permission denied"},
      {"a refused link whose way then ends: the refusal is the reason",
       kRoot,
       {{kNobody, kShared}},
       kMissing,
       kRootsFolder,
       {},
       {},
       kRefuse,
       "Permission denied"},

      // Facts not gathered yet count as the best they could be: the run goes
      // on to gather them.
      {"only the way known", kUser, {}, {}, kOwnFolder, {}, {}, kTemporary},
      {"the earlier file known, no temporary file made yet", kUser, {}, {}, kOwnFolder, File(kUser), {}, kTemporary},
  };
  for (const Row& row : rows) {
    HandOverFacts facts;
    facts.user = row.user;
    facts.links = row.links;
    facts.way_error = row.way_error;
    facts.folder = row.folder;
    facts.open_files_block_replace = row.windows;
    facts.earlier = row.earlier;
    facts.temporary = row.temporary;
    const HandOverPlan plan = PlanHandOver(facts);
    EXPECT_EQ(plan.way, row.way) << row.what;
    EXPECT_EQ(plan.way == kRefuse ? plan.refusal.text : "", row.refusal) << row.what;
    EXPECT_EQ(plan.empty_earlier_first, row.empty_earlier_first) << row.what;
  }
}

TEST(TemporaryName, MadeAndReadBack) {
  EXPECT_EQ(TemporaryName("Lemezolv.out", 4242, 0), "Lemezolv.out.4242.tmp");
  EXPECT_EQ(TemporaryName("Lemezolv.out", 4242, 3), "Lemezolv.out.4242.3.tmp");
  struct Case {
    const char* name;
    std::optional<unsigned long> process;
  };
  const Case cases[] = {
      {"Lemezolv.out.77.tmp", 77},
      {"Lemezolv.out.77.3.tmp", 77},
      {"Lemezolv.out.0.tmp", 0},  // read, and left to the caller to refuse
      {"Lemezolv.out.tmp", std::nullopt},
      {"Lemezolv.out..tmp", std::nullopt},
      {"Lemezolv.out.77..tmp", std::nullopt},
      {"Lemezolv.out.77.x.tmp", std::nullopt},
      {"Lemezolv.out.x77.tmp", std::nullopt},
      {"Lemezolv.out.+77.tmp", std::nullopt},
      {"Lemezolv.out.77.tmp.bak", std::nullopt},
      {"Lemezolv.out77.tmp", std::nullopt},
      {"Other.out.77.tmp", std::nullopt},
      {"Lemezolv.out.99999999999999999999999.tmp", std::nullopt},  // no number a process can have
  };
  for (const Case& c : cases) EXPECT_EQ(TemporaryNameProcess(c.name, "Lemezolv.out"), c.process) << c.name;
}

}  // namespace

}  // namespace app
