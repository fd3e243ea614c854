#include "dialect/MyColumns.h"

#include <cstdint>

#include "util/Strings.h"

namespace tarlic::my {

namespace {

// The text of the quoted constant at `pos` (which is at its opening quote), as the server
// writes one in a column's type or default: a doubled quote is a quote, and a backslash
// starts one of the escapes below. `pos` ends after the closing quote.
std::string Unquote(std::string_view sql, size_t& pos) {
  std::string value;
  for (++pos; pos < sql.size(); ++pos) {
    const char c = sql[pos];
    if (c == '\'') {
      if (pos + 1 < sql.size() && sql[pos + 1] == '\'') {
        value += '\'';
        ++pos;
        continue;
      }
      ++pos;
      break;
    }
    if (c == '\\' && pos + 1 < sql.size()) {
      const char e = sql[++pos];
      switch (e) {
        case 'n':
          value += '\n';
          break;
        case 'r':
          value += '\r';
          break;
        case 't':
          value += '\t';
          break;
        case 'b':
          value += '\b';
          break;
        case '0':
          value += '\0';
          break;
        case 'Z':
          value += '\x1a';
          break;
        default:
          value += e;
          break;
      }
      continue;
    }
    value += c;
  }
  return value;
}

// The labels of "enum('a','b')" or "set(...)".
std::vector<std::string> Labels(std::string_view columnType) {
  std::vector<std::string> labels;
  size_t pos = columnType.find('(');
  while (pos != std::string_view::npos && pos < columnType.size()) {
    pos = columnType.find('\'', pos);
    if (pos == std::string_view::npos) break;
    labels.push_back(Unquote(columnType, pos));
  }
  return labels;
}

// The number that "b'101'" stands for, as digits.
std::optional<std::string> BitsValue(std::string_view text) {
  if (text.size() < 3 || text.substr(0, 2) != "b'" || text.back() != '\'') return std::nullopt;
  uint64_t value = 0;
  for (char c : text.substr(2, text.size() - 3)) {
    if (c != '0' && c != '1') return std::nullopt;
    value = value * 2 + static_cast<uint64_t>(c - '0');
  }
  return std::to_string(value);
}

// The bytes that "X'6c69'" (the constant a text or blob column takes as its default on
// MySQL, and MariaDB keeps as an expression) stands for.
std::optional<std::string> HexValue(std::string_view text) {
  if (text.size() < 3 || (text[0] != 'X' && text[0] != 'x') || text[1] != '\'' ||
      text.back() != '\'' || text.size() % 2 == 0)
    return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The default that names the current date, time or timestamp, as MariaDB or MySQL writes it.
std::optional<ColumnDefault::Kind> CurrentKind(const std::string& text) {
  std::string lower = LowerCase(text);
  const size_t paren = lower.find('(');
  const std::string function = paren == std::string::npos ? lower : lower.substr(0, paren);
  if (paren != std::string::npos) {
    // Only the precision may stand between the parentheses.
    for (size_t i = paren + 1; i + 1 < lower.size(); ++i)
      if (lower[i] < '0' || lower[i] > '9') return std::nullopt;
    if (lower.back() != ')') return std::nullopt;
  }
  if (function == "current_timestamp" || function == "now" || function == "localtimestamp" ||
      function == "localtime")
    return ColumnDefault::Kind::CurrentTimestamp;
  if (function == "curdate" || function == "current_date") return ColumnDefault::Kind::CurrentDate;
  if (function == "curtime" || function == "current_time") return ColumnDefault::Kind::CurrentTime;
  return std::nullopt;
}

}  // namespace

bool IsNumberText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == 'e' || c == 'E') && digits) {
      size_t j = i + 1;
      if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
      if (j == text.size()) return false;
      for (; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
      return true;
    } else {
      return false;
    }
  }
  return digits;
}

ColumnType TypeOfColumn(const CatalogColumn& c, bool jsonChecked) {
  ColumnType type;
  type.native = c.columnType;
  const std::string t = LowerCase(c.dataType);
  const bool isUnsigned = LowerCase(c.columnType).find("unsigned") != std::string::npos;
  auto integer = [&](int bits, bool unsignedToo) {
    type.kind = TypeKind::Integer;
    type.bits = bits;
    type.isUnsigned = unsignedToo;
  };
  auto sized = [&](TypeKind kind, int64_t length, bool fixed) {
    type.kind = kind;
    type.length = length;
    type.fixed = fixed;
  };
  if (t == "tinyint") {
    integer(8, isUnsigned);
  } else if (t == "smallint") {
    integer(16, isUnsigned);
  } else if (t == "mediumint") {
    integer(24, isUnsigned);
  } else if (t == "int" || t == "integer") {
    integer(32, isUnsigned);
  } else if (t == "bigint") {
    integer(64, isUnsigned);
  } else if (t == "year") {
    // 1901 to 2155, and 0.
    integer(16, false);
  } else if (t == "bit") {
    // bit(1) is read as a boolean, a wider one as the unsigned number of its bits.
    if (c.precision <= 1) {
      type.kind = TypeKind::Boolean;
    } else {
      integer(static_cast<int>(c.precision), true);
    }
  } else if (t == "decimal" || t == "numeric") {
    type.kind = TypeKind::Decimal;
    type.precision = static_cast<int>(c.precision);
    type.scale = static_cast<int>(c.scale);
  } else if (t == "float") {
    type.kind = TypeKind::Float;
    type.bits = 32;
  } else if (t == "double" || t == "real") {
    type.kind = TypeKind::Float;
    type.bits = 64;
  } else if (t == "char") {
    sized(TypeKind::Text, c.charLength, true);
  } else if (t == "varchar" || t == "tinytext" || t == "text" || t == "mediumtext") {
    sized(TypeKind::Text, c.charLength, false);
  } else if (t == "longtext") {
    if (jsonChecked) {
      type.kind = TypeKind::Json;
    } else {
      sized(TypeKind::Text, 0, false);
    }
  } else if (t == "set") {
    // A set's value is its labels joined by commas: a text as long as all of them.
    sized(TypeKind::Text, c.charLength, false);
  } else if (t == "binary") {
    sized(TypeKind::Binary, c.charLength, true);
  } else if (t == "varbinary" || t == "tinyblob" || t == "blob" || t == "mediumblob") {
    sized(TypeKind::Binary, c.charLength, false);
  } else if (t == "longblob") {
    sized(TypeKind::Binary, 0, false);
  } else if (t == "date") {
    type.kind = TypeKind::Date;
  } else if (t == "time" || t == "datetime" || t == "timestamp") {
    // A timestamp is kept in UTC and read in the session's time zone: what a reader gets is
    // a time without a zone, as from a datetime.
    type.kind = t == "time" ? TypeKind::Time : TypeKind::Timestamp;
    type.fraction = static_cast<int>(c.fraction);
  } else if (t == "enum") {
    type.kind = TypeKind::Enumeration;
    type.labels = Labels(c.columnType);
  } else if (t == "json") {
    type.kind = TypeKind::Json;
  } else if (t == "uuid") {
    type.kind = TypeKind::Uuid;
  }
  return type;
}

ColumnDefault DefaultOfColumn(const CatalogColumn& c, const ColumnType& type, bool mariadb) {
  ColumnDefault value;
  if (!c.defaultText) return value;
  const std::string& text = *c.defaultText;
  auto set = [&](ColumnDefault::Kind kind, std::string with) {
    value.kind = kind;
    value.text = std::move(with);
    return value;
  };
  const bool generated = LowerCase(c.extra).find("default_generated") != std::string::npos;
  if (mariadb || generated) {
    if (mariadb && text == "NULL") return value;
    if (const auto current = CurrentKind(text)) return set(*current, {});
    if (mariadb && !text.empty() && text.front() == '\'') {
      size_t pos = 0;
      std::string unquoted = Unquote(text, pos);
      if (pos == text.size()) return set(ColumnDefault::Kind::Text, std::move(unquoted));
    }
    if (mariadb && IsNumberText(text)) return set(ColumnDefault::Kind::Number, text);
    if (const auto bytes = HexValue(text);
        bytes && (type.kind == TypeKind::Text || type.kind == TypeKind::Binary))
      return set(ColumnDefault::Kind::Text, *bytes);
    if (const auto bits = BitsValue(text)) return set(ColumnDefault::Kind::Number, *bits);
    return set(ColumnDefault::Kind::Expression, text);
  }
  // MySQL: a constant as its bare value.
  const TypeKind kind = type.kind;
  if ((kind == TypeKind::Integer || kind == TypeKind::Decimal || kind == TypeKind::Float ||
       kind == TypeKind::Boolean) &&
      IsNumberText(text))
    return set(ColumnDefault::Kind::Number, text);
  if (const auto bits = BitsValue(text)) return set(ColumnDefault::Kind::Number, *bits);
  return set(ColumnDefault::Kind::Text, text);
}

}  // namespace tarlic::my
