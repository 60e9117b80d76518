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

TEST(WritingFiles, RewriteRefusesFifo) {
  TempFolder temp;
  const std::string fifo = temp.Folder() + "Lemezolv.out";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // Nobody reads it: refused at once, not waited for.
  EXPECT_FALSE(platform::OpenToRewrite(fifo));
  // Somebody reads it: it opens, but is still no regular file.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(platform::OpenToRewrite(fifo));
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
  const auto earlier = platform::OpenToRewrite(temp.Folder() + "earlier");
  ASSERT_TRUE(earlier && *earlier);
  const platform::Result<platform::FileHandle> file = platform::CreateForWriting(temp.Folder() + "new");
  ASSERT_TRUE(file);
  EXPECT_TRUE(platform::TakeOwnerAndMode(*file, **earlier));
  platform::CloseFile(**earlier);
  EXPECT_TRUE(platform::StoreAndClose(*file));
  struct stat info;
  ASSERT_EQ(stat(temp.Path("new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
}

TEST(LinkTarget, FollowedToTheEnd) {
  TempFolder temp;
  const std::string folder = temp.Folder();
  fs::create_directory(temp.Path("import"));
  temp.Write("import/film.out", "x");
  fs::create_symlink("import/film.out", temp.Path("relative"));
  fs::create_symlink(folder + "import/film.out", temp.Path("absolute"));
  fs::create_symlink("../relative", temp.Path("import/chain"));
  fs::create_symlink("import/taken.out", temp.Path("gone"));  // the catalogue took the file away
  fs::create_symlink("loop", temp.Path("loop"));
  struct Case {
    std::string name, target;
  };
  const Case cases[] = {
      {"import/film.out", "import/film.out"},  // no link
      {"missing", "missing"},
      {"relative", "import/film.out"},
      {"absolute", "import/film.out"},
      {"import/chain", "import/../import/film.out"},
      {"gone", "import/taken.out"},
      {"loop", "loop"},  // left for the open to refuse
  };
  const auto any = [](long, const platform::FolderFacts&) { return true; };
  for (const Case& c : cases) EXPECT_EQ(*platform::LinkTarget(folder + c.name, any), folder + c.target) << c.name;
  EXPECT_EQ(*platform::LinkTarget("relative", any), "relative");  // not in the current folder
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
// the " - " that ends the optional fields, and one mounts the root.
TEST(MountTable, TheSystemsMounts) {
  const platform::Result<std::string> read = platform::MountTable();
  ASSERT_TRUE(read) << read.error.text;
  const std::string& table = *read;
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.back(), '\n');
  EXPECT_NE(table.find(" / / "), std::string::npos) << table;
  for (std::size_t at = 0; at < table.size();) {
    const std::size_t end = table.find('\n', at);
    EXPECT_NE(table.substr(at, end - at).find(" - "), std::string::npos) << table.substr(at, end - at);
    at = end + 1;
  }
}

// Every link on the way is asked about, with its owner and its folder's
// facts; a refused one fails with "Permission denied".
TEST(LinkTarget, AskedForEveryLink) {
  TempFolder temp;
  fs::create_directory(temp.Path("shared"));
  ASSERT_EQ(chmod(temp.Path("shared").c_str(), 01777), 0);
  temp.Write("film.out", "x");
  fs::create_symlink("../film.out", temp.Path("shared/Lemezolv.out"));
  static int asked = 0;
  static bool shared_seen = false;
  asked = 0;
  const auto note = [](long owner, const platform::FolderFacts& folder) {
    ++asked;
    shared_seen = folder.shared && owner == static_cast<long>(geteuid());
    return true;
  };
  EXPECT_EQ(*platform::LinkTarget(temp.Folder() + "shared/Lemezolv.out", note), temp.Folder() + "shared/../film.out");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shared_seen);
  const auto refuse = [](long, const platform::FolderFacts&) { return false; };
  const auto refused = platform::LinkTarget(temp.Folder() + "shared/Lemezolv.out", refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error.code, EACCES);
  EXPECT_TRUE(platform::LinkTarget(temp.Folder() + "film.out", refuse));  // no link: nothing to ask
}

// A new file is made only where nothing has its name: a link planted there
// is not followed, and the file it points at stays as it was.
TEST(WritingFiles, NewFilesOnlyWhereNoNameIs) {
  TempFolder temp;
  temp.Write("victim", "keep");
  fs::create_symlink("victim", temp.Path("planted.tmp"));
  fs::create_symlink("nowhere", temp.Path("dangling.tmp"));
  for (const char* name : {"planted.tmp", "dangling.tmp", "victim"}) {
    EXPECT_FALSE(platform::CreateNewFile(temp.Folder() + name)) << name;
    const auto file = platform::CreateTemporary(temp.Folder() + name);
    // An unnamed temporary file opens, but cannot take the name.
    if (file) {
      EXPECT_FALSE(platform::StoreAndName(*file, temp.Folder() + name)) << name;
    }
  }
  EXPECT_EQ(temp.Read("victim"), "keep");
  EXPECT_FALSE(fs::exists(temp.Path("nowhere")));
  // The rewrite does not follow a link either.
  EXPECT_FALSE(platform::OpenToRewrite(temp.Folder() + "planted.tmp"));
}

// Until it is named, the temporary file is nowhere to be seen (Linux, on a
// file system with unnamed files), so a run killed meanwhile leaves nothing.
TEST(WritingFiles, TemporaryFileNamedAtTheEnd) {
  TempFolder temp;
  const auto file = platform::CreateTemporary(temp.Folder() + "Lemezolv.out.1.tmp");
  ASSERT_TRUE(file);
  EXPECT_EQ(*platform::WriteToFile(*file, "Length=1\r\n"), 10u);
  const bool unnamed = temp.Entries().empty();
  EXPECT_TRUE(platform::StoreAndName(*file, temp.Folder() + "Lemezolv.out.1.tmp"));
  EXPECT_EQ(temp.Entries(), std::vector<std::string>{"Lemezolv.out.1.tmp"});
  EXPECT_EQ(temp.Read("Lemezolv.out.1.tmp"), "Length=1\r\n");
  if (!unnamed) GTEST_SKIP() << "this file system has no unnamed files (O_TMPFILE): named from the start";
}

TEST(WritingFiles, ExtendedAttributesCopied) {
  TempFolder temp;
  temp.Write("earlier", "x");
  if (setxattr(temp.Path("earlier").c_str(), "user.catalogue", "import", 6, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user extended attributes: " << std::strerror(errno);
  }
  const auto earlier = platform::OpenToRewrite(temp.Folder() + "earlier");
  ASSERT_TRUE(earlier && *earlier);
  const auto file = platform::CreateNewFile(temp.Folder() + "new");
  ASSERT_TRUE(file);
  EXPECT_TRUE(platform::TakeExtendedAttributes(*file, **earlier));
  platform::CloseFile(**earlier);
  platform::CloseFile(*file);
  char value[16] = {};
  EXPECT_EQ(getxattr(temp.Path("new").c_str(), "user.catalogue", value, sizeof value), 6);
  EXPECT_EQ(std::string(value), "import");
}

TEST(Processes, RunningOrNot) {
  EXPECT_TRUE(platform::ProcessRunning(platform::ProcessNumber()));
  EXPECT_TRUE(platform::ProcessRunning(1));  // init, another user's for a user that is not root
  EXPECT_FALSE(platform::ProcessRunning(0));
  EXPECT_FALSE(platform::ProcessRunning(4194305));  // above Linux's highest process number
}

}  // namespace
