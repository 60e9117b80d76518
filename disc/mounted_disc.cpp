// A title-set folder on a mounted disc: the mount table read, the plan
// chosen, the device's label found among the system's links by label.
#include "disc/mounted_disc.h"

#include <algorithm>
#include <vector>

#include "image/text.h"
#include "platform/ascii.h"

namespace disc {

namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The next field of a line and the blank after it taken off `rest` (the
// table escapes every blank inside a field); nothing where `rest` is used up.
std::optional<std::string_view> TakeField(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  const std::size_t blank = std::min(rest.find(' '), rest.size());
  const std::string_view field = rest.substr(0, blank);
  rest.remove_prefix(std::min(blank + 1, rest.size()));
  return field;
}

// Whether the mount point `point` is `path` or a folder above it.
bool Holds(std::string_view point, std::string_view path) {
  if (point.empty()) return false;
  if (point == "/") return !path.empty() && path[0] == '/';
  return path.size() >= point.size() && path.compare(0, point.size(), point) == 0 &&
         (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace

std::string DecodeMountField(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three octal digits make a byte: the first is at most 3.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

namespace {

// The next line of `table`, taken off it: its root and mount point (fields
// 4 and 5) as they stand, and the fields after them left in `rest`. Nothing
// for a line that has no mount point.
struct TableLine {
  std::string_view root, point, rest;
};
std::optional<TableLine> TakeLine(std::string_view& table) {
  const std::size_t end = table.find('\n');
  TableLine line;
  line.rest = table.substr(0, end);
  table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
  // ID, parent ID, major:minor, root, mount point, options, optional
  // fields, "-", type, source, the file system's options.
  std::optional<std::string_view> fields[5];
  for (std::optional<std::string_view>& field : fields) field = TakeField(line.rest);
  if (!fields[4]) return std::nullopt;
  line.root = *fields[3];
  line.point = *fields[4];
  return line;
}

}  // namespace

std::optional<Mount> MountHolding(std::string_view table, std::string_view real_path) {
  std::optional<Mount> best;
  while (!table.empty()) {
    std::optional<TableLine> line = TakeLine(table);
    if (!line) continue;
    // Only a line whose point holds the path is read further.
    const std::string point = DecodeMountField(line->point);
    if (!Holds(point, real_path) || (best && point.size() < best->point.size())) continue;
    std::optional<std::string_view> field = TakeField(line->rest);  // the options
    while ((field = TakeField(line->rest)) && *field != "-") {
    }
    const std::optional<std::string_view> type = TakeField(line->rest);
    const std::optional<std::string_view> source = TakeField(line->rest);
    if (!field || !type || !source) continue;
    best = Mount{DecodeMountField(line->root), point, DecodeMountField(*type), DecodeMountField(*source)};
  }
  return best;
}

bool HasMountsInside(std::string_view table, std::string_view point) {
  while (!table.empty()) {
    const std::optional<TableLine> line = TakeLine(table);
    if (!line) continue;
    const std::string inner = DecodeMountField(line->point);
    if (inner != point && Holds(point, inner)) return true;
  }
  return false;
}

bool IsWholeDisc(const Mount& mount) {
  return (mount.type == "udf" || mount.type == "iso9660") && mount.root == "/" && !mount.source.empty() &&
         mount.source[0] == '/';
}

bool IsDiscsOwnFolder(std::string_view point, std::string_view real_folder) {
  if (!Holds(point, real_folder)) return false;
  std::string_view below = real_folder.substr(point == "/" ? 0 : point.size());
  if (below.empty() || below == "/") return true;
  below.remove_prefix(1);
  return platform::EqualIgnoringAsciiCase(below, "VIDEO_TS");
}

MountedDisc PlanFor(std::string_view table, std::string_view real_path) {
  MountedDisc found;
  const std::optional<Mount> mount = MountHolding(table, real_path);
  if (!mount || !IsWholeDisc(*mount)) return found;
  found.device = mount->source;
  found.plan = IsDiscsOwnFolder(mount->point, real_path) && !HasMountsInside(table, mount->point)
                   ? FolderPlan::DeviceFirst
                   : FolderPlan::LinkedLabel;
  return found;
}

std::string DecodeUdevName(std::string_view name) {
  std::string label;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && HexValue(name[i + 2]) >= 0 &&
        HexValue(name[i + 3]) >= 0) {
      label += static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
      i += 3;
    } else {
      label += name[i];
    }
  }
  return label;
}

std::optional<std::string> LinkedLabel(std::span<const platform::LabelLink> links, std::string_view device) {
  for (const platform::LabelLink& link : links) {
    if (link.device == device) return image::LabelFromText(DecodeUdevName(link.name));
  }
  return std::nullopt;
}

MountedDisc FindMountedDisc(const std::string& path) {
  const platform::Result<std::string> table = platform::MountTable();
  if (!table) return {};
  const platform::Result<std::string> real_path = platform::RealPath(path);
  if (!real_path) return {};
  return PlanFor(*table, *real_path);
}

OpenedView OpenMountedDiscDevice(const MountedDisc& mounted) {
  if (mounted.plan != FolderPlan::DeviceFirst) return {};
  const platform::Result<platform::EntryKind> kind = platform::KindOfEntry(mounted.device);
  if (!kind || *kind != platform::EntryKind::Device) return {};
  // A refusal of the device (a user outside the cdrom group, no disc the
  // image reader knows, a read that fails) is no failure of the run: the
  // disc is then read as a folder.
  OpenedView opened = OpenImageView(mounted.device);
  if (!opened) return {};
  // A folder named VIDEO_TS inside the disc's VIDEO_TS is where the folder
  // search would look first, for the disc's VIDEO_TS named: the device's
  // VIDEO_TS is then not the folder it would find.
  const image::Entry* inner = image::FindEntry(std::get<ImageView>(opened->kind).disc, "VIDEO_TS");
  if (inner != nullptr && inner->is_folder) return {};
  return opened;
}

std::optional<std::string> SystemLabelOf(const std::string& device) {
  const platform::Result<std::vector<platform::LabelLink>> links = platform::LabelLinks();
  if (!links) return std::nullopt;
  const platform::Result<std::string> real_device = platform::RealPath(device);
  return LinkedLabel(*links, real_device ? *real_device : device);
}

}  // namespace disc
