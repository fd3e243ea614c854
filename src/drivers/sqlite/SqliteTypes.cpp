/*
 * Turns the type text of a column declaration into the value type, size and precision used to read
 * it. Both entry points that take this text first normalise it, so letter case and spacing do not
 * matter. DescribeDeclaredType splits off the arguments in parentheses, tries a list of known type
 * names, and falls back on AffinityOf for the rest. TypeOfStorageClass works from a single value's
 * storage class instead, for columns whose declaration says too little. Nothing here keeps state.
 */
#include "drivers/sqlite/SqliteTypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace tarlic::driver::sqlite {
namespace {

// Upper-case copy with runs of blanks folded to one, so "double   precision" matches.
std::string NormalizedName(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // A blank is only remembered here and written before the next visible character. Leading and
      // trailing blanks therefore vanish: "  int " gives "INT", and text of blanks alone gives an
      // empty name.
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

bool Contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Up to two integer arguments of "NAME(a, b)"; missing or unreadable ones stay 0.
std::array<int32_t, 2> TypeArguments(std::string_view args) {
  std::array<int32_t, 2> out{0, 0};
  // Cutting at the parenthesis first keeps later words out of the arguments: "18, 4) NOT NULL" is
  // read as "18, 4" and gives {18, 4}.
  if (size_t close = args.find(')'); close != std::string_view::npos) args = args.substr(0, close);
  for (size_t slot = 0; slot < out.size(); ++slot) {
    size_t comma = args.find(',');
    std::string_view item = args.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    int32_t value = 0;
    // from_chars stops at the first character that is no digit, so "10 CHAR" gives 10. A word such
    // as "MAX", a number too large for 32 bits, zero and negatives leave the slot at 0.
    if (std::from_chars(item.data(), item.data() + item.size(), value).ec == std::errc() &&
        value > 0)
      out[slot] = value;
    if (comma == std::string_view::npos) break;
    args.remove_prefix(comma + 1);
  }
  return out;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

Affinity AffinityOf(std::string_view declaredType) {
  // SQLite's own tests in SQLite's order ("INT" first), so that our reading of a column
  // never disagrees with how SQLite stored its values.
  std::string name = NormalizedName(declaredType);
  // The match is on any part of the name, so "FLOATING POINT" is Integer: "POINT" contains "INT",
  // which is tested before "FLOA".
  if (Contains(name, "INT")) return Affinity::Integer;
  if (Contains(name, "CHAR") || Contains(name, "CLOB") || Contains(name, "TEXT"))
    return Affinity::Text;
  if (name.empty() || Contains(name, "BLOB")) return Affinity::Blob;
  if (Contains(name, "REAL") || Contains(name, "FLOA") || Contains(name, "DOUB"))
    return Affinity::Real;
  return Affinity::Numeric;
}

ColumnInfo DescribeDeclaredType(std::string_view declaredType) {
  ColumnInfo info;
  std::string full = NormalizedName(declaredType);
  std::string_view base = full;
  std::array<int32_t, 2> args{0, 0};
  if (size_t paren = base.find('('); paren != std::string_view::npos) {
    args = TypeArguments(base.substr(paren + 1));
    base = base.substr(0, paren);
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  }

  // The names listed in these branches have Numeric affinity in SQLite, so they must be recognised
  // before the fallback, which would leave them Unknown.
  if (OneOf(base, {"BOOLEAN", "BOOL", "BIT"})) {
    info.type = DataType::Boolean;
    info.dataSize = 1;
  } else if (OneOf(base, {"NUMERIC", "DECIMAL", "DEC", "NUMBER"})) {
    info.type = DataType::Decimal;
    info.precision = args[0];
    // For decimals `size` carries the scale: NUMERIC(18,4) gives precision 18 and size 4. A bare
    // NUMERIC gives 0 for both.
    info.size = std::min(args[1], Decimal::kMaxDigits);
    info.dataSize = 16;
  } else if (base == "DATE") {
    info.type = DataType::Date;
    info.dataSize = 4;
  } else if (base == "TIME" || base.starts_with("TIME WITH")) {
    info.type = DataType::Time;
    info.dataSize = 8;
  } else if (base == "DATETIME" || base.starts_with("TIMESTAMP")) {
    info.type = DataType::Timestamp;
    info.dataSize = 8;
  } else if (OneOf(base, {"BINARY", "VARBINARY", "BYTEA", "IMAGE"})) {
    info.type = DataType::Binary;
  } else {
    // The affinity comes from the full text, arguments included, as SQLite sees it. VARCHAR(40)
    // ends up as Text with size 40 and data size 160.
    switch (AffinityOf(full)) {
      case Affinity::Integer:
        info.type = DataType::Integer;
        info.dataSize = 8;
        break;
      case Affinity::Text:
        info.type = DataType::Text;
        info.size = args[0];
        // Text is UTF-8 here: up to four bytes a character.
        info.dataSize = args[0] * 4;
        break;
      case Affinity::Blob:
        // An empty declaration and a BLOB share one affinity, but only the declared BLOB promises
        // binary data.
        info.type = full.empty() ? DataType::Unknown : DataType::Binary;
        break;
      case Affinity::Real:
        info.type = DataType::Float;
        info.dataSize = 8;
        break;
      case Affinity::Numeric:
        info.type = DataType::Unknown;
        break;
    }
  }
  return info;
}

DataType TypeOfStorageClass(int storageClass) {
  switch (storageClass) {
    case SQLITE_INTEGER:
      return DataType::Integer;
    case SQLITE_FLOAT:
      return DataType::Float;
    case SQLITE_TEXT:
      return DataType::Text;
    case SQLITE_BLOB:
      return DataType::Binary;
    // SQLITE_NULL lands here, since a null says nothing about the column's type.
    default:
      return DataType::Unknown;
  }
}

}  // namespace tarlic::driver::sqlite
