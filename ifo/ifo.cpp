// The reader's ten calls: ifoOpen reads a title-set file (or its .BUP copy),
// in a folder or inside a disc image, through the platform layer, one open
// and at most three reads a file, and keeps what it found in the handle
// table; the other calls hand it out.
#include "ifo/ifo.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ifo/describe.h"
#include "ifo/vtsi.h"
#include "image/paths.h"
#include "platform/platform.h"

namespace {

// What ifoOpen found in one file. The texts are made when first asked for
// (the tool asks only for those of the longest title set) and then kept, so
// the pointers handed out stay valid until aspi_Done.
struct OpenFile {
  std::string path;  // the file the values came from: the .IFO or its .BUP
  bool strict = false;
  ifo::TitleSet title_set;
  bool described = false;  // whether the texts below are made
  std::string video;
  std::vector<std::string> audio;
  std::vector<std::string> subpictures;
};

// The handle table: handle h names entry h - 1. A deque, because growing it
// must not move the entries whose texts callers still hold.
std::deque<OpenFile> open_files;

OpenFile* Find(IfoHandle handle) {
  if (handle == 0 || handle > open_files.size()) return nullptr;
  return &open_files[handle - 1];
}

// The entry with its texts made.
const OpenFile* Described(IfoHandle handle) {
  OpenFile* found = Find(handle);
  if (found == nullptr || found->described) return found;
  OpenFile& file = *found;
  const ifo::VtsiMat& mat = file.title_set.vtsi_mat;
  file.video = ifo::VideoDescription(mat.video);
  for (const auto& audio : mat.AudioStreams()) file.audio.push_back(ifo::AudioDescription(audio));
  for (const auto& subpicture : mat.SubpictureStreams()) {
    file.subpictures.push_back(ifo::SubpictureDescription(subpicture));
  }
  file.described = true;
  return &file;
}

// A title-set file opened by its path, in a folder or inside a disc image
// (image/paths.h), closed when it goes.
class FileSource final : public ifo::ByteSource {
 public:
  explicit FileSource(const std::string& path) {
    const auto file = image::OpenPathFile(path);
    if (file) file_ = *file;
  }
  ~FileSource() {
    if (file_) image::ClosePathFile(*file_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool IsOpen() const { return file_.has_value(); }
  std::uint64_t Size() const override { return file_ ? file_->size : 0; }
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (!file_) return std::nullopt;
    const auto got = image::ReadPathFile(*file_, offset, buffer.data(), buffer.size());
    if (!got) return std::nullopt;
    return *got;
  }

 private:
  std::optional<image::PathFile> file_;
};

// The .BUP of the same name, spelled as it is on disk (VTS_01_0.IFO ->
// VTS_01_0.BUP or vts_01_0.bup); nothing when the name does not end in .IFO.
std::optional<std::string> BackupPath(const std::string& path) {
  const std::string separators = std::string("/") + platform::kPathSeparator;
  const std::size_t cut = path.find_last_of(separators);
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string name = path.substr(folder.size());
  const std::string extension = ".IFO";
  if (name.size() <= extension.size()) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - extension.size());
  if (!platform::NamesEqualIgnoreCase(name.substr(stem.size()), extension)) return std::nullopt;
  return folder + platform::ResolveName(folder, stem + ".BUP");
}

struct Reading {
  std::string path;
  ifo::TitleSet title_set;
};

// Nothing when the file does not open or holds no title-set header.
std::optional<Reading> ReadFile(const std::string& path) {
  FileSource source(path);
  if (!source.IsOpen()) return std::nullopt;
  auto title_set = ifo::ReadTitleSet(source);
  if (!title_set) return std::nullopt;
  return Reading{path, *title_set};
}

// The reading to keep: the .IFO when it shows no damage, else a .BUP without
// damage (when asked for); a damaged file only without IFO_STRICT, the .IFO
// before the .BUP.
std::optional<Reading> ChooseReading(const std::string& path, bool strict, bool use_backup) {
  auto main = ReadFile(path);
  if (main && main->title_set.faults == ifo::kFaultNone) return main;
  std::optional<Reading> backup;
  if (use_backup) {
    if (const auto backup_path = BackupPath(path)) backup = ReadFile(*backup_path);
  }
  if (backup && backup->title_set.faults == ifo::kFaultNone) return backup;
  if (strict) return std::nullopt;
  return main ? main : backup;
}

}  // namespace

bool aspi_Init(void) {
  image::ForgetImage();
  return true;
}

void aspi_Done(void) {
  image::ForgetImage();
  open_files.clear();
  open_files.shrink_to_fit();
}

IfoHandle ifoOpen(const char* path, std::int32_t flags) {
  if (path == nullptr) return 0;
  const bool strict = (flags & IFO_STRICT) != 0;
  auto reading = ChooseReading(path, strict, (flags & IFO_USE_BACKUP) != 0);
  if (!reading || open_files.size() >= 0xFFFFFFFFu) return 0;

  OpenFile file;
  file.path = std::move(reading->path);
  file.strict = strict;
  file.title_set = reading->title_set;
  open_files.push_back(std::move(file));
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
    // Only the first chain is read at open; later ones are read when asked for.
    FileSource source(file->path);
    const auto later = ifo::ReadChain(source, file->title_set, chain);
    if (!later || (file->strict && !ifo::IsBcdTime(later->playback_time))) return 0;
    playback = later->playback_time;
  }
  time->hours = ifo::BcdValue(playback.hours);
  time->minutes = ifo::BcdValue(playback.minutes);
  return 1;
}

const char* ifoGetVideoDesc(IfoHandle handle) {
  const OpenFile* file = Described(handle);
  return file ? file->video.c_str() : "";
}

int ifoGetNumAudio(IfoHandle handle) {
  const OpenFile* file = Find(handle);
  return file ? static_cast<int>(file->title_set.vtsi_mat.AudioStreams().size()) : 0;
}

const char* ifoGetAudioDesc(IfoHandle handle, int stream) {
  const OpenFile* file = Described(handle);
  if (file == nullptr || stream < 0 || static_cast<std::size_t>(stream) >= file->audio.size()) return "";
  return file->audio[static_cast<std::size_t>(stream)].c_str();
}

int ifoGetNumSubPic(IfoHandle handle) {
  const OpenFile* file = Find(handle);
  return file ? static_cast<int>(file->title_set.vtsi_mat.SubpictureStreams().size()) : 0;
}

const char* ifoGetSubPicDesc(IfoHandle handle, int stream) {
  const OpenFile* file = Described(handle);
  if (file == nullptr || stream < 0 || static_cast<std::size_t>(stream) >= file->subpictures.size()) return "";
  return file->subpictures[static_cast<std::size_t>(stream)].c_str();
}
