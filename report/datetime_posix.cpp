// The C library's LC_TIME texts (strftime pictures, AM/PM strings, names)
// turned into the locale values that Windows would give for the same locale.
#include "report/datetime_posix.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/ascii.h"

namespace report {

using platform::IsAsciiLetter;
using platform::LocaleValues;
using platform::PosixLocaleTexts;

namespace {

// One piece of a strftime picture after expansion: a field or literal text.
enum class PieceKind { Literal, DateField, HourField, MinuteField, SecondField, Designator };

struct Piece {
  PieceKind kind = PieceKind::Literal;
  std::string token;          // picture token for a field; the bytes for literal text
  bool twelve_hour = false;   // hour fields only
  bool leading_zero = false;  // hour fields only
};

// A GNU flag between "%" and the conversion.
bool IsFlag(char c) { return c == '-' || c == '_' || c == '0' || c == '^' || c == '#'; }

void AddLiteral(std::vector<Piece>& pieces, char c) {
  if (pieces.empty() || pieces.back().kind != PieceKind::Literal) pieces.push_back({});
  pieces.back().token += c;
}

void AddField(std::vector<Piece>& pieces, PieceKind kind, const std::string& token) {
  Piece piece;
  piece.kind = kind;
  piece.token = token;
  pieces.push_back(piece);
}

void AddHour(std::vector<Piece>& pieces, bool twelve_hour, bool leading_zero) {
  Piece piece;
  piece.kind = PieceKind::HourField;
  piece.token = leading_zero ? "hh" : "h";
  piece.twelve_hour = twelve_hour;
  piece.leading_zero = leading_zero;
  pieces.push_back(piece);
}

// Bytes of pictures one expansion reads at most, at all depths together: a
// real locale's pictures, %x and %r within them, come to 55 bytes or fewer
// (dz_BT's time picture is the longest), and a picture that names itself
// many times would otherwise grow to millions of pieces.
constexpr std::size_t kExpansionBudget = 128;

// Expands `picture` into pieces. %D, %F, %T, %R, %r, %x and %X expand to
// their pictures; the depth limit stops a locale whose %r names itself, the
// budget (bytes still to read) one that names itself again and again.
void Expand(const std::string& picture, const PosixLocaleTexts& texts, int depth, std::size_t& budget,
            std::vector<Piece>& pieces) {
  if (depth > 3) return;
  std::size_t pos = 0;
  while (pos < picture.size() && budget > 0) {
    --budget;
    const char c = picture[pos++];
    if (c != '%') {
      AddLiteral(pieces, c);
      continue;
    }
    // GNU flags and width ("%-d", "%_H", "%02d"), then the E and O modifiers.
    bool unpadded = false;
    while (pos < picture.size() && IsFlag(picture[pos])) {
      unpadded = unpadded || picture[pos] == '-' || picture[pos] == '_';
      ++pos;
    }
    while (pos < picture.size() && picture[pos] >= '0' && picture[pos] <= '9') ++pos;
    if (pos < picture.size() && (picture[pos] == 'E' || picture[pos] == 'O')) ++pos;
    if (pos >= picture.size()) break;
    const char conversion = picture[pos++];
    switch (conversion) {
      case 'd': AddField(pieces, PieceKind::DateField, unpadded ? "d" : "dd"); break;
      case 'e': AddField(pieces, PieceKind::DateField, "d"); break;
      case 'm': AddField(pieces, PieceKind::DateField, unpadded ? "m" : "mm"); break;
      case 'y': AddField(pieces, PieceKind::DateField, "yy"); break;
      case 'Y': AddField(pieces, PieceKind::DateField, "yyyy"); break;
      case 'b':
      case 'h': AddField(pieces, PieceKind::DateField, "mmm"); break;
      case 'B': AddField(pieces, PieceKind::DateField, "mmmm"); break;
      case 'a': AddField(pieces, PieceKind::DateField, "ddd"); break;
      case 'A': AddField(pieces, PieceKind::DateField, "dddd"); break;
      case 'H': AddHour(pieces, false, !unpadded); break;
      case 'k': AddHour(pieces, false, false); break;
      case 'I': AddHour(pieces, true, !unpadded); break;
      case 'l': AddHour(pieces, true, false); break;
      // "n" is the minute token wherever it stands; "mm" would be the month
      // unless an hour came before it.
      case 'M': AddField(pieces, PieceKind::MinuteField, "nn"); break;
      case 'S': AddField(pieces, PieceKind::SecondField, "ss"); break;
      case 'p':
      case 'P': AddField(pieces, PieceKind::Designator, "AMPM"); break;
      case 'D': Expand("%m/%d/%y", texts, depth + 1, budget, pieces); break;
      case 'F': Expand("%Y-%m-%d", texts, depth + 1, budget, pieces); break;
      case 'T': Expand("%H:%M:%S", texts, depth + 1, budget, pieces); break;
      case 'R': Expand("%H:%M", texts, depth + 1, budget, pieces); break;
      case 'r':
        Expand(texts.t_fmt_ampm.empty() ? "%I:%M:%S %p" : texts.t_fmt_ampm, texts, depth + 1, budget, pieces);
        break;
      case 'x': Expand(texts.d_fmt, texts, depth + 1, budget, pieces); break;
      case 'X': Expand(texts.t_fmt, texts, depth + 1, budget, pieces); break;
      case '%': AddLiteral(pieces, '%'); break;
      case 'n': AddLiteral(pieces, '\n'); break;
      case 't': AddLiteral(pieces, '\t'); break;
      default: break;  // fields the date and time texts do not show (%j, %U, %Z, ...)
    }
  }
}

bool IsFieldOf(const Piece& piece, bool time) {
  if (time) {
    return piece.kind == PieceKind::HourField || piece.kind == PieceKind::MinuteField ||
           piece.kind == PieceKind::SecondField;
  }
  return piece.kind == PieceKind::DateField;
}

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

bool HoldsNonAscii(const std::string& text) {
  for (const char c : text) {
    if (!IsAscii(c)) return true;
  }
  return false;
}

// The first byte of the literal text that stands between two fields of the
// kind; nothing when the fields touch or there is only one. A byte of 0x80 or
// more may be the start of a character of several bytes (the Chinese,
// Japanese and Korean locales put their hour, year ... signs there), which the
// single separator byte of the date and time texts cannot carry: then the
// locale has no separator, as these locales have none on Windows either.
std::optional<std::string> Separator(const std::vector<Piece>& pieces, bool time) {
  bool after_field = false;
  std::string between;
  for (const Piece& piece : pieces) {
    if (IsFieldOf(piece, time)) {
      if (after_field && !between.empty()) {
        if (!IsAscii(between[0])) return std::nullopt;
        return between.substr(0, 1);
      }
      after_field = true;
      between.clear();
    } else if (piece.kind == PieceKind::Literal) {
      between += piece.token;
    }
  }
  return std::nullopt;
}

// Writes literal text into a picture so that it comes out as it stands:
// letters and quote characters go between quotes, "/" and ":" stay bare only
// when the separator they stand for is the same byte. Text with a byte of 0x80
// or more is quoted whole: in a multi-byte character set the bytes after the
// first of a character can be ASCII letters (Big5, GBK), which bare would be
// read as picture tokens, and no character of these sets holds a quote byte.
void AppendLiteral(std::string& picture, const std::string& text, const std::optional<std::string>& date_separator,
                   const std::optional<std::string>& time_separator) {
  const bool quote_all = HoldsNonAscii(text);
  char open_quote = 0;
  for (const char c : text) {
    bool quote = quote_all || IsAsciiLetter(c) || c == '"' || c == '\'';
    if (c == '/' && !quote_all) quote = date_separator.value_or("/") != "/";
    if (c == ':' && !quote_all) quote = time_separator.value_or(":") != ":";
    if (!quote) {
      if (open_quote != 0) picture += open_quote;
      open_quote = 0;
      picture += c;
      continue;
    }
    const char wanted = c == '"' ? '\'' : '"';
    if (open_quote != wanted) {
      if (open_quote != 0) picture += open_quote;
      picture += wanted;
      open_quote = wanted;
    }
    picture += c;
  }
  if (open_quote != 0) picture += open_quote;
}

std::optional<std::string> NonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::vector<std::string> Names(std::vector<std::string>& names, std::size_t count) {
  if (names.size() != count) return {};
  for (const std::string& name : names) {
    if (name.empty()) return {};
  }
  return std::move(names);
}

}  // namespace

LocaleValues LocaleValuesFromPosix(PosixLocaleTexts texts) {
  LocaleValues values;

  std::vector<Piece> date_pieces;
  std::size_t date_budget = kExpansionBudget;
  Expand(texts.d_fmt, texts, 0, date_budget, date_pieces);
  // A locale without its own time picture is read from its 12-hour one.
  std::vector<Piece> time_pieces;
  std::size_t time_budget = kExpansionBudget;
  Expand(texts.t_fmt.empty() ? texts.t_fmt_ampm : texts.t_fmt, texts, 0, time_budget, time_pieces);

  values.date_separator = Separator(date_pieces, false);
  values.time_separator = Separator(time_pieces, true);

  if (!date_pieces.empty()) {
    std::string picture;
    for (const Piece& piece : date_pieces) {
      if (piece.kind == PieceKind::Literal) {
        AppendLiteral(picture, piece.token, values.date_separator, values.time_separator);
      } else {
        picture += piece.token;
      }
    }
    values.short_date = picture;
  }

  // The hour field decides the clock and the zero; a designator before it
  // puts the mark in front.
  bool designator_seen = false;
  for (const Piece& piece : time_pieces) {
    if (piece.kind == PieceKind::Designator) designator_seen = true;
    if (piece.kind != PieceKind::HourField) continue;
    values.itime = piece.twelve_hour ? 0 : 1;
    values.itlzero = piece.leading_zero ? 1 : 0;
    values.itimemarkposn = designator_seen ? 1 : 0;
    break;
  }

  values.s1159 = NonEmpty(texts.am);
  values.s2359 = NonEmpty(texts.pm);
  values.month_short = Names(texts.abmon, 12);
  values.month_long = Names(texts.mon, 12);
  values.day_short = Names(texts.abday, 7);
  values.day_long = Names(texts.day, 7);
  return values;
}

}  // namespace report
