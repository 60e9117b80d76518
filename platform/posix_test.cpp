// The POSIX side of the platform layer where it has no Windows counterpart
// to compare with: FIFOs, owners and permission bits, symbolic links, real
// paths and the mount table.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix_locale.h"
#include "test/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Which variable names the locale of the date and time: LC_ALL, else
// LC_TIME, else LANG, an empty one counted as unset. A C locale name, none,
// or one the C library does not have gives the C library's own C texts;
// another is looked up.
TEST(ReadLocaleValues, VariableThatNamesTheLocale) {
  const char* const german = "de_DE.UTF-8";
  const std::optional<platform::PosixLocaleTexts> german_texts = platform::PosixLocaleTextsOf(german);
  if (!german_texts || german_texts->d_fmt == "%m/%d/%y") GTEST_SKIP() << "no locale " << german << " here";
  struct Case {
    const char* lc_all;
    const char* lc_time;
    const char* lang;
    bool german;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "C.UTF-8", false},
      {nullptr, nullptr, "xx_YY.UTF-8", false},
      {nullptr, nullptr, german, true},
      {"C", nullptr, german, false},
      {"", german, "C", true},
      {nullptr, "POSIX", german, false},
      {german, "C", "C", true},
      {"", "", "", false},
  };
  const char* const names[] = {"LC_ALL", "LC_TIME", "LANG"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) saved[i] = value;
  }
  setenv("LANGUAGE", german, 1);  // begins like LANG, names nothing here
  for (const Case& c : cases) {
    const char* values[] = {c.lc_all, c.lc_time, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr)
        unsetenv(names[i]);
      else
        setenv(names[i], values[i], 1);
    }
    const platform::LocaleValues values_read = platform::ReadLocaleValues();
    const char* what = c.lc_all ? c.lc_all : c.lc_time ? c.lc_time : c.lang ? c.lang : "(none)";
    ASSERT_TRUE(values_read.posix_texts) << what;
    EXPECT_EQ(values_read.posix_texts->d_fmt, c.german ? german_texts->d_fmt : "%m/%d/%y") << what;
    EXPECT_EQ(values_read.posix_texts->mon.at(2), c.german ? german_texts->mon.at(2) : "March") << what;
  }
  unsetenv("LANGUAGE");
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

// The system's error texts are those strerror gives (the run sets no
// locale), whichever way they are looked up.
TEST(SystemErrors, TextsAreStrerrors) {
  TempFolder temp;
  const std::string file = temp.Folder() + "file";
  {
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
  }
  struct Case {
    const char* what;
    platform::Result<platform::FileHandle> result;
    int code;
  };
  const Case cases[] = {
      {"missing", platform::OpenForReading(temp.Folder() + "missing"), ENOENT},
      {"folder", platform::OpenForReading(temp.Folder()), EISDIR},
      {"under a file", platform::OpenForReading(file + "/VIDEO_TS"), ENOTDIR},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.what;
    EXPECT_EQ(c.result.error.code, c.code) << c.what;
    EXPECT_EQ(c.result.error.text, std::strerror(c.code)) << c.what;
  }
}

// The place of a path, held until the test ends; `links` gets the links met.
struct HeldPlace {
  explicit HeldPlace(const std::string& path) {
    const platform::Result<platform::Place> found = platform::FindPlace(path, links);
    if (found) {
      place = *found;
    } else {
      error = found.error;
    }
  }
  ~HeldPlace() { platform::LeavePlace(place); }
  HeldPlace(const HeldPlace&) = delete;
  HeldPlace& operator=(const HeldPlace&) = delete;
  // The folder held, as a path can name it now.
  bool HoldsFolder(const std::string& folder) const {
    struct stat held, named;
    return place.folder != platform::kNoFile && fstat(static_cast<int>(place.folder), &held) == 0 &&
           stat(folder.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev;
  }
  platform::Place place;
  std::vector<platform::LinkFacts> links;
  std::optional<platform::SystemError> error;
};

TEST(WritingFiles, EarlierFileRefusesFifo) {
  TempFolder temp;
  const std::string fifo = temp.Folder() + "Lemezolv.out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  HeldPlace held(fifo);
  // Nobody reads it: refused at once, not waited for.
  EXPECT_FALSE(platform::OpenEarlier(held.place));
  // Somebody reads it: it opens, but is still no regular file.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(platform::OpenEarlier(held.place));
  close(reader);
}

// Root gives the new file the earlier one's owner too; the tests run as root
// in CI.
TEST(WritingFiles, TakeOwnerAndMode) {
  TempFolder temp;
  temp.Write("earlier", "x");
  ASSERT_EQ(chmod(temp.Path("earlier").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(temp.Path("earlier").c_str(), 65534, 65534), 0);
  }
  HeldPlace held(temp.Folder() + "earlier");
  const auto earlier = platform::OpenEarlier(held.place);
  ASSERT_TRUE(earlier && *earlier);
  EXPECT_EQ((**earlier).facts.owner, root ? 65534 : static_cast<long>(geteuid()));
  auto file = platform::CreateNamed(held.place, "new");
  ASSERT_TRUE(file);
  platform::Temporary temporary = *file;
  EXPECT_TRUE(platform::TakeOwnerAndMode(temporary.file, (**earlier).handle));
  platform::CloseFile((**earlier).handle);
  platform::CloseFile(temporary.file);
  struct stat info;
  ASSERT_EQ(stat(temp.Path("new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
}

// Links are followed one name at a time, in a folder on the way as at the
// end; the place is the folder the last name lies in, held, and that name.
TEST(FindPlace, LinksFollowedToTheEnd) {
  TempFolder temp;
  const std::string folder = temp.Folder();
  fs::create_directory(temp.Path("import"));
  temp.Write("import/film.out", "x");
  fs::create_symlink("import/film.out", temp.Path("relative"));
  fs::create_symlink(folder + "import/film.out", temp.Path("absolute"));
  fs::create_symlink("../relative", temp.Path("import/chain"));
  fs::create_symlink("import/taken.out", temp.Path("gone"));  // the catalogue took the file away
  fs::create_symlink("import", temp.Path("to-import"));
  fs::create_symlink("to-import/../import/film.out", temp.Path("through"));
  struct Case {
    std::string path, folder, name;
    std::size_t links;
  };
  const Case cases[] = {
      {"import/film.out", "import", "film.out", 0},  // no link
      {"missing", "", "missing", 0},
      {"relative", "import", "film.out", 1},
      {"absolute", "import", "film.out", 1},
      {"import/chain", "import", "film.out", 2},
      {"gone", "import", "taken.out", 1},
      {"to-import/film.out", "import", "film.out", 1},  // a link to a folder on the way
      {"through", "import", "film.out", 2},             // ".." after a link to a folder: the link's target's parent
  };
  for (const Case& c : cases) {
    HeldPlace held(folder + c.path);
    ASSERT_FALSE(held.error) << c.path << ": " << held.error->text;
    EXPECT_EQ(held.place.name, c.name) << c.path;
    EXPECT_TRUE(held.HoldsFolder(folder + c.folder)) << c.path;
    EXPECT_EQ(held.links.size(), c.links) << c.path;
  }
}

// The real path follows every link on the way and takes "." and ".." out,
// as the mount table names the folders it holds.
TEST(RealPath, LinksAndDotsGone) {
  TempFolder temp;
  const std::string real = fs::canonical(temp.Path("")).string();
  fs::create_directories(temp.Path("media/my dvd/VIDEO_TS"));
  fs::create_symlink("media/my dvd", temp.Path("dvd"));
  fs::create_symlink(real + "/dvd", temp.Path("absolute"));
  const std::pair<const char*, std::string> cases[] = {
      {"media/my dvd/VIDEO_TS/", real + "/media/my dvd/VIDEO_TS"},
      {"dvd/VIDEO_TS/", real + "/media/my dvd/VIDEO_TS"},
      {"absolute/./VIDEO_TS/../VIDEO_TS", real + "/media/my dvd/VIDEO_TS"},
      {"dvd", real + "/media/my dvd"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(*platform::RealPath(temp.Folder() + name), expected) << name;
  EXPECT_FALSE(platform::RealPath(temp.Folder() + "dvd/missing"));
}

// Linux's table of mounts, read to its end: every line names its type after
// the " - " that ends the optional fields, and one mounts /proc, which the
// table is read from. (Not the root: in a chroot the root is no mount.)
TEST(MountTable, TheSystemsMounts) {
  const platform::Result<std::string> read = platform::MountTable();
  ASSERT_TRUE(read) << read.error.text;
  const std::string& table = *read;
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.back(), '\n');
  EXPECT_NE(table.find(" /proc "), std::string::npos) << table;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find('\n', at);
    EXPECT_NE(table.substr(at, end - at).find(" - "), std::string::npos) << table.substr(at, end - at);
    at = end + 1;
  }
}

TEST(FindPlace, WaysThatEnd) {
  TempFolder temp;
  temp.Write("file", "x");
  fs::create_symlink("loop", temp.Path("loop"));
  fs::create_symlink("nowhere/film.out", temp.Path("dangling-folder"));
  struct Case {
    std::string path;
    int code;
    std::size_t links;
  };
  const Case cases[] = {
      {"loop", ELOOP, 41},
      {"nowhere/film.out", ENOENT, 0},
      {"dangling-folder", ENOENT, 1},
      {"file/film.out", ENOTDIR, 0},
  };
  for (const Case& c : cases) {
    HeldPlace held(temp.Folder() + c.path);
    ASSERT_TRUE(held.error) << c.path;
    EXPECT_EQ(held.error->code, c.code) << c.path;
    EXPECT_EQ(held.links.size(), c.links) << c.path;
  }
}

// Every link on the way is reported with its owner and its folder's facts,
// a link to a folder on the way too.
TEST(FindPlace, EveryLinkReported) {
  TempFolder temp;
  fs::create_directory(temp.Path("shared"));
  ASSERT_EQ(chmod(temp.Path("shared").c_str(), 01777), 0);
  fs::create_directory(temp.Path("elsewhere"));
  temp.Write("elsewhere/catalog.out", "x");
  fs::create_symlink("../elsewhere", temp.Path("shared/import"));
  fs::create_symlink("shared/import/catalog.out", temp.Path("Lemezolv.out"));
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(temp.Path("shared/import").c_str(), 65534, 65534), 0);
  }
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  ASSERT_FALSE(held.error);
  ASSERT_EQ(held.links.size(), 2u);
  EXPECT_EQ(held.links[0].owner, static_cast<long>(geteuid()));
  EXPECT_FALSE(held.links[0].folder.shared);
  EXPECT_EQ(held.links[1].owner, geteuid() == 0 ? 65534 : static_cast<long>(geteuid()));
  EXPECT_TRUE(held.links[1].folder.shared);
  EXPECT_EQ(held.links[1].folder.owner, static_cast<long>(geteuid()));
  EXPECT_TRUE(held.HoldsFolder(temp.Folder() + "elsewhere"));
  EXPECT_EQ(held.place.name, "catalog.out");
}

// What follows acts in the folder found, whatever its path names later.
TEST(FindPlace, TheFolderIsHeld) {
  TempFolder temp;
  fs::create_directory(temp.Path("import"));
  fs::create_directory(temp.Path("elsewhere"));
  HeldPlace held(temp.Folder() + "import/film.out");
  fs::rename(temp.Path("import"), temp.Path("moved"));
  fs::create_symlink("elsewhere", temp.Path("import"));
  EXPECT_TRUE(platform::CreateEmptyFile(held.place));
  EXPECT_TRUE(fs::exists(temp.Path("moved/film.out")));
  EXPECT_FALSE(fs::exists(temp.Path("elsewhere/film.out")));
}

// A new file or name is made only where nothing has its name: a link
// planted there is not followed, and the file it points at stays as it was.
TEST(WritingFiles, NewNamesOnlyWhereNoNameIs) {
  TempFolder temp;
  temp.Write("victim", "keep");
  fs::create_symlink("victim", temp.Path("planted.tmp"));
  fs::create_symlink("nowhere", temp.Path("dangling.tmp"));
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  for (const char* name : {"planted.tmp", "dangling.tmp", "victim"}) {
    const auto made = platform::CreateNamed(held.place, name);
    EXPECT_FALSE(made) << name;
    EXPECT_TRUE(made.error.taken) << name;
    auto unnamed = platform::CreateUnnamed(held.place);
    if (!unnamed) continue;  // no unnamed files here
    platform::Temporary temporary = *unnamed;
    const auto named = platform::NameTemporary(held.place, temporary, name);
    EXPECT_FALSE(named) << name;
    EXPECT_TRUE(named.error.taken) << name;
    EXPECT_EQ(temporary.name, "") << name;
    platform::DropTemporary(held.place, temporary);
  }
  EXPECT_EQ(temp.Read("victim"), "keep");
  EXPECT_FALSE(fs::exists(temp.Path("nowhere")));
  EXPECT_EQ(temp.Entries(), (std::vector<std::string>{"dangling.tmp", "planted.tmp", "victim"}));
  // Nor is the earlier file opened through a link in its place.
  HeldPlace planted(temp.Folder() + "planted.tmp");
  EXPECT_EQ(planted.place.name, "victim");  // FindPlace follows it, for the rules to judge
  fs::remove(temp.Path("planted.tmp"));
  HeldPlace swapped(temp.Folder() + "planted.tmp");
  fs::create_symlink("victim", temp.Path("planted.tmp"));  // between looking and opening
  EXPECT_FALSE(platform::OpenEarlier(swapped.place));
}

// Until it is named, the temporary file is nowhere to be seen (Linux, on a
// file system with unnamed files), so a run killed meanwhile leaves nothing.
TEST(WritingFiles, TemporaryFileNamedAtTheEnd) {
  TempFolder temp;
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  auto file = platform::CreateUnnamed(held.place);
  if (!file) GTEST_SKIP() << "no unnamed files (O_TMPFILE, /proc) here: " << file.error.text;
  platform::Temporary temporary = *file;
  EXPECT_EQ(*platform::WriteToFile(temporary.file, "Length=1\r\n"), 10u);
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{});
  EXPECT_TRUE(platform::NameTemporary(held.place, temporary, "Lemezolv.out.1.tmp"));
  EXPECT_EQ(temporary.name, "Lemezolv.out.1.tmp");
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{"Lemezolv.out.1.tmp"});
  EXPECT_EQ(temp.Read("Lemezolv.out.1.tmp"), "Length=1\r\n");
  platform::DropTemporary(held.place, temporary);
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{});
}

// A temporary file is removed only while its name still leads to it.
TEST(WritingFiles, DroppedOnlyWhileItIsTheRunsOwn) {
  TempFolder temp;
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  auto made = platform::CreateNamed(held.place, "a.tmp");
  ASSERT_TRUE(made);
  platform::Temporary temporary = *made;
  fs::rename(temp.Path("a.tmp"), temp.Path("moved"));
  temp.Write("a.tmp", "another file");
  platform::DropTemporary(held.place, temporary);
  EXPECT_EQ(temp.Entries(), (std::vector<std::string>{"a.tmp", "moved"}));
  EXPECT_EQ(temp.Read("a.tmp"), "another file");
}

// Leftovers: a link, a FIFO or another user's file is never removed, nor the
// file a link leads to.
TEST(WritingFiles, RemoveLeftoverLeavesWhatIsNotTheUsers) {
  TempFolder temp;
  temp.Write("victim", "keep");
  fs::create_symlink("victim", temp.Path("link.tmp"));
  ASSERT_EQ(mkfifo(temp.Path("fifo.tmp").c_str(), 0666), 0);
  temp.Write("other.tmp", "another user's");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(temp.Path("other.tmp").c_str(), 65534, 65534), 0);
  }
  HeldPlace held(temp.Folder() + "Lemezolv.out");
  EXPECT_FALSE(platform::RemoveLeftover(held.place, "link.tmp"));
  EXPECT_FALSE(platform::RemoveLeftover(held.place, "fifo.tmp"));
  EXPECT_EQ(static_cast<bool>(platform::RemoveLeftover(held.place, "other.tmp")), !root);
  EXPECT_EQ(temp.Read("victim"), "keep");
  std::vector<std::string> left = {"fifo.tmp", "link.tmp", "victim"};
  if (root) left.insert(left.begin() + 2, "other.tmp");
  EXPECT_EQ(temp.Entries(), left);
}

TEST(WritingFiles, ExtendedAttributesCopied) {
  TempFolder temp;
  temp.Write("earlier", "x");
  if (setxattr(temp.Path("earlier").c_str(), "user.catalogue", "import", 6, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user extended attributes: " << std::strerror(errno);
  }
  HeldPlace held(temp.Folder() + "earlier");
  const auto earlier = platform::OpenEarlier(held.place);
  ASSERT_TRUE(earlier && *earlier);
  auto file = platform::CreateNamed(held.place, "new");
  ASSERT_TRUE(file);
  EXPECT_TRUE(platform::TakeExtendedAttributes((*file).file, (**earlier).handle));
  platform::CloseFile((**earlier).handle);
  platform::CloseFile((*file).file);
  char value[16] = {};
  EXPECT_EQ(getxattr(temp.Path("new").c_str(), "user.catalogue", value, sizeof value), 6);
  EXPECT_EQ(std::string(value), "import");
}

TEST(Processes, RunningOrNot) {
  EXPECT_TRUE(platform::ProcessRunning(platform::ProcessNumber()));
  EXPECT_TRUE(platform::ProcessRunning(1));  // init, another user's for a user that is not root
  EXPECT_FALSE(platform::ProcessRunning(0));
  EXPECT_FALSE(platform::ProcessRunning(4194305));  // above Linux's highest process number
  EXPECT_TRUE(platform::PossibleProcessNumber(4194303));
  EXPECT_FALSE(platform::PossibleProcessNumber(4194304));
}

}  // namespace
