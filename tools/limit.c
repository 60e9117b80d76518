/* The least a run on a DVD-Video folder can cost: the same Lemezolv.out and
 * the same standard output as the tool with no settings file, in the C
 * locale, with only the system calls the job needs. tools/benchmark.sh
 * builds it (gcc -static -O2) and measures the tool against it.
 *   limit FOLDER   (the disc folder or its VIDEO_TS folder)
 * Console lines end in LF, the result file's lines in CR LF.
 * Deliberately small: no settings file, no images, no .BUP fallback, no
 * repair of damaged files; a title-set file that does not read as one is
 * passed over. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define SECTOR 2048
#define MAT_USED 0x316      /* VTSI_MAT up to the end of the subpicture records */
#define PGCIT_AT 0xCC       /* sector of VTS_PGCIT */
#define VIDEO_AT 0x200      /* VTS_V_ATR, 2 bytes */
#define AUDIO_COUNT_AT 0x202
#define AUDIO_AT 0x204      /* 8 records of 8 bytes */
#define SUBPIC_COUNT_AT 0x254
#define SUBPIC_AT 0x256     /* 32 records of 6 bytes */
#define PGCIT_READ 256      /* header, first search pointers, usually the first chain */
#define MAX_NAMES 1024

static const char banner[] =
    "-------------------------------------------------------------------------------\n"
    " Lemezadat   ---- Kiegeszites az Mozitar programhoz ----\n"
    " Lemezolv 1.0.1 - a DVD-Video lemez fofilmjenek adatai\n"
    " A VTS_xx_0.IFO allomanyokbol a Lemezolv.out allomanyba irja\n"
    "-------------------------------------------------------------------------------\n";
static const char usage[] =
    " Hasznalat : Lemezolv PAR\n"
    "   PAR: A \"VTS_01_0.IFO\"-t tartalmazo lemezegyseg\n"
    "   ( automatikusan keresi a \"VIDEO_TS\" konyvtarban is\n";
static const char not_found[] = " Nem talalom a \"VTS_01_0.IFO\" allomanyt a megadott utvonalon\n";

static unsigned be16(const unsigned char *p) { return (unsigned)p[0] << 8 | p[1]; }
static unsigned long be32(const unsigned char *p) {
  return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}

static char *put(char *out, const char *text, size_t length) { return (char *)memcpy(out, text, length) + length; }
#define PUT(out, literal) put(out, literal, sizeof(literal) - 1)

static char *put_number(char *out, unsigned value) {
  char digits[10];
  int n = 0;
  do digits[n++] = (char)('0' + value % 10); while ((value /= 10) != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

static char *put_two(char *out, int value) {
  *out++ = (char)('0' + value / 10 % 10);
  *out++ = (char)('0' + value % 10);
  return out;
}

static int is_letter(unsigned char c) { return (unsigned char)((c | 0x20) - 'a') < 26; }

/* The two stored bytes when the record says a code is there, "xx" otherwise. */
static char *put_language(char *out, int present, const unsigned char *code) {
  if (present && is_letter(code[0]) && is_letter(code[1])) return put(out, (const char *)code, 2);
  return PUT(out, "xx");
}

/* VTS_*.IFO in either case, as the Windows search pattern matches it. */
static int is_title_set_name(const char *name, size_t length) {
  if (length < 8) return 0;
  const char *end = name + length - 4;
  return (name[0] | 0x20) == 'v' && (name[1] | 0x20) == 't' && (name[2] | 0x20) == 's' && name[3] == '_' &&
         end[0] == '.' && (end[1] | 0x20) == 'i' && (end[2] | 0x20) == 'f' && (end[3] | 0x20) == 'o';
}

/* "VTS_nn_0.IFO" as DVD authoring writes it: its number orders it. */
static int plain_number(const char *name, size_t length) {
  if (length != 12 || memcmp(name, "VTS_", 4) != 0 || memcmp(name + 6, "_0.IFO", 6) != 0) return -1;
  unsigned tens = (unsigned char)name[4] - '0', units = (unsigned char)name[5] - '0';
  return tens <= 9 && units <= 9 ? (int)(tens * 10 + units) : -1;
}

/* Minutes of the first program chain, or -1 when the file is no title set.
 * mat receives the VTSI_MAT. */
static int title_minutes(int fd, unsigned char *mat) {
  if (pread(fd, mat, MAT_USED, 0) != MAT_USED || memcmp(mat, "DVDVIDEO-VTS", 12) != 0) return -1;
  unsigned long table = be32(mat + PGCIT_AT);
  if (table == 0) return 0;
  unsigned char pgcit[PGCIT_READ];
  ssize_t got = pread(fd, pgcit, sizeof pgcit, (off_t)table * SECTOR);
  if (got < 16 || be16(pgcit) == 0) return 0;
  unsigned long chain = be32(pgcit + 12); /* first VTS_PGCI_SRP: offset of its PGC_GI */
  const unsigned char *time = pgcit + chain + 4;
  unsigned char far[4];
  if (chain > (unsigned long)got - 8) {
    if (pread(fd, far, 4, (off_t)(table * SECTOR + chain + 4)) != 4) return 0;
    time = far;
  }
  /* BCD hours and minutes, each read as high nibble * 10 + low nibble. */
  return ((time[0] >> 4) * 10 + (time[0] & 15)) * 60 + (time[1] >> 4) * 10 + (time[1] & 15);
}

/* The report lines of the title set whose VTSI_MAT is mat. */
static char *put_report(char *out, int minutes, const unsigned char *mat) {
  static const char *const standards[4] = {"NTSC", "PAL", "?", "?"};
  static const char *const aspects[4] = {"4:3", "?", "?", "16:9"};
  static const char *const codings[4] = {"MPEG-1", "MPEG-2", "?", "?"};
  static const char *const sizes[2][4] = {{"720x480", "704x480", "352x480", "352x240"},
                                          {"720x576", "704x576", "352x576", "352x288"}};
  static const char *const formats[8] = {"AC3", "?", "MPEG1", "MPEG2", "LPCM", "?", "DTS", "SDDS"};

  out = PUT(out, "Length=");
  out = put_number(out, (unsigned)minutes);
  unsigned video = be16(mat + VIDEO_AT), standard = video >> 12 & 3;
  const char *text = standards[standard];
  out = PUT(out, "\r\nVideoFormat=");
  out = put(out, text, strlen(text));
  *out++ = ' ';
  text = aspects[video >> 10 & 3];
  out = put(out, text, strlen(text));
  *out++ = ' ';
  text = codings[video >> 14 & 3];
  out = put(out, text, strlen(text));
  out = PUT(out, "\r\nResolution=");
  text = standard < 2 ? sizes[standard][video >> 3 & 3] : "?";
  out = put(out, text, strlen(text));

  /* Each new entry goes in front of the list (no code is translated), so
   * the list is built backwards from the end of a buffer. */
  char list[8 * 14 + 32 * 3], *end = list + sizeof list, *front = end;
  unsigned count = be16(mat + AUDIO_COUNT_AT);
  if (count > 8) count = 8;
  for (unsigned i = 0; i < count; i++) {
    const unsigned char *record = mat + AUDIO_AT + 8 * i;
    char entry[16], *e = put_language(entry, (record[0] >> 2 & 3) == 1, record + 2);
    text = formats[record[0] >> 5];
    e = put(e, text, strlen(text));
    *e++ = (char)('1' + (record[1] & 7));
    e = PUT(e, "ch");
    size_t length = (size_t)(e - entry);
    if (memmem(front, (size_t)(end - front), entry, length) != NULL) continue;
    front -= length + 1;
    memcpy(front, entry, length);
    front[length] = ' ';
  }
  out = PUT(out, "\r\nLanguages=");
  out = put(out, front, (size_t)(end - front));

  front = end;
  count = be16(mat + SUBPIC_COUNT_AT);
  if (count > 32) count = 32;
  for (unsigned i = 0; i < count; i++) {
    const unsigned char *record = mat + SUBPIC_AT + 6 * i;
    char entry[3];
    put_language(entry, (record[0] & 3) == 1, record + 2);
    entry[2] = ' ';
    if (memmem(front, (size_t)(end - front), entry, 3) != NULL) continue;
    front -= 3;
    memcpy(front, entry, 3);
  }
  out = PUT(out, "\r\nSubtitles=");
  out = put(out, front, (size_t)(end - front));

  time_t now = time(NULL);
  struct tm local;
  localtime_r(&now, &local);
  out = PUT(out, "\r\nComments=\r\nDATE=");
  out = put_two(out, local.tm_mon + 1);
  *out++ = '/';
  out = put_two(out, local.tm_mday);
  *out++ = '/';
  out = put_two(out, local.tm_year);
  out = PUT(out, "\r\nTIME=");
  out = put_two(out, local.tm_hour);
  *out++ = ':';
  out = put_two(out, local.tm_min);
  *out++ = ':';
  out = put_two(out, local.tm_sec);
  return PUT(out, "\r\nVER=1.0.1\r\n");
}

/* Opens the folder and, in it, VTS_01_0.IFO; 0 when both open. */
static int open_folder(const char *folder, int *dir, int *first) {
  *dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (*dir < 0) return -1;
  *first = openat(*dir, "VTS_01_0.IFO", O_RDONLY | O_CLOEXEC);
  if (*first >= 0) return 0;
  close(*dir);
  return -1;
}

int main(int argc, char **argv) {
  static char out[sizeof banner + 4096];
  char *o = PUT(out, banner);
  if (argc < 2 || argv[1][0] == '\0') {
    o = PUT(o, usage);
    return write(1, out, (size_t)(o - out)) == o - out ? 0 : 1;
  }

  size_t length = strlen(argv[1]);
  if (length > 4000) return 1;
  char path[4096];
  memcpy(path, argv[1], length);
  if (path[length - 1] != '/') path[length++] = '/';
  memcpy(path + length, "VIDEO_TS", 9);
  int dir, first;
  if (open_folder(path, &dir, &first) != 0) {
    path[length] = '\0';
    if (open_folder(path, &dir, &first) != 0) {
      o = PUT(o, not_found);
      int fd = open("Lemezolv.out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || close(fd) != 0) return 1;
      return write(1, out, (size_t)(o - out)) == o - out ? 0 : 1;
    }
  }

  /* The title-set files in byte order of their names: plain VTS_nn_0.IFO
   * names by their number, any other name sorted in among them. */
  static char entries[65536];
  static const char *plain[100];
  static const char *names[MAX_NAMES];
  size_t others = 0, used = 0;
  ssize_t got;
  while ((got = getdents64(dir, entries + used, sizeof entries - used)) > 0) {
    for (ssize_t at = 0; at < got;) {
      struct dirent64 *entry = (struct dirent64 *)(entries + used + at);
      at += entry->d_reclen;
      if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
      size_t name_length = strlen(entry->d_name);
      if (!is_title_set_name(entry->d_name, name_length)) continue;
      int number = plain_number(entry->d_name, name_length);
      if (number >= 0)
        plain[number] = entry->d_name;
      else if (others < MAX_NAMES - 100)
        names[others++] = entry->d_name;
    }
    used += (size_t)got;
    if (sizeof entries - used < 1024) break; /* more title-set files than any disc holds */
  }
  size_t count = others;
  for (int number = 0; number < 100; number++)
    if (plain[number] != NULL) names[count++] = plain[number];
  if (others != 0) { /* insertion sort: only odd names get here */
    for (size_t i = 1; i < count; i++) {
      const char *name = names[i];
      size_t j = i;
      for (; j > 0 && strcmp(names[j - 1], name) > 0; j--) names[j] = names[j - 1];
      names[j] = name;
    }
  }

  /* The longest first chain wins; of equals, the first in name order. The
   * VTSI_MAT of the leader stays in one buffer, the next file goes into the
   * other. */
  static unsigned char mats[2][MAT_USED];
  int longest = -1, leader = 0, next = 0;
  for (size_t i = 0; i < count; i++) {
    int fd = names[i] == plain[1] ? first : openat(dir, names[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    int minutes = title_minutes(fd, mats[next]);
    if (fd != first) close(fd);
    if (minutes > longest) {
      longest = minutes;
      leader = next;
      next ^= 1;
    }
  }
  close(first);
  close(dir);

  char *report = o;
  if (longest >= 0) o = put_report(o, longest, mats[leader]);
  int fd = open("Lemezolv.out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  ssize_t length_out = o - report;
  if (write(fd, report, (size_t)length_out) != length_out || close(fd) != 0) return 1;
  /* The echo: the result's lines as console lines, which end in LF here. */
  char *kept = report;
  for (const char *c = report; c < o; c++)
    if (*c != '\r') *kept++ = *c;
  o = PUT(kept, "\n");
  return write(1, out, (size_t)(o - out)) == o - out ? 0 : 1;
}
