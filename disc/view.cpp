// What is asked of a disc view, answered by its kind.
#include "disc/view.h"

namespace disc {

std::vector<std::string> TitleSetFiles(const DiscView& view) {
  return view.kind == ViewKind::Folder ? view.folder_files : ImageTitleSetFiles(view);
}

ifo::FileAccess ViewFileAccess(const DiscView& view) {
  return view.kind == ViewKind::Folder ? ifo::PlainFiles() : ImageFileAccess(view);
}

std::optional<std::string> DiskTag(const DiscView& view) {
  return view.kind == ViewKind::Folder ? FolderDiskTag(view) : ImageDiskTag(view);
}

}  // namespace disc
