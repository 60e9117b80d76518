// A title-set folder on a mounted disc: the mount table's text, the plan for
// a folder, udev's names by label, and the facts gathered on the fake
// platform.
#include "disc/mounted_disc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake.h"

namespace disc {

namespace {

namespace fake = platform::fake;

TEST(DecodeMountField, OctalEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"/mnt/dvd", "/mnt/dvd"},
      {"/mnt/my\\040dvd", "/mnt/my dvd"},
      {"a\\011b\\012c\\134d", "a\tb\nc\\d"},
      {"\\303\\251", "\xC3\xA9"},  // bytes beyond ASCII as the kernel writes none, but may
      {"end\\04", "end\\04"},      // cut short
      {"\\08x", "\\08x"},          // 8 is no octal digit
      {"\\400", "\\400"},          // no byte
      {"\\\\040", "\\ "},          // a backslash that escapes nothing stays
      {"", ""},
  };
  for (const auto& [field, decoded] : cases) EXPECT_EQ(DecodeMountField(field), decoded) << field;
}

// A desktop's mounts: the disc at /media/user/MYFILM_9 and again at a point
// with a blank, an ISO 9660 disc, a folder of the disc bound elsewhere, a
// network file system, and mounts over mounts.
const char kTable[] =
    "22 28 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "45 28 11:0 / /media/user/MYFILM_9 ro,nosuid,nodev,relatime shared:150 - udf /dev/sr0 ro,uid=1000,utf8\n"
    "46 28 11:0 / /mnt/my\\040dvd ro,relatime shared:151 - udf /dev/sr0 ro\n"
    "47 28 11:1 / /mnt/cd ro,relatime - iso9660 /dev/sr1 ro\n"
    "48 28 8:1 /films /mnt/films rw - ext4 /dev/sda1 rw\n"
    "49 28 11:0 /VIDEO_TS /mnt/bound ro master:150 - udf /dev/sr0 ro\n"
    "50 28 0:50 / /mnt/sshfs rw,nosuid shared:160 - fuse.sshfs host:/films rw\n"
    "51 28 11:2 / /media/user/OTHER ro shared:170 - udf /dev/sr2 ro\n"
    "52 51 0:51 / /media/user/OTHER/VIDEO_TS rw shared:171 - tmpfs tmpfs rw\n"
    "53 28 11:3 / /mnt/stack ro - udf /dev/sr3 ro\n"
    "54 53 8:2 / /mnt/stack rw - ext4 /dev/sdb1 rw\n"
    "55 28 8:2 / /mnt/restack rw - ext4 /dev/sdb1 rw\n"
    "56 55 11:3 / /mnt/restack ro - udf /dev/sr3 ro\n"
    "57 28 11:4 / /mnt/relative ro - udf sr4 ro\n"
    "58 28 11:0 / /mnt/cut ro -\n"                            // no type, no source
    "59 28 11:0 / /mnt/short\n"                               // no fields after the point
    "60 28 11:0 / /mnt/back\\134slash ro - udf /dev/sr0 ro";  // and no line feed at the end

TEST(MountHolding, TheLongestMountPointAndThePlan) {
  struct Case {
    const char* real_folder;
    const char* point;  // null: no mount holds it
    FolderPlan plan;
    const char* source = "";
  };
  const Case cases[] = {
      {"/media/user/MYFILM_9/VIDEO_TS", "/media/user/MYFILM_9", FolderPlan::DeviceFirst, "/dev/sr0"},
      {"/media/user/MYFILM_9", "/media/user/MYFILM_9", FolderPlan::DeviceFirst, "/dev/sr0"},  // its root
      {"/media/user/MYFILM_9/video_ts", "/media/user/MYFILM_9", FolderPlan::DeviceFirst, "/dev/sr0"},
      {"/media/user/MYFILM_9/Extras/VIDEO_TS", "/media/user/MYFILM_9", FolderPlan::LinkedLabel, "/dev/sr0"},
      {"/media/user/MYFILM_9/VIDEO_TS.OLD", "/media/user/MYFILM_9", FolderPlan::LinkedLabel, "/dev/sr0"},
      {"/mnt/my dvd/VIDEO_TS", "/mnt/my dvd", FolderPlan::DeviceFirst, "/dev/sr0"},  // \040
      {"/mnt/cd/VIDEO_TS", "/mnt/cd", FolderPlan::DeviceFirst, "/dev/sr1"},          // no optional fields
      {"/mnt/back\\slash/VIDEO_TS", "/mnt/back\\slash", FolderPlan::DeviceFirst, "/dev/sr0"},
      {"/mnt/cdrom/VIDEO_TS", "/", FolderPlan::AsFolder},  // /mnt/cd holds no /mnt/cdrom
      {"/mnt/films/VIDEO_TS", "/mnt/films", FolderPlan::AsFolder},
      {"/mnt/bound", "/mnt/bound", FolderPlan::AsFolder},  // a folder of the disc: no whole disc
      {"/mnt/sshfs/VIDEO_TS", "/mnt/sshfs", FolderPlan::AsFolder},
      {"/media/user/OTHER/VIDEO_TS", "/media/user/OTHER/VIDEO_TS", FolderPlan::AsFolder},  // mounted over
      {"/media/user/OTHER", "/media/user/OTHER", FolderPlan::LinkedLabel, "/dev/sr2"},     // a mount inside
      {"/mnt/stack/VIDEO_TS", "/mnt/stack", FolderPlan::AsFolder},  // the later mount lies over the disc
      {"/mnt/restack/VIDEO_TS", "/mnt/restack", FolderPlan::DeviceFirst, "/dev/sr3"},
      {"/mnt/relative/VIDEO_TS", "/mnt/relative", FolderPlan::AsFolder},  // a source no path names
      {"/mnt/cut/VIDEO_TS", "/", FolderPlan::AsFolder},
      {"/mnt/short/VIDEO_TS", "/", FolderPlan::AsFolder},
      {"/home/user/Filmek/VIDEO_TS", "/", FolderPlan::AsFolder},
  };
  for (const Case& c : cases) {
    const std::optional<Mount> mount = MountHolding(kTable, c.real_folder);
    ASSERT_EQ(mount.has_value(), c.point != nullptr) << c.real_folder;
    if (mount) {
      EXPECT_EQ(mount->point, c.point) << c.real_folder;
    }
    const MountedDisc plan = PlanFor(kTable, c.real_folder);
    EXPECT_EQ(plan.plan, c.plan) << c.real_folder;
    EXPECT_EQ(plan.device, c.source) << c.real_folder;
  }
  // A table without lines, or without a mount of "/": nothing holds the folder.
  EXPECT_FALSE(MountHolding("", "/mnt/dvd/VIDEO_TS"));
  EXPECT_FALSE(MountHolding("\n\n", "/mnt/dvd/VIDEO_TS"));
  EXPECT_EQ(PlanFor("", "/mnt/dvd/VIDEO_TS").plan, FolderPlan::AsFolder);
  // A disc mounted on "/" itself (a live system).
  const char root_disc[] = "1 0 11:0 / / ro - iso9660 /dev/sr0 ro\n";
  EXPECT_EQ(PlanFor(root_disc, "/VIDEO_TS").plan, FolderPlan::DeviceFirst);
  EXPECT_EQ(PlanFor(root_disc, "/a/VIDEO_TS").plan, FolderPlan::LinkedLabel);
}

TEST(DecodeUdevName, HexEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"MYFILM_9", "MYFILM_9"},
      {"MY\\x20FILM", "MY FILM"},
      {"a\\x2fb\\x2Fc", "a/b/c"},  // udev writes lower case; both read
      {"\\x5c", "\\"},
      {"Pr\xC3\xB3"
       "ba",
       "Pr\xC3\xB3"
       "ba"},  // valid UTF-8 udev leaves as it is
      {"\\xc3\\xb3", "\xC3\xB3"},
      {"\\xZZ", "\\xZZ"},
      {"\\X20", "\\X20"},
      {"end\\x2", "end\\x2"},
      {"", ""},
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(DecodeUdevName(name), label) << name;
}

TEST(LinkedLabel, TheLinkThatLeadsToTheDevice) {
  const std::vector<platform::LabelLink> links = {
      {"BACKUP", "/dev/sda2"},
      {"MYFILM_9", "/dev/sr0"},
      {"MY\\x20FILM\\x20\\x20", "/dev/sr1"},
      {"EVIL\\x0d\\x0aLength=999", "/dev/sr2"},
      {"SECOND", "/dev/sr0"},  // a stale link: the first listed counts
  };
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/dev/sr0", "MYFILM_9"},         {"/dev/sr1", "MY FILM"},  // no trailing blanks, as an image's label
      {"/dev/sr2", "EVIL__Length=999"},                           // no line of its own
      {"/dev/sr3", std::nullopt},       {"sr0", std::nullopt},
  };
  for (const auto& [device, label] : cases) EXPECT_EQ(LinkedLabel(links, device), label) << device;
  EXPECT_EQ(LinkedLabel({}, "/dev/sr0"), std::nullopt);
}

// The facts as the platform gives them: the mount table, the folder's real
// path (through links), the links by label (udev's, relative).
TEST(FindMountedDisc, FromTheSystemsFacts) {
  fake::Reset();
  fake::AddFolder("/mnt/my dvd/VIDEO_TS");
  fake::AddFolder("/mnt/my dvd/Extras");
  fake::AddLink("/home/user/dvd", "/mnt/my dvd", fake::kUser);
  fake::AddDevice("/dev/sr0", {});
  fake::AddLink("/dev/cdrom", "sr0", 0);
  EXPECT_EQ(FindMountedDisc("/mnt/my dvd/VIDEO_TS/").plan, FolderPlan::AsFolder) << "no /proc";
  EXPECT_EQ(SystemLabelOf("/dev/sr0"), std::nullopt) << "no /dev/disk/by-label";
  fake::SetMountTable(kTable);
  struct Case {
    const char* folder;
    FolderPlan plan;
  };
  const Case cases[] = {
      {"/mnt/my dvd/VIDEO_TS/", FolderPlan::DeviceFirst},
      {"/mnt/my dvd/", FolderPlan::DeviceFirst},
      {"/home/user/dvd/VIDEO_TS/", FolderPlan::DeviceFirst},  // through a link
      {"/home/user/dvd/Extras/../VIDEO_TS/", FolderPlan::DeviceFirst},
      {"/mnt/my dvd/Extras/", FolderPlan::LinkedLabel},
      {"/mnt/my dvd/nowhere/", FolderPlan::AsFolder},  // no real path
  };
  for (const Case& c : cases) {
    const MountedDisc found = FindMountedDisc(c.folder);
    EXPECT_EQ(found.plan, c.plan) << c.folder;
    EXPECT_EQ(found.device, c.plan == FolderPlan::AsFolder ? "" : "/dev/sr0") << c.folder;
  }
  fake::AddLink("/dev/disk/by-label/BACKUP", "../../sda2", 0);
  EXPECT_EQ(SystemLabelOf("/dev/sr0"), std::nullopt);
  fake::AddLink("/dev/disk/by-label/MY\\x20FILM", "../../sr0", 0);
  EXPECT_EQ(SystemLabelOf("/dev/sr0"), "MY FILM");
  EXPECT_EQ(SystemLabelOf("/dev/cdrom"), "MY FILM");  // a source named through a link
  EXPECT_EQ(SystemLabelOf("/dev/sr1"), std::nullopt);
}

}  // namespace

}  // namespace disc
