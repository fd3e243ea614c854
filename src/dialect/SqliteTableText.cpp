#include "dialect/SqliteTableText.h"

#include <cctype>
#include <cstddef>

#include "util/Strings.h"

namespace tarlic {

namespace {

struct Token {
  std::string_view text;  // as written, quotes included
  size_t begin = 0;
  size_t end = 0;
  bool word = false;    // a bare word (keyword or name)
  bool quoted = false;  // a name in "", ``, or []
};

// SQLite's tokens as far as the structure of the statement needs them: names, quoted names,
// string literals and single punctuation; comments and blanks dropped.
std::vector<Token> Tokens(std::string_view sql) {
  std::vector<Token> tokens;
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const size_t close = sql.find("*/", i + 2);
      i = close == std::string_view::npos ? n : close + 2;
      continue;
    }
    Token token;
    token.begin = i;
    if (c == '"' || c == '`' || c == '[' || c == '\'') {
      const char close = c == '[' ? ']' : static_cast<char>(c);
      ++i;
      while (i < n) {
        if (sql[i] == close) {
          // A doubled quote stands for itself; brackets have no escape.
          if (close != ']' && i + 1 < n && sql[i + 1] == close) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      token.quoted = c != '\'';
    } else if (std::isalnum(c) || c == '_' || c == '$' || c >= 0x80) {
      while (i < n) {
        const unsigned char d = static_cast<unsigned char>(sql[i]);
        if (!(std::isalnum(d) || d == '_' || d == '$' || d >= 0x80)) break;
        ++i;
      }
      token.word = true;
    } else {
      ++i;
    }
    token.end = i;
    token.text = sql.substr(token.begin, token.end - token.begin);
    tokens.push_back(token);
  }
  return tokens;
}

// A name token without its quotes.
std::string NameOf(const Token& token) {
  if (!token.quoted) return std::string(token.text);
  const char close = token.text.front() == '[' ? ']' : token.text.front();
  std::string name;
  std::string_view inner = token.text.substr(1);
  if (!inner.empty() && inner.back() == close) inner.remove_suffix(1);
  for (size_t i = 0; i < inner.size(); ++i) {
    name.push_back(inner[i]);
    if (close != ']' && inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close) ++i;
  }
  return name;
}

bool Is(const Token& token, std::string_view keyword) {
  return token.word && SameText(token.text, keyword);
}

bool IsPunct(const Token& token, char c) {
  return !token.word && !token.quoted && token.text.size() == 1 && token.text[0] == c;
}

// The index just past the parenthesis group that starts at `open` (a "(" token).
size_t PastGroup(const std::vector<Token>& tokens, size_t open, size_t end) {
  int depth = 0;
  for (size_t i = open; i < end; ++i) {
    if (IsPunct(tokens[i], '(')) ++depth;
    if (IsPunct(tokens[i], ')') && --depth == 0) return i + 1;
  }
  return end;
}

// The first name of each comma-separated part of the group at `open`: "(a collate nocase,
// b desc)" names a and b.
std::vector<std::string> GroupNames(const std::vector<Token>& tokens, size_t open, size_t end) {
  std::vector<std::string> names;
  const size_t past = PastGroup(tokens, open, end);
  bool partStart = true;
  int depth = 0;
  for (size_t i = open + 1; i + 1 < past; ++i) {
    if (IsPunct(tokens[i], '(')) ++depth;
    if (IsPunct(tokens[i], ')')) --depth;
    if (depth == 0 && IsPunct(tokens[i], ',')) {
      partStart = true;
      continue;
    }
    if (partStart && depth == 0 && (tokens[i].word || tokens[i].quoted))
      names.push_back(NameOf(tokens[i]));
    partStart = false;
  }
  return names;
}

class Reader {
 public:
  Reader(std::string_view sql, SqliteTableText& out) : sql_(sql), tokens_(Tokens(sql)), out_(out) {}

  void Read() {
    size_t open = 0;
    while (open < tokens_.size() && !IsPunct(tokens_[open], '(')) ++open;
    if (open == tokens_.size()) return;
    const size_t past = PastGroup(tokens_, open, tokens_.size());
    // The definitions between the commas at the outer level.
    size_t start = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i < past; ++i) {
      if (IsPunct(tokens_[i], '(')) ++depth;
      const bool last = i + 1 == past;
      if (IsPunct(tokens_[i], ')')) --depth;
      if ((depth == 0 && IsPunct(tokens_[i], ',')) || last) {
        if (i > start) Definition(start, i);
        start = i + 1;
      }
    }
  }

 private:
  bool StartsTableConstraint(const Token& token) const {
    return Is(token, "CONSTRAINT") || Is(token, "PRIMARY") || Is(token, "UNIQUE") ||
           Is(token, "CHECK") || Is(token, "FOREIGN");
  }

  // One column definition or one table constraint, tokens [begin, end).
  void Definition(size_t begin, size_t end) {
    const bool table = StartsTableConstraint(tokens_[begin]);
    const std::vector<std::string> column =
        table ? std::vector<std::string>{} : std::vector<std::string>{NameOf(tokens_[begin])};
    std::string name;  // of the constraint being read
    for (size_t i = table ? begin : begin + 1; i < end; ++i) {
      const Token& token = tokens_[i];
      if (IsPunct(token, '(')) {
        i = PastGroup(tokens_, i, end) - 1;
        continue;
      }
      if (Is(token, "CONSTRAINT") && i + 1 < end) {
        name = NameOf(tokens_[++i]);
        continue;
      }
      if (Is(token, "AUTOINCREMENT")) out_.autoincrement = true;
      if (Is(token, "COLLATE") && !table && i + 1 < end) {
        out_.collations.push_back({column[0], NameOf(tokens_[++i])});
        name.clear();
        continue;
      }
      if (Is(token, "NOT") || Is(token, "DEFAULT") || Is(token, "GENERATED") || Is(token, "AS")) {
        name.clear();  // a constraint whose name nothing else keeps
        continue;
      }
      if (Is(token, "PRIMARY")) {
        out_.primaryKeyName = name;
      } else if (Is(token, "UNIQUE")) {
        out_.uniques.push_back({name, table ? NamesAfter(i, end) : column, {}});
      } else if (Is(token, "CHECK")) {
        const size_t open = i + 1;
        if (open < end && IsPunct(tokens_[open], '(')) {
          const size_t past = PastGroup(tokens_, open, end);
          out_.checks.push_back(
              {name, std::string(sql_.substr(tokens_[open].begin,
                                             tokens_[past - 1].end - tokens_[open].begin))});
          i = past - 1;
        }
      } else if (Is(token, "FOREIGN")) {
        // FOREIGN KEY (columns) REFERENCES table: the columns come before REFERENCES.
        out_.foreignKeys.push_back({name, NamesAfter(i, end), {}});
      } else if (Is(token, "REFERENCES") && i + 1 < end) {
        if (table && !out_.foreignKeys.empty() && out_.foreignKeys.back().refTable.empty()) {
          out_.foreignKeys.back().refTable = NameOf(tokens_[i + 1]);
        } else if (!table) {
          out_.foreignKeys.push_back({name, column, NameOf(tokens_[i + 1])});
        }
        ++i;
      } else {
        continue;
      }
      name.clear();
    }
  }

  // The names of the first parenthesis group after token `i`.
  std::vector<std::string> NamesAfter(size_t i, size_t end) const {
    while (i < end && !IsPunct(tokens_[i], '(')) ++i;
    return i < end ? GroupNames(tokens_, i, end) : std::vector<std::string>{};
  }

  std::string_view sql_;
  std::vector<Token> tokens_;
  SqliteTableText& out_;
};

}  // namespace

SqliteTableText ReadSqliteTableText(std::string_view createTable) {
  SqliteTableText text;
  Reader(createTable, text).Read();
  return text;
}

}  // namespace tarlic
