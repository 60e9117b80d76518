// A disc mounted on Linux (/media/dvd): which mount holds a path, and what
// the run makes of that. The disc's root or its VIDEO_TS, named as the
// argument, is read through the mount's device, as /dev/sr0 is, so that it
// gives the device's lines, label included, and reads in the order of the
// disc; any other folder on a disc, or one whose device the user may not
// read, is read as a folder and takes the label the system names the device
// by. The decisions are pure functions over the texts and facts the platform
// layer reads (the mount table, real paths, the links by label).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "disc/view.h"
#include "platform/platform.h"

namespace disc {

// One line of the mount table (Linux's /proc/self/mountinfo), its fields
// decoded.
struct Mount {
  std::string root;    // the folder of the file system that is mounted ("/": all of it)
  std::string point;   // where it is mounted
  std::string type;    // "udf", "iso9660", "ext4", "fuse.sshfs", ...
  std::string source;  // what was mounted, such as "/dev/sr0"
};

// A field of the mount table with its octal escapes decoded: "\040" a blank,
// "\011" a tab, "\012" a line feed, "\134" a backslash.
std::string DecodeMountField(std::string_view field);

// The mount that holds `real_path` (absolute, links followed, as RealPath
// gives it): of the mounts whose point is the path or a folder above it, the
// one with the longest point; of equal points the last listed, which lies
// over the others. Nothing when none does. Lines that cannot be read are
// passed over.
std::optional<Mount> MountHolding(std::string_view table, std::string_view real_path);

// Whether the mount is a whole disc: UDF or ISO 9660 from a device named by
// an absolute path, the root of its file system mounted (not a folder of it
// bound elsewhere).
bool IsWholeDisc(const Mount& mount);

// Whether `real_path` is the disc's root or its own VIDEO_TS (its name in any
// ASCII case), on a disc mounted at `point`.
bool IsDiscsOwnFolder(std::string_view point, std::string_view real_path);

// Whether another mount's point lies inside `point`: files there are not the
// mounted disc's.
bool HasMountsInside(std::string_view table, std::string_view point);

// What the run makes of a path.
enum class FolderPlan {
  AsFolder,     // on no disc: a folder like any other, without a label
  DeviceFirst,  // the disc's root or VIDEO_TS: its device read as an image, else as LinkedLabel
  LinkedLabel,  // on a disc: the folder, labelled by the system's link to its device
};

// A path's plan, with the device of the disc it lies on.
struct MountedDisc {
  FolderPlan plan = FolderPlan::AsFolder;
  std::string device;  // the mount's source for the two plans on a disc; empty for AsFolder
};

// The plan for the path whose real path is `real_path`, from the mount
// table's text: DeviceFirst for a whole disc's root or VIDEO_TS where no
// other mount lies inside the disc; LinkedLabel for any other path on a
// whole disc; AsFolder for the rest.
MountedDisc PlanFor(std::string_view table, std::string_view real_path);

// A name udev writes in /dev/disk/by-label, turned back into the label: each
// "\xNN" (two hex digits, "\x20" a blank) is the byte NN; any other backslash
// stands for itself.
std::string DecodeUdevName(std::string_view name);

// The label of the first link that leads to `device` (a real path), decoded
// and tidied as a label an image stores (no trailing blanks, control
// characters as "_"); nothing when no link leads there.
std::optional<std::string> LinkedLabel(std::span<const platform::LabelLink> links, std::string_view device);

// The plan of `path`, from the system's mount table and the path's real
// path; AsFolder where either cannot be read (no /proc, Windows).
MountedDisc FindMountedDisc(const std::string& path);

// The image view of the disc's device where the path `mounted` was found
// for is the root or the VIDEO_TS of a mounted disc (DeviceFirst), the
// device can be read, and the image reader finds there the folder that the
// title-set search would find at the path; nothing, and never a refusal,
// otherwise.
OpenedView OpenMountedDiscDevice(const MountedDisc& mounted);

// The label that the system's links by label give `device`; nothing where
// none leads there or there are none.
std::optional<std::string> SystemLabelOf(const std::string& device);

}  // namespace disc
