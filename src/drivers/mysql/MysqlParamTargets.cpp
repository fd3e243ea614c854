#include "drivers/mysql/MysqlParamTargets.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "dataset/Decimal.h"
#include "dataset/DoubleDigits.h"
#include "dataset/Errors.h"
#include "dataset/ValueText.h"
#include "drivers/mysql/MysqlError.h"
#include "drivers/mysql/MysqlHandles.h"
#include "util/Strings.h"

namespace tarlic::driver::mysql {
namespace {

enum class Kind { Name, Param, Punct, Other };

struct Token {
  Kind kind = Kind::Other;
  std::string text;  // Name: unquoted; Punct: the character
};

// Bytes from 0x80 up keep UTF-8 names in one piece. Digits count too, so a number such as 42
// becomes a Name token.
bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Comments vanish and a string literal becomes an empty Other token, so a question mark or keyword
// inside them is not taken for a real one. That keeps the placeholder numbers right.
std::vector<Token> Tokens(std::string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if ((c == '-' && next == '-') || c == '#') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && next == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (c == '\'' || c == '"') {
      // A backslash takes the next character with it, so an escaped quote does not end the
      // literal. A doubled quote does end it, and the rest reads as a second literal: 'it''s'
      // gives two Other tokens. An unclosed literal runs to the end of the text.
      size_t j = i + 1;
      while (j < sql.size() && sql[j] != c) j += sql[j] == '\\' ? 2 : 1;
      tokens.push_back({Kind::Other, {}});
      i = j + 1;
    } else if (c == '`') {
      std::string name;
      size_t j = i + 1;
      while (j < sql.size()) {
        if (sql[j] == '`') {
          if (j + 1 < sql.size() && sql[j + 1] == '`') {
            name += '`';
            j += 2;
            continue;
          }
          break;
        }
        name += sql[j++];
      }
      tokens.push_back({Kind::Name, name});
      i = j + 1;
    } else if (NameChar(c)) {
      size_t j = i;
      while (j < sql.size() && NameChar(sql[j])) ++j;
      tokens.push_back({Kind::Name, std::string(sql.substr(i, j - i))});
      i = j;
    } else if (c == '?') {
      tokens.push_back({Kind::Param, {}});
      ++i;
    } else {
      tokens.push_back({Kind::Punct, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

bool Is(const Token& t, std::string_view word) {
  return t.kind == Kind::Name && SameText(t.text, word);
}
bool IsPunct(const Token& t, char c) {
  return t.kind == Kind::Punct && t.text[0] == c;
}

// The range of an integer column of the catalogue's DATA_TYPE; false for no integer type.
bool IntegerRange(const std::string& type, bool isUnsigned, __int128& min, __int128& max) {
  int bits = 0;
  if (type == "tinyint") bits = 8;
  if (type == "smallint") bits = 16;
  if (type == "mediumint") bits = 24;
  if (type == "int" || type == "integer") bits = 32;
  if (type == "bigint") bits = 64;
  if (bits == 0) return false;
  const __int128 span = static_cast<__int128>(1) << bits;
  min = isUnsigned ? 0 : -span / 2;
  max = isUnsigned ? span - 1 : span / 2 - 1;
  return true;
}

int64_t Number(const char* text) {
  return text == nullptr ? -1 : std::strtoll(text, nullptr, 10);
}

// One row of information_schema.COLUMNS: name, DATA_TYPE, NUMERIC_SCALE,
// DATETIME_PRECISION, NUMERIC_PRECISION, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH,
// COLUMN_TYPE, CHARACTER_SET_NAME; whether the session is in strict mode.
// In strict mode the server refuses a number out of its column's range, a DECIMAL with too
// many whole digits and a text or bytes too long, each with its own message: those limits
// are left to it, and only what it would still change silently is checked here.
void ReadLimit(MYSQL_ROW row, bool strict, ParamLimit& limit) {
  const std::string type = LowerCase(row[1]);
  limit.dataType = type;
  limit.columnType = row[7] != nullptr ? row[7] : type;
  limit.charset = row[8] != nullptr ? LowerCase(row[8]) : std::string();
  limit.unsignedNumber = LowerCase(limit.columnType).find("unsigned") != std::string::npos;
  if (type == "decimal" && row[2] != nullptr) {
    limit.decimalPlaces = std::atoi(row[2]);
    limit.decimalDigits = static_cast<int32_t>(Number(row[4]));
  }
  limit.integer = IntegerRange(type, limit.unsignedNumber, limit.integerMin, limit.integerMax);
  limit.realDouble = type == "double";
  limit.dateOnly = type == "date";
  if ((type == "datetime" || type == "timestamp" || type == "time") && row[3] != nullptr)
    limit.fractionDigits = std::atoi(row[3]);
  // ENUM and SET refuse what they do not list; their lengths say nothing.
  if (type != "enum" && type != "set") {
    const bool bytes =
        type.find("binary") != std::string::npos || type.find("blob") != std::string::npos;
    limit.maxChars = bytes ? -1 : Number(row[5]);
    // The text arrives as UTF-8, whose bytes are the column's own only in utf8mb4 (or
    // utf8mb3); in a single-byte character set the characters are the bytes.
    if (bytes || limit.charset.starts_with("utf8")) limit.maxBytes = Number(row[6]);
  }
  limit.strict = strict;
}

// The exact number a value stands for, or why there is none.
enum class Reading { Exact, NotANumber, NoDecimal };

Reading ReadNumber(const Value& value, Decimal& out) {
  switch (value.type()) {
    case DataType::Boolean:
      out = Decimal{value.rawBool() ? 1 : 0, 0};
      return Reading::Exact;
    case DataType::Integer:
      out = Decimal{value.rawInt(), 0};
      return Reading::Exact;
    case DataType::Decimal:
      out = value.rawDecimal();
      return Reading::Exact;
    case DataType::Float:
      // A double stands for its shortest round-trip digits: 0.1 is 0.1, 1.995 is 1.995.
      return DecimalFromReal(value.rawDouble(), out) ? Reading::Exact : Reading::NoDecimal;
    case DataType::Text:
      return ReadDecimal(value.bytes(), out) == DecimalTextFault::None ? Reading::Exact
                                                                       : Reading::NotANumber;
    default:
      return Reading::NotANumber;
  }
}

// Digits before the point (0 for a pure fraction).
int WholeDigits(const Decimal& value) {
  unsigned __int128 mag = value.unscaled < 0 ? -static_cast<unsigned __int128>(value.unscaled)
                                             : static_cast<unsigned __int128>(value.unscaled);
  for (int i = 0; i < value.scale; ++i) mag /= 10;
  int digits = 0;
  for (; mag != 0; mag /= 10) ++digits;
  return digits;
}

std::string Shown(const Value& value) {
  return value.type() == DataType::Text ? "'" + std::string(value.bytes()) + "'" : value.asText();
}

[[noreturn]] void Refuse(const Value& value, const ParamLimit& limit, const std::string& why) {
  throw ConversionError("value " + Shown(value) + " " + why + " column " + limit.column + " (" +
                        limit.columnType + ")");
}

void CheckNumber(const Value& value, const ParamLimit& limit) {
  Decimal number;
  const Reading reading = ReadNumber(value, number);
  if (reading == Reading::NotANumber) return;  // the server reads it or refuses it
  if (reading == Reading::NoDecimal) {
    if (limit.realDouble) return;
    Refuse(value, limit, "has no exact decimal value that fits");
  }
  if (limit.realDouble) {
    if (value.type() == DataType::Float) return;
    // What the column keeps is the double nearest the number: the same number only when its
    // digits are that double's own.
    if (!ExactDoubleOfDecimal(number))
      Refuse(value, limit, "has more digits than a double holds, so it would be rounded in");
    return;
  }
  if (number.unscaled < 0 && limit.unsignedNumber && !limit.strict)
    Refuse(value, limit, "is negative, which is out of the range of");
  if (limit.integer) {
    Decimal whole = number;
    if (!RescaleExact(whole, 0))
      Refuse(value, limit, "has a fraction, which would be rounded away in the integer");
    if (!limit.strict && (whole.unscaled < limit.integerMin || whole.unscaled > limit.integerMax)) {
      char low[48], high[48];
      const size_t lowLength = FormatDecimal(Decimal{limit.integerMin, 0}, low);
      const size_t highLength = FormatDecimal(Decimal{limit.integerMax, 0}, high);
      Refuse(value, limit,
             "is out of the range " + std::string(low, lowLength) + ".." +
                 std::string(high, highLength) + " of");
    }
    return;
  }
  if (limit.decimalPlaces < 0) return;
  Decimal kept = number;
  if (number.scale > limit.decimalPlaces && !RescaleExact(kept, limit.decimalPlaces))
    throw ConversionError("value " + value.asText() + " has more decimal places than column " +
                          limit.column + " keeps (" + std::to_string(limit.decimalPlaces) +
                          "): it would be rounded");
  if (!limit.strict && limit.decimalDigits > 0 &&
      WholeDigits(number) > limit.decimalDigits - limit.decimalPlaces)
    Refuse(value, limit,
           "has more than " + std::to_string(limit.decimalDigits - limit.decimalPlaces) +
               " digits before the point, more than");
}

// UTF-8 characters: every byte that does not continue a character starts one.
int64_t Characters(std::string_view text) {
  int64_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void CheckLength(const Value& value, const ParamLimit& limit) {
  if (value.type() != DataType::Text && value.type() != DataType::Binary) return;
  const std::string_view bytes = value.bytes();
  const auto size = static_cast<int64_t>(bytes.size());
  if (!limit.strict && limit.maxBytes >= 0 && size > limit.maxBytes)
    throw ConversionError("a value of " + std::to_string(size) + " bytes is longer than column " +
                          limit.column + " (" + limit.columnType + ") holds (" +
                          std::to_string(limit.maxBytes) + " bytes): it would be cut");
  // A character is one byte at least: only a text of more bytes than characters allowed
  // can have too many.
  if (limit.maxChars < 0 || size <= limit.maxChars || value.type() != DataType::Text) return;
  const int64_t chars = Characters(bytes);
  if (chars <= limit.maxChars) return;
  // Strict mode still cuts the blanks that end a text too long for its column, without an
  // error: a text that is too long only by them is refused here.
  if (limit.strict) {
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == ' ') --end;
    if (Characters(bytes.substr(0, end)) > limit.maxChars) return;
  }
  throw ConversionError("a text of " + std::to_string(chars) +
                        " characters is longer than column " + limit.column + " (" +
                        limit.columnType + ") holds (" + std::to_string(limit.maxChars) +
                        "): it would be cut");
}

}  // namespace

ParamTargets FindParamTargets(std::string_view sql, size_t count) {
  ParamTargets targets;
  targets.columns.assign(count, {});
  const std::vector<Token> tokens = Tokens(sql);
  // Placeholder numbers in token order.
  std::vector<size_t> paramAt(tokens.size(), 0);
  size_t params = 0;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == Kind::Param) paramAt[i] = ++params;
  if (params != count) return targets;

  // The table after INTO, UPDATE or FROM: name or schema.name.
  size_t at = tokens.size();
  for (size_t i = 0; i + 1 < tokens.size() && at == tokens.size(); ++i)
    if ((Is(tokens[i], "INTO") || Is(tokens[i], "UPDATE") || Is(tokens[i], "FROM")) &&
        tokens[i + 1].kind == Kind::Name)
      at = i + 1;
  if (at == tokens.size()) return targets;
  targets.table = tokens[at].text;
  size_t after = at + 1;
  if (after + 1 < tokens.size() && IsPunct(tokens[after], '.') &&
      tokens[after + 1].kind == Kind::Name) {
    targets.schema = targets.table;
    targets.table = tokens[after + 1].text;
    after += 2;
  }

  // INSERT INTO t (a, b) VALUES (?, ?): the lists side by side.
  if (after < tokens.size() && IsPunct(tokens[after], '(')) {
    std::vector<std::string> names;
    size_t i = after + 1;
    for (; i < tokens.size() && !IsPunct(tokens[i], ')'); ++i)
      if (tokens[i].kind == Kind::Name) names.push_back(tokens[i].text);
    if (i + 2 < tokens.size() && (Is(tokens[i + 1], "VALUES") || Is(tokens[i + 1], "VALUE")) &&
        IsPunct(tokens[i + 2], '(')) {
      size_t item = 0;
      int depth = 0;
      bool plain = true;  // the item is a lone placeholder
      size_t param = 0;
      bool inOrder = names.size() == count;  // item k is placeholder k + 1, up to here
      for (size_t j = i + 3; j < tokens.size(); ++j) {
        const Token& t = tokens[j];
        if (depth == 0 && (IsPunct(t, ',') || IsPunct(t, ')'))) {
          if (plain && param != 0 && item < names.size()) targets.columns[param - 1] = names[item];
          inOrder = inOrder && plain && param == item + 1;
          if (IsPunct(t, ')')) {
            targets.placeholdersOnly =
                inOrder && item + 1 == count &&
                (j + 1 == tokens.size() || (j + 2 == tokens.size() && IsPunct(tokens[j + 1], ';')));
            break;
          }
          ++item;
          plain = true;
          param = 0;
          continue;
        }
        if (IsPunct(t, '(')) ++depth;
        if (IsPunct(t, ')')) --depth;
        if (t.kind == Kind::Param && param == 0 && depth == 0)
          param = paramAt[j];
        else
          plain = false;
      }
    }
  }
  // column = ? anywhere (SET and WHERE).
  for (size_t i = 0; i + 2 < tokens.size(); ++i)
    if (tokens[i].kind == Kind::Name && IsPunct(tokens[i + 1], '=') &&
        tokens[i + 2].kind == Kind::Param) {
      const bool followed = i + 3 < tokens.size() && !IsPunct(tokens[i + 3], ',') &&
                            !Is(tokens[i + 3], "WHERE") && !Is(tokens[i + 3], "AND") &&
                            !Is(tokens[i + 3], "OR") && !IsPunct(tokens[i + 3], ')');
      if (!followed) targets.columns[paramAt[i + 2] - 1] = tokens[i].text;
    }
  return targets;
}

std::vector<ParamLimit> FindParamLimits(MYSQL* conn, std::string_view sql, size_t count) {
  std::vector<ParamLimit> limits(count);
  const ParamTargets targets = FindParamTargets(sql, count);
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    limits[i].column = targets.columns[i];
    any = any || !targets.columns[i].empty();
  }
  if (!any || targets.table.empty()) return limits;
  const auto literal = [&](const std::string& text) {
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(conn, escaped.data(), text.data(), text.size()));
    return "'" + escaped + "'";
  };
  const std::string query =
      "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_SCALE, DATETIME_PRECISION, NUMERIC_PRECISION, "
      "CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, COLUMN_TYPE, CHARACTER_SET_NAME, "
      "FIND_IN_SET('STRICT_ALL_TABLES', @@SESSION.sql_mode) FROM "
      "information_schema.COLUMNS WHERE TABLE_SCHEMA = " +
      (targets.schema.empty() ? std::string("DATABASE()") : literal(targets.schema)) +
      " AND TABLE_NAME = " + literal(targets.table);
  if (mysql_real_query(conn, query.data(), query.size()) != 0) ThrowError(conn);
  ResultHandle result(mysql_store_result(conn));
  if (!result) ThrowError(conn);
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    if (row[0] == nullptr || row[1] == nullptr) continue;
    for (ParamLimit& limit : limits)
      if (!limit.column.empty() && SameText(limit.column, row[0]))
        ReadLimit(row, row[9] != nullptr && std::atoi(row[9]) > 0, limit);
  }
  return limits;
}

void CheckFits(const Value& value, const ParamLimit& limit) {
  if (value.isNull()) return;
  if (limit.integer || limit.decimalPlaces >= 0 || limit.realDouble) CheckNumber(value, limit);
  if (limit.maxChars >= 0 || limit.maxBytes >= 0) CheckLength(value, limit);
  if (limit.dateOnly && value.type() == DataType::Timestamp &&
      !(value.rawTimestamp().time == Time{}))
    throw ConversionError("value " + value.asText() + " has a time of day, which column " +
                          limit.column + " (a DATE) would drop");
  if (limit.fractionDigits >= 0 && limit.fractionDigits < 6) {
    uint32_t micros = 0;
    if (value.type() == DataType::Timestamp)
      micros = value.rawTimestamp().time.microsecond;
    else if (value.type() == DataType::Time)
      micros = value.rawTime().microsecond;
    uint32_t unit = 1;
    for (int i = limit.fractionDigits; i < 6; ++i) unit *= 10;
    if (micros % unit != 0)
      throw ConversionError(
          "value " + value.asText() + " has more digits of a second than column " + limit.column +
          " keeps (" + std::to_string(limit.fractionDigits) + "): they would be cut");
  }
}

}  // namespace tarlic::driver::mysql
