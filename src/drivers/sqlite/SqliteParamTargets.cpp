/*
 * Works out, for an INSERT, REPLACE, UPDATE or DELETE, which table column a bound placeholder
 * feeds, so that its declared type and NOT NULL flag can guide the binding. The SQL text is first
 * cut into a flat token list, in which placeholders carry the index SQLite gave them. One forward
 * pass then reads the statement head to learn schema, table and alias, and pairs placeholders with
 * columns by their position in VALUES rows or beside an equals sign. It is pattern matching, not a
 * parser: a position it does not recognise leaves the entry unknown, as do statements that start
 * with another word.
 */
#include "drivers/sqlite/SqliteParamTargets.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "drivers/sqlite/SqliteHandles.h"
#include "util/Strings.h"

namespace tarlic::driver::sqlite {
namespace {

// Literal covers strings and numbers alike; Name is an identifier that was quoted, so it can't be
// mistaken for a keyword, which isWord() looks for among Word tokens only.
enum class Kind { Word, Name, Literal, Param, Op, Punct };

struct Token {
  Kind kind;
  std::string text;  // identifiers without their quotes; a placeholder as written
  int paramIndex = 0;
};

// The cast matters: isalnum on a negative char is undefined. Bytes from 0x80 up count as
// identifier characters, so a UTF-8 name stays one token.
bool IdentChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// Quoted text up to the closing `close`, a doubled closing character standing for itself.
size_t ReadQuoted(std::string_view sql, size_t i, char close, std::string& out) {
  // Expects i on the opening quote and returns the position after the closing one: 'it''s' yields
  // it's. Brackets have no doubled form, so the first ] ends the name. Unterminated text runs to
  // the end of sql.
  for (++i; i < sql.size(); ++i) {
    if (sql[i] == close) {
      if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
        out.push_back(close);
        ++i;
        continue;
      }
      return i + 1;
    }
    out.push_back(sql[i]);
  }
  return i;
}

std::vector<Token> Tokenize(std::string_view sql, sqlite3_stmt* stmt) {
  std::vector<Token> tokens;
  int lastIndex = 0;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      i = sql.find('\n', i);
      if (i == std::string_view::npos) i = sql.size();
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      i = sql.find("*/", i + 2);
      i = i == std::string_view::npos ? sql.size() : i + 2;
    } else if (c == '\'') {
      Token t{Kind::Literal, {}};
      i = ReadQuoted(sql, i, '\'', t.text);
      tokens.push_back(std::move(t));
    } else if (c == '"' || c == '`' || c == '[') {
      Token t{Kind::Name, {}};
      i = ReadQuoted(sql, i, c == '[' ? ']' : c, t.text);
      tokens.push_back(std::move(t));
    } else if (c == '?' || ((c == ':' || c == '@' || c == '$') && i + 1 < sql.size() &&
                            IdentChar(sql[i + 1]))) {
      size_t start = i++;
      while (i < sql.size() && IdentChar(sql[i])) ++i;
      Token t{Kind::Param, std::string(sql.substr(start, i - start))};
      // Numbering as SQLite does it: "?" takes the next number after the largest so far,
      // "?NNN" and names have their own (a repeated name shares its number).
      t.paramIndex =
          t.text == "?" ? lastIndex + 1 : sqlite3_bind_parameter_index(stmt, t.text.c_str());
      // The maximum keeps a repeated name from winding the count back: in ":a, ?, :a, ?" the
      // indexes are 1, 2, 1, 3, where the last one would otherwise come out as 2.
      lastIndex = std::max(lastIndex, t.paramIndex);
      tokens.push_back(std::move(t));
    } else if (IdentChar(c)) {
      size_t start = i;
      while (i < sql.size() && IdentChar(sql[i])) ++i;
      bool number = std::isdigit(static_cast<unsigned char>(c));
      tokens.push_back(
          {number ? Kind::Literal : Kind::Word, std::string(sql.substr(start, i - start))});
    } else if (c == '=' || c == '<' || c == '>' || c == '!') {
      size_t start = i++;
      // Two-character operators stay whole, so that the = inside <= or != is not taken for an
      // equality by scanComparisons().
      if (i < sql.size() && (sql[i] == '=' || sql[i] == '>')) ++i;
      tokens.push_back({Kind::Op, std::string(sql.substr(start, i - start))});
    } else {
      tokens.push_back({Kind::Punct, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

// Walks the tokens once with the cursor p_, which each reading step leaves behind what it
// consumed. Cursor, names and conflict marks are not reset, so an instance serves a single run().
// It keeps references to the tokens and targets, which must outlive it.
class Resolver {
 public:
  Resolver(sqlite3* db, const std::vector<Token>& tokens, std::vector<ParamTarget>& targets)
      : db_(db), t_(tokens), targets_(targets) {}

  void run() {
    if (isWord("INSERT") || isWord("REPLACE")) {
      ++p_;
      skipConflictClause();
      if (!isWord("INTO")) return;
      ++p_;
      if (!readTable()) return;
      std::vector<std::string> columns;
      if (isPunct("(")) {
        ++p_;
        while (p_ < t_.size() && !isPunct(")")) {
          if (isName()) columns.push_back(t_[p_].text);
          ++p_;
        }
        ++p_;
      } else {
        // Without a column list the VALUES items match the table's own columns by position.
        columns = tableColumns();
      }
      // Only VALUES rows are followed; the placeholders of an INSERT ... SELECT belong to
      // the query's own tables.
      if (!isWord("VALUES")) return;
      ++p_;
      readValueRows(columns);
      if (isWord("ON")) scanComparisons();  // the SET list of an upsert
    } else if (isWord("UPDATE")) {
      ++p_;
      skipConflictClause();
      if (readTable()) scanComparisons();
    } else if (isWord("DELETE")) {
      ++p_;
      if (!isWord("FROM")) return;
      ++p_;
      if (readTable()) scanComparisons();
    }
  }

 private:
  // p_ may step beyond the last token on short or odd input; this bounds check makes the tests
  // built on it answer false there.
  bool at(Kind kind) const { return p_ < t_.size() && t_[p_].kind == kind; }
  bool isWord(std::string_view w) const { return at(Kind::Word) && SameText(t_[p_].text, w); }
  bool isPunct(std::string_view s) const { return at(Kind::Punct) && t_[p_].text == s; }
  bool isName() const { return at(Kind::Word) || at(Kind::Name); }

  void skipConflictClause() {
    // Skips two tokens, OR and its action, as in "UPDATE OR IGNORE t".
    if (isWord("OR")) p_ += 2;
  }

  // [schema "."] table [[AS] alias]
  bool readTable() {
    if (!isName()) return false;
    table_ = t_[p_++].text;
    if (isPunct(".") && p_ + 1 < t_.size()) {
      ++p_;
      if (!isName()) return false;
      // The name read first turns out to be the schema once a dot follows: for main.t, table_
      // holds "main" until it moves here and "t" takes its place.
      schema_ = std::move(table_);
      table_ = t_[p_++].text;
    }
    if (isWord("AS")) ++p_;
    // A bare name after the table is its alias unless it is a keyword that opens the next clause;
    // without this list "UPDATE t SET" would give t the alias SET.
    if (isName() && !isWord("SET") && !isWord("WHERE") && !isWord("VALUES") && !isWord("DEFAULT") &&
        !isWord("SELECT") && !isWord("INDEXED") && !isWord("NOT") && !isWord("RETURNING") &&
        !isWord("ON"))
      alias_ = t_[p_++].text;
    return true;
  }

  void readValueRows(const std::vector<std::string>& columns) {
    while (isPunct("(")) {
      ++p_;
      size_t item = 0;
      int depth = 0;
      size_t itemStart = p_;
      for (; p_ < t_.size(); ++p_) {
        bool closing = isPunct(")") && depth == 0;
        if ((isPunct(",") && depth == 0) || closing) {
          // Only an item that is a lone placeholder takes the column's type. In "(?, abs(?), ?)"
          // items 0 and 2 are matched; item 1 spans four tokens and is passed over, yet still
          // counts, so the third placeholder gets columns[2]. Surplus items have no column and are
          // ignored.
          if (p_ == itemStart + 1 && t_[itemStart].kind == Kind::Param && item < columns.size())
            target(t_[itemStart].paramIndex, columns[item]);
          ++item;
          itemStart = p_ + 1;
          if (closing) break;
        } else if (isPunct("(")) {
          ++depth;
        } else if (isPunct(")")) {
          --depth;
        }
      }
      ++p_;
      if (!isPunct(",")) return;
      ++p_;
    }
  }

  // "column = ?" and "? = column" anywhere outside sub-queries, the column written bare or
  // qualified by the table or its alias. Once an UPDATE ... FROM brings in other tables, a
  // bare name may be theirs, so only qualified ones count.
  void scanComparisons() {
    std::vector<bool> subquery;  // one entry per open parenthesis
    for (; p_ < t_.size(); ++p_) {
      if (isPunct("(")) {
        bool select = p_ + 1 < t_.size() && t_[p_ + 1].kind == Kind::Word &&
                      (SameText(t_[p_ + 1].text, "SELECT") || SameText(t_[p_ + 1].text, "WITH") ||
                       SameText(t_[p_ + 1].text, "VALUES"));
        // A parenthesis inside a sub-query inherits its mark, so "(SELECT x FROM u WHERE (y = ?))"
        // is skipped to its outer end, while plain grouping as in "(a = ?)" is still searched.
        subquery.push_back(select || (!subquery.empty() && subquery.back()));
        continue;
      }
      if (isPunct(")")) {
        if (!subquery.empty()) subquery.pop_back();
        continue;
      }
      if (!subquery.empty() && subquery.back()) continue;
      // The FROM of a DELETE was consumed by run() before this scan, so it does not switch bare
      // names off.
      if (isWord("FROM")) bareNames_ = false;
      if (!at(Kind::Op) || (t_[p_].text != "=" && t_[p_].text != "==")) continue;
      if (p_ + 1 < t_.size() && t_[p_ + 1].kind == Kind::Param) {
        if (auto column = columnEndingAt(p_)) target(t_[p_ + 1].paramIndex, *column);
      } else if (p_ > 0 && t_[p_ - 1].kind == Kind::Param) {
        if (auto column = columnStartingAt(p_ + 1)) target(t_[p_ - 1].paramIndex, *column);
      }
    }
  }

  bool ownQualifier(const std::string& q) const {
    return SameText(q, table_) || (!alias_.empty() && SameText(q, alias_));
  }

  std::optional<std::string> columnEndingAt(size_t op) const {
    if (op == 0 || (t_[op - 1].kind != Kind::Word && t_[op - 1].kind != Kind::Name))
      return std::nullopt;
    size_t nameAt = op - 1;
    // Reads backwards from the operator: in "t.a = ?" with the operator at token 3, the name is
    // token 2, the dot 1 and the qualifier 0. Another table's qualifier, such as excluded in an
    // upsert, yields no column.
    if (nameAt >= 2 && t_[nameAt - 1].kind == Kind::Punct && t_[nameAt - 1].text == ".") {
      if (!ownQualifier(t_[nameAt - 2].text)) return std::nullopt;
    } else if (!bareNames_) {
      return std::nullopt;
    }
    return t_[nameAt].text;
  }

  std::optional<std::string> columnStartingAt(size_t at) const {
    if (at >= t_.size() || (t_[at].kind != Kind::Word && t_[at].kind != Kind::Name))
      return std::nullopt;
    if (at + 2 < t_.size() && t_[at + 1].kind == Kind::Punct && t_[at + 1].text == ".") {
      if (!ownQualifier(t_[at].text)) return std::nullopt;
      return t_[at + 2].text;
    }
    if (!bareNames_) return std::nullopt;
    return t_[at].text;
  }

  void target(int index, const std::string& column) {
    // An index of 0 comes from sqlite3_bind_parameter_index when the statement has no parameter of
    // that name; such a token is dropped.
    if (index < 1 || static_cast<size_t>(index) > targets_.size()) return;
    ParamTarget& t = targets_[static_cast<size_t>(index) - 1];
    // A named placeholder that stands for two different columns has no one type.
    if (conflicts_.empty()) conflicts_.resize(targets_.size());
    if (conflicts_[static_cast<size_t>(index) - 1]) return;
    if (t.known) {
      if (!SameText(t.column, column)) {
        t = ParamTarget{};
        // The mark must outlast the cleared entry. With :v used for columns a, b and a again, the
        // second use clears the target, and without the mark the third would set it to a once
        // more.
        conflicts_[static_cast<size_t>(index) - 1] = true;
      }
      return;
    }
    const char* declared = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    // SQLite has the last word on whether the name is a column: if the lookup fails, the target
    // stays unknown and can still be filled by a later use. A null schema lets SQLite search the
    // attached databases.
    if (sqlite3_table_column_metadata(db_, schema_.empty() ? nullptr : schema_.c_str(),
                                      table_.c_str(), column.c_str(), &declared, &collation,
                                      &notNull, &primaryKey, &autoIncrement) != SQLITE_OK)
      return;
    t.known = true;
    t.column = column;
    t.declaredType = declared ? declared : "";
    t.notNull = notNull != 0;
  }

  // The columns an INSERT without a column list fills, in table order.
  std::vector<std::string> tableColumns() const {
    std::vector<std::string> columns;
    StatementHandle stmt;
    const char* sql = schema_.empty() ? "SELECT name FROM pragma_table_info(?1)"
                                      : "SELECT name FROM pragma_table_info(?1, ?2)";
    // On failure the list is empty, so no VALUES item finds a column and the placeholders keep
    // their natural binding.
    if (sqlite3_prepare_v2(db_, sql, -1, stmt.out(), nullptr) != SQLITE_OK) return columns;
    // SQLITE_STATIC makes no copy; table_ and schema_ are members left untouched until stmt is
    // finalized on return.
    sqlite3_bind_text(stmt.get(), 1, table_.c_str(), -1, SQLITE_STATIC);
    if (!schema_.empty()) sqlite3_bind_text(stmt.get(), 2, schema_.c_str(), -1, SQLITE_STATIC);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW)
      columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    return columns;
  }

  sqlite3* db_;
  const std::vector<Token>& t_;
  std::vector<ParamTarget>& targets_;
  size_t p_ = 0;
  std::string schema_, table_, alias_;
  bool bareNames_ = true;
  std::vector<bool> conflicts_;
};

}  // namespace

std::vector<ParamTarget> ResolveParamTargets(sqlite3* db, sqlite3_stmt* stmt,
                                             std::string_view sql) {
  // The count is the largest parameter index, not the number of placeholders: a lone ?5 gives five
  // entries, and the four unused ones stay unknown.
  std::vector<ParamTarget> targets(static_cast<size_t>(sqlite3_bind_parameter_count(stmt)));
  if (targets.empty()) return targets;
  std::vector<Token> tokens = Tokenize(sql, stmt);
  Resolver(db, tokens, targets).run();
  return targets;
}

}  // namespace tarlic::driver::sqlite
