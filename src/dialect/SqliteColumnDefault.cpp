/*
 * Turns the default text SQLite's catalogue holds into a ColumnDefault, and a ColumnDefault back
 * into SQL for a new column. Reading strips the outer parentheses, then tries null, number, true
 * and false, quoted text and the current date and time in turn; what matches none of them becomes
 * an expression. Writing goes by the kind, after a first look at Boolean columns. Both directions
 * share the number test: the reader classifies with it, the writer refuses with it.
 */
#include "dialect/SqliteColumnDefault.h"

#include <cctype>
#include <string_view>

#include "dialect/SqlQuoting.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// True only when the whole text is one decimal number with an optional sign, point and exponent.
// One digit on either side of the point is enough: "1." and ".5" pass, while ".", "1e" and "0x10"
// fail.
bool IsNumberLiteral(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

// `text` without the parentheses around all of it: "((1))" is "1".
std::string_view WithoutOuterParentheses(std::string_view text) {
  for (;;) {
    text = Trim(text);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
    int depth = 0;
    // The scan stops before the last character, so a depth of 0 here means the first parenthesis
    // closes early and is no partner of the last one.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      if (text[i] == ')' && --depth == 0) return text;  // "(a) + (b)"
    }
    text = text.substr(1, text.size() - 2);
  }
}

// Letters, digits and the quote compared without case and blanks: "datetime( 'NOW' )".
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace

ColumnDefault ReadSqliteDefault(const std::string& written) {
  const std::string_view text = WithoutOuterParentheses(written);
  const std::string word = Squeezed(text);
  if (word == "null") return {};
  if (IsNumberLiteral(text)) return {ColumnDefault::Kind::Number, std::string(text)};
  // SQLite reads TRUE and FALSE as the integers 1 and 0.
  if (word == "true") return {ColumnDefault::Kind::Number, "1"};
  if (word == "false") return {ColumnDefault::Kind::Number, "0"};
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string value;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      value.push_back(text[i]);
      // Keeps one quote of a doubled pair and skips the other: 'it''s' gives it's.
      if (text[i] == '\'' && text[i + 1] == '\'') ++i;
    }
    return {ColumnDefault::Kind::Text, value};
  }
  // The current date and time in UTC, as CURRENT_DATE and its kin give them, also in the
  // function forms many schemas use.
  if (word == "current_date" || word == "date('now')")
    return {ColumnDefault::Kind::CurrentDate, {}};
  if (word == "current_time" || word == "time('now')")
    return {ColumnDefault::Kind::CurrentTime, {}};
  if (word == "current_timestamp" || word == "datetime('now')")
    return {ColumnDefault::Kind::CurrentTimestamp, {}};
  // Gives back the text as it came, outer parentheses included, not the stripped form used for the
  // tests.
  return {ColumnDefault::Kind::Expression, written};
}

bool SqliteDefaultSQL(const ColumnType& type, const ColumnDefault& value, std::string& sql) {
  using Kind = ColumnDefault::Kind;
  // Other values fall through to the switch: the number 2 stays 2, and the text yes becomes a
  // quoted literal.
  if (type.kind == TypeKind::Boolean && (value.kind == Kind::Number || value.kind == Kind::Text)) {
    // Booleans are the integers 1 and 0 here, whichever way the source spelt them.
    const std::string word = Squeezed(value.text);
    if (word == "1" || word == "true" || word == "t") return sql = "1", true;
    if (word == "0" || word == "false" || word == "f") return sql = "0", true;
  }
  switch (value.kind) {
    case Kind::Number:
      // The text goes into the SQL unquoted, so anything but a plain number is refused.
      if (!IsNumberLiteral(value.text)) return false;
      sql = value.text;
      return true;
    case Kind::Text:
      sql = SqlStringLiteral(value.text);
      return true;
    case Kind::CurrentDate:
      sql = "current_date";
      return true;
    case Kind::CurrentTime:
      sql = "current_time";
      return true;
    case Kind::CurrentTimestamp:
      sql = "current_timestamp";
      return true;
    // Returns false with `sql` left as the caller passed it.
    case Kind::None:
    case Kind::Expression:
      break;
  }
  return false;
}

}  // namespace tarlic
