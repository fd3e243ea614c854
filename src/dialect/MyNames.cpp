/*
 * Turns names written in scripts into catalogue queries, and catalogue names and values back into
 * SQL text. RelationSql splits a name and puts each part through Literal, into a condition that
 * ignores case and a sort key that respects it. Literal and ColumnLiteral share one encoder and
 * differ only in the prefix of its hexadecimal form.
 */
#include "dialect/MyNames.h"

#include "util/Strings.h"

namespace tarlic::my {

std::vector<std::string> SplitName(std::string_view name) {
  return SplitQuotedName(name, "`\"");
}

std::string QuoteIdent(std::string_view name) {
  std::string out(1, '`');
  for (char c : name) {
    out += c;
    if (c == '`') out += '`';
  }
  out += '`';
  return out;
}

std::string ScriptName(std::string_view name) {
  for (char c : name) {
    // Without the cast, bytes above 0x7f would be negative where char is signed, and names beyond
    // ASCII would be quoted.
    if (c == '.' || c == '`' || c == '"' || static_cast<unsigned char>(c) <= ' ')
      return QuoteIdent(name);
  }
  return std::string(name);
}

namespace {

std::string Constant(std::string_view text, const char* hexPrefix) {
  bool plain = true;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u > '~' || c == '\'' || c == '\\' || c == '"') plain = false;
  }
  if (plain) {
    // Appended rather than concatenated: GCC 12 warns wrongly (-Wrestrict) about the latter.
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = hexPrefix;
  // The prefix already holds the opening quote: a tab after "X'" gives X'09'.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  out += '\'';
  return out;
}

}  // namespace

std::string Literal(std::string_view text) {
  return Constant(text, "_utf8mb4 X'");
}

std::string ColumnLiteral(std::string_view text) {
  return Constant(text, "X'");
}

namespace {

std::string SameLetters(std::string_view column, const std::string& part) {
  return "lower(" + std::string(column) + ") = lower(" + Literal(part) + ")";
}

std::string ExactFirst(std::string_view column, const std::string& part) {
  const std::string c(column);
  // The comparison yields 1 or 0, so desc puts the byte-for-byte match first.
  return "(cast(" + c + " as binary) = cast(" + Literal(part) + " as binary)) desc";
}

}  // namespace

std::string RelationSql(std::string_view name, std::string_view types) {
  const std::vector<std::string> parts = SplitName(name);
  if (parts.size() > 2 || parts.back().empty()) return {};
  std::string sql =
      "select TABLE_SCHEMA, TABLE_NAME from information_schema.TABLES where TABLE_TYPE in (" +
      std::string(types) + ") and " + SameLetters("TABLE_NAME", parts.back());
  std::string order;
  if (parts.size() == 2) {
    sql += " and " + SameLetters("TABLE_SCHEMA", parts.front());
    order = ExactFirst("TABLE_SCHEMA", parts.front()) + ", ";
  } else {
    sql += " and TABLE_SCHEMA = database()";
  }
  // The schema's match outranks the table's: for Shop.Orders, Shop.orders comes before
  // shop.Orders. The byte order that follows settles ties, so that limit 1 does not pick
  // arbitrarily.
  order += ExactFirst("TABLE_NAME", parts.back());
  return sql + " order by " + order +
         ", cast(TABLE_SCHEMA as binary), cast(TABLE_NAME as binary) limit 1";
}

}  // namespace tarlic::my
