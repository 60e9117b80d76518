// The reader's ten calls: ifoOpen reads a title-set file (or its .BUP copy)
// through the current file access (ifo/files.h), one open and at most three
// reads a file, and keeps what it found, and the access it read through, in
// the handle table; the other calls hand it out.
#include "ifo/ifo.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ifo/describe.h"
#include "ifo/files.h"
#include "ifo/vtsi.h"
#include "platform/platform.h"

namespace {

// The texts of one title set, made when first asked for (the tool asks only
// for those of the longest title set) and then kept, so that the pointers
// handed out stay valid until aspi_Done.
struct Texts {
  std::string video;
  std::vector<std::string> audio;
  std::vector<std::string> subpictures;
};

// What ifoOpen found in one file.
struct OpenFile {
  // The file the values came from (the .IFO or its .BUP): a piece of kept_paths.
  std::size_t path_at = 0;
  std::size_t path_size = 0;
  bool strict = false;
  // The access the file was opened with: a later chain is read through it
  // again, whatever access is current by then.
  ifo::FileAccess access;
  ifo::TitleSet title_set;
  std::size_t texts = 0;  // 1 + its index in `texts`; 0 until its texts are made
};

// The handle table: handle h names entry h - 1. The entries and their paths
// grow by doubling, so a title set costs no allocation of its own; the
// texts lie in a deque, which never moves them as it grows.
std::vector<OpenFile> open_files;
std::string kept_paths;
std::deque<Texts> texts;

constexpr std::size_t kTitleSetsOnADisc = 99;

OpenFile* Find(IfoHandle handle) {
  if (handle == 0 || handle > open_files.size()) return nullptr;
  return &open_files[handle - 1];
}

std::string_view PathOf(const OpenFile& file) {
  return std::string_view(kept_paths).substr(file.path_at, file.path_size);
}

// The texts of the handle's title set, made when first asked for.
const Texts* Described(IfoHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return nullptr;
  if (file->texts != 0) return &texts[file->texts - 1];
  const ifo::VtsiMat& mat = file->title_set.vtsi_mat;
  Texts& made = texts.emplace_back();
  made.video = ifo::VideoDescription(mat.video);
  for (const auto& audio : mat.AudioStreams()) made.audio.push_back(ifo::AudioDescription(audio));
  for (const auto& subpicture : mat.SubpictureStreams()) {
    made.subpictures.push_back(ifo::SubpictureDescription(subpicture));
  }
  file->texts = texts.size();
  return &made;
}

// The .BUP of the same name, in the letter case of the .IFO's extension
// (the file access finds it in any case); nothing when the name does not
// end in .IFO.
std::optional<std::string> BackupPath(std::string_view path) {
  const std::size_t name_size = path.size() - platform::LastNameAt(path);
  const std::string extension = ".IFO";
  if (name_size <= extension.size()) return std::nullopt;
  const std::size_t stem_end = path.size() - extension.size();
  if (!platform::NamesEqualIgnoreCase(std::string(path.substr(stem_end)), extension)) return std::nullopt;
  return std::string(path.substr(0, stem_end)) + ".BUP";
}

// Reads the file at `path` through `access` into `title_set`, which holds a
// default TitleSet; false when the file does not open or holds no title-set
// header.
bool ReadFile(const ifo::FileAccess& access, std::string_view path, ifo::TitleSet& title_set) {
  const auto file = access.open(access.context, path);
  if (!file) return false;
  const bool read = ifo::ReadTitleSetInto(*file, title_set);
  access.close(access.context, *file);
  return read;
}

// The entry's reading came from the file at `path`.
void KeepPath(std::string_view path, OpenFile& file) {
  file.path_at = kept_paths.size();
  file.path_size = path.size();
  kept_paths += path;
}

// Into `file`, the reading to keep: the .IFO when it shows no damage, else a
// .BUP without damage (when asked for); a damaged file only without
// IFO_STRICT, the .IFO before the .BUP. The .IFO is read into the entry
// itself, so the usual title set is never copied; the .BUP is looked for only
// when the .IFO does not serve. False when none is kept.
bool ChooseReading(std::string_view path, bool strict, bool use_backup, OpenFile& file) {
  const bool main = ReadFile(file.access, path, file.title_set);
  if (main && file.title_set.faults == ifo::kFaultNone) {
    KeepPath(path, file);
    return true;
  }
  std::optional<std::string> backup_path;
  std::optional<ifo::TitleSet> backup;
  if (use_backup) {
    backup_path = BackupPath(path);
    if (backup_path) {
      backup.emplace();
      if (!ReadFile(file.access, *backup_path, *backup)) backup.reset();
    }
  }
  if (backup && backup->faults == ifo::kFaultNone) {
    KeepPath(*backup_path, file);
    file.title_set = *backup;
    return true;
  }
  if (strict) return false;
  if (main) {
    KeepPath(path, file);
    return true;
  }
  if (backup) {
    KeepPath(*backup_path, file);
    file.title_set = *backup;
    return true;
  }
  return false;
}

}  // namespace

bool aspi_Init(void) { return true; }

void aspi_Done(void) {
  open_files = {};
  kept_paths = {};
  texts = {};
  ifo::ResetFileAccess();
}

IfoHandle ifoOpen(const char* path, std::int32_t flags) {
  if (path == nullptr || open_files.size() >= 0xFFFFFFFFu) return 0;
  const std::string_view asked(path);
  if (open_files.empty()) {
    // A disc holds at most 99 title sets: room for them all at the first open.
    open_files.reserve(kTitleSetsOnADisc);
    kept_paths.reserve(kTitleSetsOnADisc * (asked.size() + 8));
  }
  // The entry is filled where it lies; one that is not kept goes again.
  OpenFile& file = open_files.emplace_back();
  file.strict = (flags & IFO_STRICT) != 0;
  file.access = ifo::CurrentFileAccess();
  if (!ChooseReading(asked, file.strict, (flags & IFO_USE_BACKUP) != 0, file)) {
    open_files.pop_back();
    return 0;
  }
  return static_cast<IfoHandle>(open_files.size());
}

int ifoGetNumPGCI(IfoHandle handle) {
  const OpenFile* file = Find(handle);
  return file ? file->title_set.ChainCount() : 0;
}

int ifoGetPGCIInfo(IfoHandle handle, int chain, PgcTime* time) {
  if (time == nullptr) return 0;
  *time = PgcTime{};
  const OpenFile* file = Find(handle);
  if (file == nullptr || chain < 0 || chain >= file->title_set.ChainCount()) return 0;
  ifo::PlaybackTime playback = file->title_set.first_chain.playback_time;
  if (chain > 0) {
    // Only the first chain is read at open; later ones are read when asked
    // for, through the access the handle was opened with.
    const ifo::FileAccess& access = file->access;
    const auto opened = access.open(access.context, PathOf(*file));
    if (!opened) return 0;
    const auto later = ifo::ReadChain(*opened, file->title_set, chain);
    access.close(access.context, *opened);
    if (!later || (file->strict && !ifo::IsBcdTime(later->playback_time))) return 0;
    playback = later->playback_time;
  }
  time->hours = ifo::BcdValue(playback.hours);
  time->minutes = ifo::BcdValue(playback.minutes);
  return 1;
}

const char* ifoGetVideoDesc(IfoHandle handle) {
  const Texts* file = Described(handle);
  return file ? file->video.c_str() : "";
}

int ifoGetNumAudio(IfoHandle handle) {
  const OpenFile* file = Find(handle);
  return file ? static_cast<int>(file->title_set.vtsi_mat.AudioStreams().size()) : 0;
}

const char* ifoGetAudioDesc(IfoHandle handle, int stream) {
  const Texts* file = Described(handle);
  if (file == nullptr || stream < 0 || static_cast<std::size_t>(stream) >= file->audio.size()) return "";
  return file->audio[static_cast<std::size_t>(stream)].c_str();
}

int ifoGetNumSubPic(IfoHandle handle) {
  const OpenFile* file = Find(handle);
  return file ? static_cast<int>(file->title_set.vtsi_mat.SubpictureStreams().size()) : 0;
}

const char* ifoGetSubPicDesc(IfoHandle handle, int stream) {
  const Texts* file = Described(handle);
  if (file == nullptr || stream < 0 || static_cast<std::size_t>(stream) >= file->subpictures.size()) return "";
  return file->subpictures[static_cast<std::size_t>(stream)].c_str();
}
