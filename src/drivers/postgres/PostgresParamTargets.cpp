#include "drivers/postgres/PostgresParamTargets.h"

#include <charconv>

namespace tarlic::driver::postgres {
namespace {

// Name also covers keywords and bare numbers, since digits are name characters here; Other is a
// string literal.
enum class Kind { Name, Param, Punct, Other };

// `raw` points into the statement's text, so a token must not outlive it.
struct Token {
  Kind kind = Kind::Other;
  std::string_view raw;  // as written
  std::string name;      // Name: as the server names it
  size_t param = 0;      // Param: 1-based
};

// Bytes from 0x80 up count, which keeps a UTF-8 name in one piece.
bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

std::vector<Token> Tokens(std::string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '-' && next == '-') {
      while (i < sql.size() && sql[i] != '\n') ++i;
    } else if (c == '/' && next == '*') {
      const size_t end = sql.find("*/", i + 2);
      i = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (c == '\'') {
      size_t j = i + 1;
      // A doubled quote is skipped as a pair, so 'it''s' stays one token. An unterminated literal
      // runs to the end, where substr clamps the length.
      while (j < sql.size() && !(sql[j] == '\'' && (j + 1 >= sql.size() || sql[j + 1] != '\'')))
        j += sql[j] == '\'' ? 2 : 1;
      tokens.push_back({Kind::Other, sql.substr(i, j + 1 - i), {}, 0});
      i = j + 1;
    } else if (c == '"') {
      const size_t end = sql.find('"', i + 1);
      const size_t j = end == std::string_view::npos ? sql.size() : end;
      tokens.push_back(
          {Kind::Name, sql.substr(i, j + 1 - i), std::string(sql.substr(i + 1, j - i - 1)), 0});
      i = j + 1;
    } else if (c == '$' && next >= '0' && next <= '9') {
      size_t j = i + 1;
      size_t number = 0;
      // A number too large for size_t leaves `number` at 0, which no placeholder has, so it is
      // ignored later.
      auto [end, ec] = std::from_chars(sql.data() + j, sql.data() + sql.size(), number);
      j = static_cast<size_t>(end - sql.data());
      tokens.push_back({Kind::Param, sql.substr(i, j - i), {}, number});
      i = j;
    } else if (NameChar(c)) {
      size_t j = i;
      while (j < sql.size() && NameChar(sql[j])) ++j;
      Token t{Kind::Name, sql.substr(i, j - i), std::string(sql.substr(i, j - i)), 0};
      for (char& ch : t.name)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      tokens.push_back(std::move(t));
      i = j;
    } else {
      // One character each: ">=" gives two tokens, so "a >= $1" is not taken for "a = $1".
      tokens.push_back({Kind::Punct, sql.substr(i, 1), {}, 0});
      ++i;
    }
  }
  return tokens;
}

// A quoted word is an identifier, never a keyword.
bool Is(const Token& t, std::string_view word) {
  return t.kind == Kind::Name && t.raw.front() != '"' && t.name == word;
}
bool IsPunct(const Token& t, char c) {
  return t.kind == Kind::Punct && t.raw.front() == c;
}

// The table name starting at tokens[i] ("a", "a.b", quoted parts), as written; i moves
// past it.
std::string TableAt(const std::vector<Token>& tokens, size_t& i) {
  if (i >= tokens.size() || tokens[i].kind != Kind::Name) return {};
  const char* first = tokens[i].raw.data();
  const char* last = first + tokens[i].raw.size();
  ++i;
  while (i + 1 < tokens.size() && IsPunct(tokens[i], '.') && tokens[i + 1].kind == Kind::Name) {
    last = tokens[i + 1].raw.data() + tokens[i + 1].raw.size();
    i += 2;
  }
  // Both pointers lie in the same text, so anything written between the parts, blanks included, is
  // kept.
  return std::string(first, static_cast<size_t>(last - first));
}

}  // namespace

ParamTargets FindParamTargets(std::string_view sql, size_t count) {
  ParamTargets targets;
  targets.columns.resize(count);
  targets.places.resize(count);
  const std::vector<Token> tokens = Tokens(sql);
  if (tokens.empty()) return targets;
  auto assign = [&](size_t param, const std::string& column) {
    if (param >= 1 && param <= count) targets.columns[param - 1] = column;
  };

  size_t i = 0;
  if (Is(tokens[0], "insert") && tokens.size() > 2 && Is(tokens[1], "into")) {
    i = 2;
    targets.table = TableAt(tokens, i);
    std::vector<std::string> columns;
    const bool listed = i < tokens.size() && IsPunct(tokens[i], '(');
    if (listed) {
      for (++i; i < tokens.size() && !IsPunct(tokens[i], ')'); ++i)
        if (tokens[i].kind == Kind::Name) columns.push_back(tokens[i].name);
      ++i;
    }
    if (i < tokens.size() && Is(tokens[i], "values")) {
      ++i;
      // Each row of VALUES: a bare placeholder at position k stands for column k.
      while (i < tokens.size() && IsPunct(tokens[i], '(')) {
        size_t position = 0;
        int depth = 0;
        bool bare = true;
        size_t param = 0;
        for (++i; i < tokens.size(); ++i) {
          const Token& t = tokens[i];
          if (depth == 0 && (IsPunct(t, ',') || IsPunct(t, ')'))) {
            if (bare && param != 0 && position < columns.size()) assign(param, columns[position]);
            if (bare && !listed && param >= 1 && param <= count)
              targets.places[param - 1] = position + 1;
            ++position;
            bare = true;
            param = 0;
            if (IsPunct(t, ')')) break;
            continue;
          }
          if (IsPunct(t, '(')) ++depth;
          if (IsPunct(t, ')')) --depth;
          if (t.kind == Kind::Param && param == 0 && depth == 0)
            param = t.param;
          else
            bare = false;
        }
        ++i;
        if (i < tokens.size() && IsPunct(tokens[i], ',')) ++i;
      }
    }
  } else if (Is(tokens[0], "update")) {
    i = 1;
    if (i < tokens.size() && Is(tokens[i], "only")) ++i;
    targets.table = TableAt(tokens, i);
  } else if (Is(tokens[0], "delete") && tokens.size() > 2 && Is(tokens[1], "from")) {
    i = 2;
    targets.table = TableAt(tokens, i);
  } else {
    return targets;
  }
  // "column = $k" after the table's name, where $k is the whole right side (the next
  // token ends it): UPDATE's SET and the WHERE of UPDATE or DELETE.
  auto endsTerm = [&](size_t k) {
    if (k >= tokens.size()) return true;
    const Token& t = tokens[k];
    return IsPunct(t, ',') || IsPunct(t, ')') || IsPunct(t, ';') || Is(t, "where") ||
           Is(t, "and") || Is(t, "or") || Is(t, "returning") || Is(t, "from");
  };
  for (; i + 2 < tokens.size(); ++i) {
    const Token &a = tokens[i], &b = tokens[i + 1], &c = tokens[i + 2];
    if (a.kind != Kind::Name || !IsPunct(b, '=') || c.kind != Kind::Param) continue;
    if (i > 0 && IsPunct(tokens[i - 1], '.')) continue;  // a column of some other table
    if (endsTerm(i + 3)) assign(c.param, a.name);
  }
  return targets;
}

}  // namespace tarlic::driver::postgres
