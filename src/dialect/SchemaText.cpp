/*
 * Reads constants out of catalogue text and builds the names, notes and sizes used for a created
 * copy. ConstantDefault peels the text with Unparenthesized, then tries it as a number and after
 * that as one quoted literal, and gives none for any other expression. ObjectName picks or
 * composes a name with the help of Letters, NamesTable and PerTableName, and shortens it with a
 * hash when it is too long. The functions share no state, so they can be called in any order.
 */
#include "dialect/SchemaText.h"

#include <algorithm>
#include <cstdio>

#include "dataset/Field.h"
#include "dialect/SqlQuoting.h"
#include "dialect/TableSchema.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Where the parenthesis opened at `text[0]` closes, quoted texts passed over; npos when it
// does not.
size_t MatchingParenthesis(std::string_view text) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A doubled quote flips the flag twice, so 'it''s' stays one quoted run.
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    // Stops at the partner of the first parenthesis, not at the last one in the text: "(1)+(2)"
    // gives 2.
    if (c == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// An SQL numeric literal: a sign, digits with at most one point, an exponent.
bool IsNumberLiteral(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      ++digits;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed: "1." and ".5" pass, "-" and "." do not.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const size_t start = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    if (i == start) return false;
  }
  // Anything left over means an expression, not a literal: "1.2.3" stops at its second point and
  // fails.
  return i == t.size();
}

// The text of one quoted literal that is the whole of `t`, its doubled quotes made single.
std::optional<std::string> QuotedText(std::string_view t) {
  if (t.size() < 2 || t.front() != '\'' || t.back() != '\'') return std::nullopt;
  std::string value;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    // An inner quote must be the first of a pair that ends before the closing quote: 'a''' gives
    // a', while 'a'' gives none.
    if (t[i] == '\'') {
      if (i + 2 >= t.size() || t[i + 1] != '\'') return std::nullopt;  // two literals
      ++i;
    }
    value += t[i];
  }
  return value;
}

// The 32-bit FNV-1a hash; the multiplication wraps by design. ObjectName puts it into shortened
// names, so a change here would give the same objects other names on the next run.
uint32_t Fnv1a(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// The letters and digits of a name in upper case: "PK_Order_Lines" names [Order Lines].
std::string Letters(std::string_view name) {
  std::string letters;
  for (char c : name)
    if (c != ' ' && c != '_' && c != '-' && c != '.' && c != '$' && c != '#') letters += c;
  return UpperCaseName(letters);
}

bool NamesTable(std::string_view name, std::string_view table) {
  const std::string letters = Letters(table);
  // A table name made only of separators leaves no letters, and an empty text would be found in
  // every name.
  return !letters.empty() && Letters(name).find(letters) != std::string::npos;
}

// The names servers give keys that are unique only in their table: MySQL's keys and indexes
// are named for their first column ("email", "email_2").
bool PerTableName(std::string_view name, const std::vector<std::string>& columns) {
  return !columns.empty() && !columns[0].empty() && Letters(name).starts_with(Letters(columns[0]));
}

}  // namespace

int64_t IntegerOr(const TField& field, int64_t ifNull) {
  return field.IsNull() ? ifNull : field.AsInteger();
}

std::string_view Unparenthesized(std::string_view text) {
  text = Trim(text);
  // Peels one pair a round while it encloses everything: "((0))" becomes "(0)", then "0".
  // "(1)+(2)" stays whole because its first parenthesis closes early, and so does unbalanced text,
  // for which the match is npos.
  while (text.size() >= 2 && text.front() == '(' && MatchingParenthesis(text) == text.size() - 1)
    text = Trim(text.substr(1, text.size() - 2));
  return text;
}

std::optional<ColumnDefault> ConstantDefault(std::string_view text) {
  std::string_view t = Unparenthesized(text);
  if (IsNumberLiteral(t)) {
    if (t.front() == '+') t.remove_prefix(1);
    return ColumnDefault{ColumnDefault::Kind::Number, std::string(t)};
  }
  // Drops the prefix of N'…'. A bare NULL loses its N too, but what is left is not quoted, so it
  // still gives none.
  if (!t.empty() && (t.front() == 'N' || t.front() == 'n')) t.remove_prefix(1);
  if (std::optional<std::string> value = QuotedText(t))
    return ColumnDefault{ColumnDefault::Kind::Text, std::move(*value)};
  return std::nullopt;
}

std::string UnicodeLiteral(std::string_view text) {
  return "N" + SqlStringLiteral(text);
}

int64_t Utf16Units(std::string_view utf8) {
  int64_t units = 0;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (binary 10xxxxxx) add nothing, so a two-byte letter counts 1 and a
    // four-byte character 1 + 1 = 2.
    if ((byte & 0xC0) != 0x80) ++units;  // a character starts
    if (byte >= 0xF0) ++units;           // four bytes: a surrogate pair
  }
  return units;
}

int64_t LongestLabelUnits(const ColumnType& type) {
  int64_t units = 1;
  for (const std::string& label : type.labels) units = std::max(units, Utf16Units(label));
  return units;
}

std::string TextFormNote(const ColumnType& type, std::string_view sql) {
  return (type.native.empty() ? std::string("a type of its own") : type.native) +
         " created as its text form, " + std::string(sql);
}

int KeptFraction(const ColumnType& type, int most, std::string& note) {
  // A negative fraction counts as 0, and `note` is left untouched when nothing is cut.
  if (type.fraction <= most) return std::max(type.fraction, 0);
  note = std::to_string(type.fraction) + " digits of a second cut to " + std::to_string(most);
  return most;
}

int IntegerDigits(int bits, bool isUnsigned) {
  // A width outside 1 to 64 is taken as 64, which also keeps the shifts below within range.
  if (bits <= 0 || bits > 64) bits = 64;
  // Needs 128 bits because 1 << 64 does not fit in 64. The signed case takes the magnitude of the
  // lowest value, 2^(bits-1), so 64 bits give 19 digits signed and 20 unsigned.
  const unsigned __int128 widest = isUnsigned ? (static_cast<unsigned __int128>(1) << bits) - 1
                                              : static_cast<unsigned __int128>(1) << (bits - 1);
  int digits = 0;
  for (unsigned __int128 v = widest; v != 0; v /= 10) ++digits;
  return digits;
}

std::string ObjectName(const std::string& table, const std::string& sourceName,
                       std::string_view kind, const std::vector<std::string>& columns,
                       bool perSchema, size_t maxBytes) {
  std::string name;
  // MySQL names every primary key PRIMARY: a name that says nothing of its table.
  const bool named = !sourceName.empty() && !(perSchema && SameText(sourceName, "PRIMARY"));
  if (!named) {
    name = std::string(kind) + "_" + table;
    // A table has at most one primary key, so its name needs no columns to tell it apart.
    if (kind != "PK")
      for (const std::string& column : columns) name += "_" + column;
  } else if (!perSchema || NamesTable(sourceName, table) || !PerTableName(sourceName, columns)) {
    name = sourceName;
  } else {
    name = table + "_" + sourceName;
  }
  if (name.size() <= maxBytes) return name;
  char suffix[10];
  std::snprintf(suffix, sizeof suffix, "_%08x", Fnv1a(name));
  // The suffix takes 9 bytes, "_" and eight hex digits, so `maxBytes` must be at least 9 or this
  // subtraction wraps. With 30, up to 21 bytes of the name stay. The loop then steps back from a
  // continuation byte to the start of its character, which is left out whole, so the result may be
  // a little shorter than the limit.
  size_t cut = maxBytes - 9;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + suffix;
}

std::string CreatedNameList(const NameRules& rules, const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ", ";
    list += CreatedName(rules, name);
  }
  return list;
}

}  // namespace tarlic
