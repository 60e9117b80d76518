// The reader's ten calls: ifoOpen reads a title-set file (or its .BUP copy)
// through the session's file access (ifo/files.h), one open and at most three
// reads a file, and keeps what it found, and the access it read through, in
// the handle table; the other calls hand it out.
#include "ifo/ifo.h"

#include <cstdint>
#include <deque>
#include <optional>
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
  std::string path;  // the file the values came from: the .IFO or its .BUP
  bool strict = false;
  // The access the file was opened with: a later chain is read through it
  // again, whatever access is current by then.
  ifo::FileAccess access;
  ifo::TitleSet title_set;
  const Texts* texts = nullptr;  // made when first asked for
};

// The reader's session, from aspi_Init to aspi_Done. The handle table:
// handle h names entry h - 1. The texts lie in a deque, which never moves
// them as it grows.
std::vector<OpenFile> open_files;
std::deque<Texts> texts;
// The access the next ifoOpen goes through, when SetFileAccess set one; else
// the default, plain files.
std::optional<ifo::FileAccess> session_access;

OpenFile* Find(IfoHandle handle) {
  if (handle == 0 || handle > open_files.size()) return nullptr;
  return &open_files[handle - 1];
}

// The texts of the handle's title set, made when first asked for.
const Texts* Described(IfoHandle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return nullptr;
  if (file->texts == nullptr) {
    const ifo::VtsiMat& mat = file->title_set.vtsi_mat;
    Texts& made = texts.emplace_back();
    made.video = ifo::VideoDescription(mat.video);
    for (const auto& audio : mat.AudioStreams()) made.audio.push_back(ifo::AudioDescription(audio));
    for (const auto& subpicture : mat.SubpictureStreams()) {
      made.subpictures.push_back(ifo::SubpictureDescription(subpicture));
    }
    file->texts = &made;
  }
  return file->texts;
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

// The file at `path` read through `access`, as the handle table keeps it;
// nothing when it does not open or holds no title-set header.
std::optional<OpenFile> ReadFile(const ifo::FileAccess& access, std::string path, bool strict) {
  const auto file = access.open(path);
  if (!file) return std::nullopt;
  const std::optional<ifo::TitleSet> title_set = ifo::ReadTitleSet(*file);
  access.close(*file);
  if (!title_set) return std::nullopt;
  return OpenFile{std::move(path), strict, access, *title_set, nullptr};
}

// The reading to keep: the .IFO's when it shows no damage, else a .BUP's
// without damage (when asked for); a damaged one only without IFO_STRICT,
// the .IFO's before the .BUP's. The .BUP is read only when the .IFO does not
// serve. Nothing when none is kept.
std::optional<OpenFile> ChooseReading(const ifo::FileAccess& access, std::string_view path, bool strict,
                                      bool use_backup) {
  std::optional<OpenFile> main = ReadFile(access, std::string(path), strict);
  if (main && main->title_set.faults == ifo::kFaultNone) return main;
  std::optional<std::string> backup_path = use_backup ? BackupPath(path) : std::nullopt;
  std::optional<OpenFile> backup = backup_path ? ReadFile(access, std::move(*backup_path), strict) : std::nullopt;
  if (backup && backup->title_set.faults == ifo::kFaultNone) return backup;
  if (strict) return std::nullopt;
  if (main) return main;
  return backup;
}

}  // namespace

void ifo::SetFileAccess(const FileAccess& access) { session_access = access; }

bool aspi_Init(void) { return true; }

void aspi_Done(void) {
  open_files = {};
  texts = {};
  session_access.reset();
}

IfoHandle ifoOpen(const char* path, std::int32_t flags) {
  if (path == nullptr || open_files.size() >= 0xFFFFFFFFu) return 0;
  const ifo::FileAccess access = session_access ? *session_access : ifo::PlainFiles();
  std::optional<OpenFile> file = ChooseReading(access, path, (flags & IFO_STRICT) != 0, (flags & IFO_USE_BACKUP) != 0);
  if (!file) return 0;
  open_files.push_back(std::move(*file));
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
    const auto opened = access.open(file->path);
    if (!opened) return 0;
    const auto later = ifo::ReadChain(*opened, file->title_set, chain);
    access.close(*opened);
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
