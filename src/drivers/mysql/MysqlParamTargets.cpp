/*
 * Finds the column that each placeholder is assigned to or compared with, and refuses values that
 * column would not keep whole. FindParamTargets splits the text into tokens and matches a few
 * fixed shapes; it is no SQL parser, and leaves a column empty where no shape fits.
 * FindParamLimits looks the columns up in information_schema, and CheckFits holds one value
 * against one of the resulting limits. A limit left at its defaults checks nothing, so a text that
 * is not recognised never causes a refusal here.
 */
#include "drivers/mysql/MysqlParamTargets.h"

#include <cctype>
#include <cstdlib>

#include "dataset/Decimal.h"
#include "dataset/Errors.h"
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

}  // namespace

ParamTargets FindParamTargets(std::string_view sql, size_t count) {
  ParamTargets targets;
  targets.columns.assign(count, {});
  const std::vector<Token> tokens = Tokens(sql);
  // Placeholder numbers in token order.
  std::vector<size_t> paramAt(tokens.size(), 0);
  // Numbers start at 1 so that 0 can mean "no placeholder"; hence the - 1 wherever columns is
  // indexed.
  size_t params = 0;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == Kind::Param) paramAt[i] = ++params;
  // With a different count the numbers found here could point at the wrong parameters, so no table
  // and no column is reported at all.
  if (params != count) return targets;

  // The table after INTO, UPDATE or FROM: name or schema.name.
  size_t at = tokens.size();
  // The first match wins: INSERT INTO t SELECT ... FROM u keeps t.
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
      // For (a, b, c) VALUES (?, NOW(), ?), item 0 gives placeholder 1 the column a, item 1 is not
      // plain and gives nothing, and item 2 gives placeholder 2 the column c. Commas inside
      // parentheses do not advance item, as depth is above 0 there.
      size_t item = 0;
      int depth = 0;
      bool plain = true;  // the item is a lone placeholder
      size_t param = 0;
      for (size_t j = i + 3; j < tokens.size(); ++j) {
        const Token& t = tokens[j];
        if (depth == 0 && (IsPunct(t, ',') || IsPunct(t, ')'))) {
          if (plain && param != 0 && item < names.size()) targets.columns[param - 1] = names[item];
          if (IsPunct(t, ')')) break;
          ++item;
          plain = true;
          param = 0;
          continue;
        }
        if (IsPunct(t, '(')) ++depth;
        if (IsPunct(t, ')')) --depth;
        // Anything besides one placeholder at depth 0 spoils the item. In ? + 1 or COALESCE(?, 0)
        // the column receives a result, not the bound value, so its limit says nothing about that
        // value.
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
      // Only a comma, a closing parenthesis, WHERE, AND, OR or the end of the text may come next:
      // in a = ? + 1 the plus sign leaves the column empty.
      const bool followed = i + 3 < tokens.size() && !IsPunct(tokens[i + 3], ',') &&
                            !Is(tokens[i + 3], "WHERE") && !Is(tokens[i + 3], "AND") &&
                            !Is(tokens[i + 3], "OR") && !IsPunct(tokens[i + 3], ')');
      if (!followed) targets.columns[paramAt[i + 2] - 1] = tokens[i].text;
    }
  return targets;
}

// Sends its query on conn without claiming the session, so no other result may still be arriving
// there. When the catalogue has no rows for the table, the limits keep their defaults.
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
      "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_SCALE, DATETIME_PRECISION FROM "
      "information_schema.COLUMNS WHERE TABLE_SCHEMA = " +
      (targets.schema.empty() ? std::string("DATABASE()") : literal(targets.schema)) +
      " AND TABLE_NAME = " + literal(targets.table);
  if (mysql_real_query(conn, query.data(), query.size()) != 0) ThrowError(conn);
  ResultHandle result(mysql_store_result(conn));
  if (!result) ThrowError(conn);
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    if (row[0] == nullptr || row[1] == nullptr) continue;
    const std::string type = LowerCase(row[1]);
    // No early exit, because one column can serve several placeholders, as in SET a = ? WHERE a =
    // ?.
    for (ParamLimit& limit : limits) {
      if (limit.column.empty() || !SameText(limit.column, row[0])) continue;
      // Integer columns have a NUMERIC_SCALE of 0 as well; without the type test they would be
      // treated as a DECIMAL without places.
      if (type == "decimal" && row[2] != nullptr) limit.decimalPlaces = std::atoi(row[2]);
      limit.dateOnly = type == "date";
      if ((type == "datetime" || type == "timestamp" || type == "time") && row[3] != nullptr)
        limit.fractionDigits = std::atoi(row[3]);
    }
  }
  return limits;
}

void CheckFits(const Value& value, const ParamLimit& limit) {
  if (limit.decimalPlaces >= 0) {
    Decimal decimal;
    bool known = false;
    switch (value.type()) {
      case DataType::Decimal:
        decimal = value.rawDecimal();
        known = true;
        break;
      case DataType::Float:
        // A double is inexact anyway: the column rounds it to its places, as every
        // destination rounds a double.
        return;
      case DataType::Text:
        known = ReadDecimal(value.bytes(), decimal) == DecimalTextFault::None;
        break;
      default:
        break;
    }
    // A larger scale alone is no reason to refuse: 1.50 has scale 2 against a column of one place,
    // and the value is refused only if RescaleExact fails on the copy.
    if (known && decimal.scale > limit.decimalPlaces) {
      Decimal kept = decimal;
      if (!RescaleExact(kept, limit.decimalPlaces))
        throw ConversionError("value " + value.asText() + " has more decimal places than column " +
                              limit.column + " keeps (" + std::to_string(limit.decimalPlaces) +
                              "): it would be rounded");
    }
  }
  if (limit.dateOnly && value.type() == DataType::Timestamp &&
      !(value.rawTimestamp().time == Time{}))
    throw ConversionError("value " + value.asText() + " has a time of day, which column " +
                          limit.column + " (a DATE) would drop");
  // -1 means no limit, and 6 digits keep every microsecond, so only 0 to 5 need the check.
  if (limit.fractionDigits >= 0 && limit.fractionDigits < 6) {
    uint32_t micros = 0;
    if (value.type() == DataType::Timestamp)
      micros = value.rawTimestamp().time.microsecond;
    else if (value.type() == DataType::Time)
      micros = value.rawTime().microsecond;
    // The smallest step the column keeps, in microseconds. With 3 digits the loop runs three times
    // and unit is 1000: 123000 leaves no remainder and passes, 123456 leaves 456 and is refused.
    // Values of other types keep micros at 0 and pass.
    uint32_t unit = 1;
    for (int i = limit.fractionDigits; i < 6; ++i) unit *= 10;
    if (micros % unit != 0)
      throw ConversionError(
          "value " + value.asText() + " has more digits of a second than column " + limit.column +
          " keeps (" + std::to_string(limit.fractionDigits) + "): they would be cut");
  }
}

}  // namespace tarlic::driver::mysql
