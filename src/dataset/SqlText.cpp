/*
 * Reads just enough SQL to prepare a statement for a driver and to tell what it works on.
 * ParseSqlPlaceholders copies the text, turning named placeholders into "?" and collecting their
 * names in order. TableNameFromSql and FirstSqlKeyword run over the tokens that ForEachToken
 * yields. Both ways rely on QuotedEnd and CommentEnd, so that a placeholder or keyword inside a
 * literal or comment is not taken for a real one.
 */
#include "dataset/SqlText.h"

#include "util/Strings.h"

namespace tarlic {

namespace {

// Bytes from 0x80 up count as name characters, so a name with UTF-8 letters stays in one piece.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || u >= 0x80;
}

// End of a quoted run that starts at `pos` (the opening quote); a doubled quote is part of
// the run. Unterminated: the end of the text.
size_t QuotedEnd(std::string_view s, size_t pos) {
  const char q = s[pos];
  size_t i = pos + 1;
  while (i < s.size()) {
    if (s[i] == q) {
      // The pair is stepped over as one: 'it''s' ends at its fourth quote, not its second.
      if (i + 1 < s.size() && s[i + 1] == q) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return s.size();
}

// End of a comment starting at `pos`, or `pos` when none starts there.
size_t CommentEnd(std::string_view s, size_t pos) {
  if (s.compare(pos, 2, "--") == 0) {
    const size_t eol = s.find('\n', pos);
    return eol == std::string_view::npos ? s.size() : eol + 1;
  }
  if (s.compare(pos, 2, "/*") == 0) {
    const size_t end = s.find("*/", pos + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
  }
  return pos;
}

enum class TokenKind { Word, Quoted, Symbol };

// The text is a view into the statement, and a quoted name keeps its quotes there. Its separate
// kind stops a column called "from" from passing for the keyword.
struct Token {
  TokenKind kind;
  std::string_view text;
};

// Splits a statement into words, quoted identifiers and single symbols, dropping blanks,
// comments and string literals. Calls `f(token)` until it returns false.
template <typename F>
void ForEachToken(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (static_cast<unsigned char>(c) <= ' ') {
      ++i;
      continue;
    }
    // Tested before the symbols, or "--" would come out as two minus signs.
    if (const size_t end = CommentEnd(s, i); end != i) {
      i = end;
      continue;
    }
    if (c == '\'') {
      i = QuotedEnd(s, i);
      continue;
    }
    Token t;
    size_t end;
    if (c == '"' || c == '`') {  // MySQL and SQLite also quote names in back quotes
      end = QuotedEnd(s, i);
      t.kind = TokenKind::Quoted;
    } else if (IsNameChar(c)) {
      end = i;
      while (end < s.size() && IsNameChar(s[end])) ++end;
      t.kind = TokenKind::Word;
    } else {
      end = i + 1;
      t.kind = TokenKind::Symbol;
    }
    t.text = s.substr(i, end - i);
    i = end;
    if (!f(t)) return;
  }
}

}  // namespace

ParsedSql ParseSqlPlaceholders(std::string_view s) {
  ParsedSql out;
  out.driverText.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (const size_t end = CommentEnd(s, i); end != i) {
      out.driverText.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      const size_t end = QuotedEnd(s, i);
      out.driverText.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '?') {
      // The empty name marks a positional placeholder, which ParamBinding matches by its place
      // among the nameless ones.
      out.placeholders.emplace_back();
      out.driverText += '?';
      ++i;
      continue;
    }
    if (c == ':' && i + 1 < s.size()) {
      const char next = s[i + 1];
      // Both colons are consumed together; otherwise the second would start a placeholder named
      // integer.
      if (next == ':') {  // a cast such as value::integer
        out.driverText.append("::");
        i += 2;
        continue;
      }
      if (next == '"') {
        const size_t end = QuotedEnd(s, i + 1);
        std::string name(s.substr(i + 2, end - i - 2));
        // The cut still includes the closing quote: :"a""b" first gives a""b", then a""b here, and
        // a"b after the loop.
        if (!name.empty() && name.back() == '"') name.pop_back();
        std::string unquoted;
        for (size_t k = 0; k < name.size(); ++k) {  // "" inside stands for one quote
          unquoted += name[k];
          if (name[k] == '"' && k + 1 < name.size() && name[k + 1] == '"') ++k;
        }
        out.placeholders.push_back(std::move(unquoted));
        out.driverText += '?';
        i = end;
        continue;
      }
      // Digits count as well, so ":1" is a placeholder named 1. A colon before anything else, as
      // in ":=", is copied unchanged.
      if (IsNameChar(next)) {
        size_t end = i + 1;
        while (end < s.size() && IsNameChar(s[end])) ++end;
        out.placeholders.emplace_back(s.substr(i + 1, end - i - 1));
        out.driverText += '?';
        i = end;
        continue;
      }
    }
    out.driverText += c;
    ++i;
  }
  return out;
}

// Finds the name after the first from, into or update outside parentheses, dots and quotes
// included. In "select (select max(d) from a) from b.c x" the inner from is at depth 1 and
// skipped, and the alias x ends the name, giving "b.c". Empty when there is no such name.
std::string TableNameFromSql(std::string_view sql) {
  std::string result;
  int depth = 0;
  enum { Seeking, WantName, InName, AfterDot } state = Seeking;
  ForEachToken(sql, [&](const Token& t) {
    switch (state) {
      case Seeking:
        break;
      case WantName:
        if (t.kind == TokenKind::Word || t.kind == TokenKind::Quoted) {
          result.assign(t.text);
          state = InName;
          return true;
        }
        // Leaves the switch rather than returning, so that this same "(" is still counted in depth
        // below.
        state = Seeking;  // "from (select ...)": no table here, look further
        break;
      case InName:
        if (t.kind == TokenKind::Symbol && t.text == ".") {
          result += '.';
          state = AfterDot;
          return true;
        }
        return false;
      case AfterDot:
        if (t.kind == TokenKind::Word || t.kind == TokenKind::Quoted) {
          result.append(t.text);
          state = InName;
          return true;
        }
        return false;
    }
    if (t.kind == TokenKind::Symbol) {
      if (t.text == "(") ++depth;
      if (t.text == ")" && depth > 0) --depth;
    } else if (t.kind == TokenKind::Word && depth == 0 &&
               (SameText(t.text, "from") || SameText(t.text, "into") ||
                SameText(t.text, "update"))) {
      state = WantName;
    }
    return true;
  });
  // The name broke off after a dot, which is dropped.
  if (state == AfterDot && !result.empty()) result.pop_back();
  return result;
}

std::string FirstSqlKeyword(std::string_view sql) {
  std::string result;
  ForEachToken(sql, [&](const Token& t) {
    if (t.kind == TokenKind::Word) result = UpperCase(t.text);
    // Stops at the first token whatever it is, so a statement that opens with "(" yields an empty
    // string.
    return false;
  });
  return result;
}

}  // namespace tarlic
