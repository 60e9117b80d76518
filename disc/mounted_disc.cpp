// A title-set folder on a mounted disc: the mount table read, the plan
// chosen, the device's label found among the system's links by label.
#include "disc/mounted_disc.h"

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
  const std::size_t blank = rest.find(' ');
  const std::string_view field = rest.substr(0, blank);
  rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
  return field;
}

// A field decoded only where it holds an escape: most hold none.
std::string Decoded(std::string_view field) {
  return field.find('\\') == std::string_view::npos ? std::string(field) : DecodeMountField(field);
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
  text.reserve(field.size());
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

std::optional<Mount> MountHolding(std::string_view table, std::string_view real_path) {
  std::optional<Mount> best;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view rest = table.substr(0, end);
    table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
    // ID, parent ID, major:minor, root, mount point, options, optional
    // fields, "-", type, source, the file system's options.
    std::optional<std::string_view> fields[5];
    for (std::optional<std::string_view>& field : fields) field = TakeField(rest);
    if (!fields[4] || !TakeField(rest)) continue;
    std::string point = Decoded(*fields[4]);
    if (!Holds(point, real_path) || (best && point.size() < best->point.size())) continue;
    std::optional<std::string_view> field;
    while ((field = TakeField(rest)) && *field != "-") {
    }
    const std::optional<std::string_view> type = TakeField(rest);
    const std::optional<std::string_view> source = TakeField(rest);
    if (!field || !type || !source) continue;
    best = Mount{Decoded(*fields[3]), std::move(point), Decoded(*type), Decoded(*source)};
  }
  return best;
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

FolderPlan PlanForFolder(const std::optional<Mount>& mount, std::string_view real_folder) {
  if (!mount || !IsWholeDisc(*mount)) return FolderPlan::AsFolder;
  return IsDiscsOwnFolder(mount->point, real_folder) ? FolderPlan::DeviceFirst : FolderPlan::LinkedLabel;
}

std::string DecodeUdevName(std::string_view name) {
  std::string label;
  label.reserve(name.size());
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

MountedDisc FindMountedDisc(const std::string& folder) {
  MountedDisc found;
  const platform::Result<std::string> table = platform::MountTable();
  if (!table) return found;
  const platform::Result<std::string> real_folder = platform::RealPath(folder);
  if (!real_folder) return found;
  const std::optional<Mount> mount = MountHolding(*table, *real_folder);
  found.plan = PlanForFolder(mount, *real_folder);
  if (found.plan != FolderPlan::AsFolder) found.device = mount->source;
  return found;
}

std::optional<std::string> SystemLabelOf(const std::string& device) {
  const platform::Result<std::vector<platform::LabelLink>> links = platform::LabelLinks();
  if (!links) return std::nullopt;
  const platform::Result<std::string> real_device = platform::RealPath(device);
  return LinkedLabel(*links, real_device ? *real_device : device);
}

}  // namespace disc
