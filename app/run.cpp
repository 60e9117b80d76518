// The order of the whole run, and the fixed console texts.
#include "app/run.h"

#include "app/cmdline.h"
#include "app/console.h"
#include "app/result.h"
#include "disc/mounted_disc.h"
#include "disc/scan.h"
#include "platform/platform.h"
#include "report/datetime.h"
#include "report/report.h"
#include "settings/settings.h"
#include "version.h"

namespace app {

namespace {

void PrintBanner() {
  const std::string rule = RepeatText("-", 79);
  ConsoleLine(rule);
  ConsoleLine(" Lemezadat   ---- Kiegeszites az Mozitar programhoz ----");
  ConsoleLine(std::string(" Lemezolv ") + kVersionText + " - a DVD-Video lemez fofilmjenek adatai");
  ConsoleLine(" A VTS_xx_0.IFO allomanyokbol a Lemezolv.out allomanyba irja");
  ConsoleLine(rule);
}

void PrintUsage() {
  ConsoleLine(" Hasznalat : Lemezolv PAR");
  ConsoleLine("   PAR: A \"VTS_01_0.IFO\"-t tartalmazo lemezegyseg");
  ConsoleLine("   ( automatikusan keresi a \"VIDEO_TS\" konyvtarban is");
}

// The short date and long time formats of the user's locale, read once a run.
report::DateTimeFormats LocaleDateTimeFormats() {
  report::DateTimeFormats formats = report::BuildDateTimeFormats(platform::ReadLocaleValues());
  formats.texts.is_lead_byte = platform::IsLeadByte;
  return formats;
}

// Paths are UTF-8 on Windows and bytes on POSIX: a separator byte is always
// a separator, never the second byte of a character.
bool EndsInSeparator(const std::string& text) { return !text.empty() && text.back() == platform::kPathSeparator; }

}  // namespace

disc::OpenedView FindDiscView(const std::string& argument) {
  // A file holds no folder: an image is the only disc it can be, and the
  // folder paths below it need not be tried one by one.
  const platform::Result<platform::EntryKind> kind = platform::KindOfEntry(argument);
  if (kind && *kind == platform::EntryKind::File) return disc::OpenImageView(argument);
  // The root or the VIDEO_TS of a mounted disc (Linux) is read through the
  // disc's device, as /dev/sr0 is, before anything on the disc is looked up:
  // a lookup sends the drive to the disc's file entries and back, two seeks
  // of some 100 ms. Where the device cannot be read, the folder is, and it
  // takes the disc's label: the mount table is read once, for the argument,
  // as on Windows the drive letter is the argument's.
  disc::MountedDisc mounted;
  if (kind && *kind == platform::EntryKind::Folder) {
    mounted = disc::FindMountedDisc(argument);
    if (auto device = disc::OpenMountedDiscDevice(mounted)) return device;
  }
  std::string base = argument;
  if (!EndsInSeparator(base)) base += platform::kPathSeparator;
  const std::string sub_folder = base + platform::ResolveName(base, "VIDEO_TS") + platform::kPathSeparator;
  if (auto opened = disc::OpenFolderView(sub_folder, mounted.device); opened || opened.refusal) return opened;
  if (auto opened = disc::OpenFolderView(base, mounted.device); opened || opened.refusal) return opened;
  // A disc image (or an unmounted disc) read without mounting it.
  return disc::OpenImageView(argument);
}

int RunSequence(int argc, const char* const* argv) {
  PrintBanner();
  const std::optional<std::string> argument = ArgumentOne(platform::WideCommandLine(), argc, argv);
  // A switch is never taken for a folder, even where one has its name; like
  // the usage, the version (the banner's) leaves Lemezolv.out alone.
  const Switch asked = argument ? SwitchOf(*argument) : Switch::Usage;
  if (asked == Switch::Usage) {
    PrintUsage();
    return 0;
  }
  if (asked == Switch::Version) return 0;
  const disc::OpenedView view = FindDiscView(*argument);
  if (!view) {
    // An empty result, as for a disc on which no title set opens: the
    // catalogue must not take the result of an earlier disc for this one.
    if (view.refusal) {
      WriteResultFile({});
      platform::Raise(view.refusal->kind, view.refusal->message);
    }
    ConsoleLine(" Nem talalom a \"VTS_01_0.IFO\" allomanyt a megadott utvonalon");
    WriteResultFile({});
    return 0;
  }
  // What the run fixes once: the settings, the locale's date and time
  // formats, and the one clock reading that every time in the report names.
  report::RunValues run;
  settings::LoadSettings(run.settings);
  run.formats = LocaleDateTimeFormats();
  run.now = platform::LocalNow();
  const report::ReportLines report_lines = disc::ScanTitleSets(*view, run);
  WriteResultFile(report_lines);
  EchoReport(report_lines);
  return 0;
}

}  // namespace app
