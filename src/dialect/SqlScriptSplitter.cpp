#include "dialect/SqlScriptSplitter.h"

#include <algorithm>

#include "util/Strings.h"

namespace tarlic {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || u >= 0x80;
}

bool IsTagStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool Contains(const std::vector<std::string_view>& words, std::string_view word) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return w == word; });
}

// The words of a statement's head, in upper case: enough to tell a statement with a body of
// blocks from the rest.
constexpr size_t kHeadWords = 6;

class Splitter {
 public:
  Splitter(std::string_view text, const SqlScriptRules& rules) : s_(text), rules_(rules) {
    lineStarts_.push_back(0);
    for (size_t i = 0; i < s_.size(); ++i)
      if (s_[i] == '\n') lineStarts_.push_back(i + 1);
  }

  std::vector<ScriptStatement> Run() {
    size_t i = 0;
    while (i < s_.size()) {
      if (start_ == npos) {
        i = BeforeStatement(i);
        continue;
      }
      if (AtLineStart(i) && EndsAtLine(i)) {
        Emit(i);
        i = LineEnd(i);
        continue;
      }
      if (const size_t end = CommentEnd(i); end != i) {
        i = end;
        continue;
      }
      const char c = s_[i];
      if (const size_t end = QuotedEnd(i); end != i) {
        i = end;
        continue;
      }
      if (IsWordChar(c)) {
        size_t end = i;
        while (end < s_.size() && IsWordChar(s_[end])) ++end;
        const std::string_view word = s_.substr(i, end - i);
        if (end < s_.size() && s_[end] == '\'' && PrefixedQuote(word)) {
          i = PrefixedQuoteEnd(word, end);
          continue;
        }
        Word(word);
        i = end;
        continue;
      }
      if (c == '(') ++parens_;
      if (c == ')' && parens_ > 0) --parens_;
      if (rules_.end != SqlScriptRules::End::GoLine &&
          s_.compare(i, terminator_.size(), terminator_) == 0 && EndsHere()) {
        Emit(i);
        i += terminator_.size();
        continue;
      }
      ++i;
    }
    if (start_ != npos) Emit(s_.size());
    return std::move(out_);
  }

 private:
  static constexpr size_t npos = std::string_view::npos;

  int LineOf(size_t pos) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos) -
                            lineStarts_.begin());
  }
  bool AtLineStart(size_t i) const { return i == 0 || s_[i - 1] == '\n'; }
  size_t LineEnd(size_t i) const {
    const size_t eol = s_.find('\n', i);
    return eol == npos ? s_.size() : eol + 1;
  }
  std::string_view LineText(size_t i) const { return Trim(s_.substr(i, LineEnd(i) - i)); }
  static std::string_view Trim(std::string_view t) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
  }

  // A line that by itself ends the statement before it (sqlcmd's GO, sqlplus's "/").
  bool EndsAtLine(size_t i) const {
    if (rules_.end == SqlScriptRules::End::GoLine) return SameText(LineText(i), "GO");
    if (rules_.end == SqlScriptRules::End::SlashLine) return LineText(i) == "/";
    return false;
  }

  // Between statements: blanks, comments, the lines that change the terminator, and the
  // lines that end an empty statement are passed over; anything else starts a statement.
  size_t BeforeStatement(size_t i) {
    if (IsBlank(s_[i])) return i + 1;
    if (!(rules_.executableComments && ExecutableCommentAt(i))) {
      if (const size_t end = CommentEnd(i); end != i) return end;
    }
    if (AtLineStart(i) && EndsAtLine(i)) return LineEnd(i);
    if (rules_.changeTerminator == SqlScriptRules::TerminatorCommand::Delimiter &&
        s_.size() - i > 9 && SameText(s_.substr(i, 9), "DELIMITER") && IsBlank(s_[i + 9])) {
      const size_t eol = LineEnd(i);
      std::string_view rest = Trim(s_.substr(i + 9, eol - i - 9));
      size_t n = 0;
      while (n < rest.size() && !IsBlank(rest[n])) ++n;
      if (n == 0) throw SqlScriptError("DELIMITER names no delimiter", LineOf(i));
      terminator_.assign(rest.substr(0, n));
      return eol;
    }
    start_ = i;
    return i;
  }

  bool ExecutableCommentAt(size_t i) const {
    return s_.compare(i, 3, "/*!") == 0 || s_.compare(i, 4, "/*M!") == 0;
  }

  // End of a comment that starts at `i`, or `i` when none does.
  size_t CommentEnd(size_t i) const {
    const char c = s_[i];
    const char next = i + 1 < s_.size() ? s_[i + 1] : '\0';
    if ((c == '-' && next == '-') || (c == '#' && rules_.hashComments)) {
      if (c == '-' && rules_.dashCommentNeedsBlank && i + 2 < s_.size() && !IsBlank(s_[i + 2]))
        return i;
      const size_t eol = s_.find('\n', i);
      return eol == npos ? s_.size() : eol;
    }
    if (c == '/' && next == '*') {
      int depth = 0;
      for (size_t j = i; j + 1 < s_.size(); ++j) {
        if (s_[j] == '/' && s_[j + 1] == '*' && (depth == 0 || rules_.nestedComments)) {
          ++depth;
          ++j;
        } else if (s_[j] == '*' && s_[j + 1] == '/') {
          if (--depth == 0) return j + 2;
          ++j;
        }
      }
      throw SqlScriptError("the comment that opens here is not closed", LineOf(i));
    }
    return i;
  }

  // End of quoted text that starts at `i`, or `i` when none does.
  size_t QuotedEnd(size_t i) const {
    const char c = s_[i];
    if (c == '\'' || c == '"') return QuoteRunEnd(i, c, rules_.backslashEscapes);
    if (c == '`' && rules_.backQuotes) return QuoteRunEnd(i, '`', false);
    if (c == '[' && rules_.brackets) return QuoteRunEnd(i, ']', false);
    if (c == '$' && rules_.dollarQuotes) return DollarQuoteEnd(i);
    return i;
  }

  // A run from the opening character at `i` to `close`; a doubled `close` stands for itself.
  size_t QuoteRunEnd(size_t i, char close, bool backslash) const {
    for (size_t j = i + 1; j < s_.size(); ++j) {
      if (backslash && s_[j] == '\\') {
        ++j;
        continue;
      }
      if (s_[j] != close) continue;
      if (j + 1 < s_.size() && s_[j + 1] == close) {
        ++j;
        continue;
      }
      return j + 1;
    }
    throw SqlScriptError("the quoted text that opens here is not closed", LineOf(i));
  }

  // $$ or $tag$ up to the same tag again; a "$" that opens no tag ($1) is an ordinary one.
  size_t DollarQuoteEnd(size_t i) const {
    size_t j = i + 1;
    if (j < s_.size() && IsTagStart(s_[j])) {
      while (j < s_.size() && IsWordChar(s_[j]) && s_[j] != '$') ++j;
    }
    if (j >= s_.size() || s_[j] != '$') return i;
    const std::string_view tag = s_.substr(i, j + 1 - i);
    const size_t close = s_.find(tag, j + 1);
    if (close == npos)
      throw SqlScriptError(
          "the dollar-quoted text " + std::string(tag) + " that opens here is not closed",
          LineOf(i));
    return close + tag.size();
  }

  // A word that makes the quote right behind it a string of another kind: E'' with backslash
  // escapes, q'{...}' with a delimiter of its own.
  bool PrefixedQuote(std::string_view word) const {
    if (rules_.escapeStrings && SameText(word, "E")) return true;
    return rules_.alternativeQuotes && (SameText(word, "Q") || SameText(word, "NQ"));
  }
  size_t PrefixedQuoteEnd(std::string_view word, size_t quote) const {
    if (!SameText(word.substr(word.size() - 1), "Q")) return QuoteRunEnd(quote, '\'', true);
    if (quote + 1 >= s_.size())
      throw SqlScriptError("the quoted text that opens here is not closed", LineOf(quote));
    const char open = s_[quote + 1];
    const char close = open == '('   ? ')'
                       : open == '[' ? ']'
                       : open == '{' ? '}'
                       : open == '<' ? '>'
                                     : open;
    for (size_t j = quote + 2; j + 1 < s_.size(); ++j)
      if (s_[j] == close && s_[j + 1] == '\'') return j + 2;
    throw SqlScriptError("the quoted text that opens here is not closed", LineOf(quote));
  }

  // Follows the blocks of a statement's body: BEGIN and CASE open one, END closes one, but
  // END IF, END LOOP, END WHILE and END REPEAT close what opened no block here.
  void Word(std::string_view word) {
    if (rules_.blockObjects.empty() && rules_.blockStarts.empty()) return;
    const std::string up = UpperCase(word);
    if (pendingEnd_) {
      pendingEnd_ = false;
      if (up == "IF" || up == "LOOP" || up == "WHILE" || up == "REPEAT") return;
      if (depth_ > 0) --depth_;
      if (up == "CASE") return;
    }
    if (head_.size() < kHeadWords) {
      head_.push_back(up);
      if (!block_) block_ = BlockHead();
    }
    if (up == "BEGIN" || up == "CASE") {
      if (up == "BEGIN" && depth_ == 0) awaitBlock_ = false;
      ++depth_;
    } else if (up == "END") {
      pendingEnd_ = true;
    } else if (up == "DECLARE" && depth_ == 0) {
      // Firebird declares a body's variables ahead of its BEGIN, each ended by ";".
      awaitBlock_ = true;
    }
  }

  bool BlockHead() const {
    for (std::string_view start : rules_.blockStarts) {
      std::string joined;
      for (const std::string& w : head_) {
        if (!joined.empty()) joined += ' ';
        joined += w;
        if (joined == start) return true;
      }
    }
    if (head_.empty()) return false;
    const std::string& verb = head_.front();
    const bool creates =
        verb == "CREATE" || verb == "RECREATE" ||
        (verb == "ALTER" && rules_.changeTerminator == SqlScriptRules::TerminatorCommand::SetTerm);
    if (!creates) return false;
    for (size_t k = 1; k < head_.size(); ++k)
      if (Contains(rules_.blockObjects, head_[k])) return true;
    return false;
  }

  bool EndsHere() {
    if (pendingEnd_) {
      pendingEnd_ = false;
      if (depth_ > 0) --depth_;
    }
    if (rules_.end == SqlScriptRules::End::SlashLine) return !block_ && terminator_ == ";";
    if (rules_.parentheses && parens_ > 0) return false;
    if (block_ && terminator_ == ";" && (depth_ > 0 || awaitBlock_)) return false;
    return true;
  }

  void Emit(size_t end) {
    const std::string_view text = Trim(s_.substr(start_, end - start_));
    const int line = LineOf(start_);
    start_ = npos;
    head_.clear();
    block_ = pendingEnd_ = awaitBlock_ = false;
    depth_ = parens_ = 0;
    if (text.empty()) return;
    if (rules_.changeTerminator == SqlScriptRules::TerminatorCommand::SetTerm &&
        SetTerm(text, line))
      return;
    if (!rules_.clientCommands.empty() && Contains(rules_.clientCommands, Words(text))) return;
    out_.push_back({std::string(text), line});
  }

  // A statement's words in upper case, one blank between each two.
  static std::string Words(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (IsBlank(text[i])) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < text.size() && !IsBlank(text[end])) ++end;
      if (!out.empty()) out += ' ';
      out += UpperCase(text.substr(i, end - i));
      i = end;
    }
    return out;
  }

  // isql's SET TERM x (or SET TERMINATOR x), read once the terminator in force has ended it.
  bool SetTerm(std::string_view text, int line) {
    size_t i = 0;
    auto word = [&] {
      while (i < text.size() && IsBlank(text[i])) ++i;
      const size_t from = i;
      while (i < text.size() && !IsBlank(text[i])) ++i;
      return text.substr(from, i - from);
    };
    if (!SameText(word(), "SET")) return false;
    const std::string_view term = word();
    if (!SameText(term, "TERM") && !SameText(term, "TERMINATOR")) return false;
    const std::string_view next = word();
    if (next.empty() || !Trim(text.substr(i)).empty())
      throw SqlScriptError("SET TERM takes one terminator", line);
    terminator_.assign(next);
    return true;
  }

  std::string_view s_;
  const SqlScriptRules& rules_;
  std::vector<size_t> lineStarts_;
  std::vector<ScriptStatement> out_;
  std::string terminator_ = ";";

  // The statement being read.
  size_t start_ = npos;
  std::vector<std::string> head_;
  bool block_ = false;
  bool pendingEnd_ = false;
  bool awaitBlock_ = false;
  int depth_ = 0;
  int parens_ = 0;
};

}  // namespace

std::vector<ScriptStatement> SplitSqlScript(std::string_view text, const SqlScriptRules& rules) {
  return Splitter(text, rules).Run();
}

}  // namespace tarlic
