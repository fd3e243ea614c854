// A file of SQL cut into the statements a server runs one at a time, by the rules of that
// server's own command line client: what quotes text, what comments, what ends a statement
// and how a file changes its terminator (psql, mysql, isql, sqlite3, sqlplus, sqlcmd). The
// rules are data, one set per server, given by the server's dialect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Errors.h"

namespace tarlic {

struct SqlScriptRules {
  // Quoted text. '...' and "..." always quote, with the quote doubled inside.
  bool backslashEscapes = false;   // MySQL: a backslash takes the next character in '' and ""
  bool escapeStrings = false;      // PostgreSQL: E'...' takes backslash escapes
  bool dollarQuotes = false;       // PostgreSQL: $$...$$ and $tag$...$tag$
  bool backQuotes = false;         // `name`
  bool brackets = false;           // [name]
  bool alternativeQuotes = false;  // Firebird, Oracle: q'{...}' and the like

  // Comments: -- to the end of the line and /* */ always.
  bool nestedComments = false;         // PostgreSQL: /* /* */ */ is one comment
  bool hashComments = false;           // MySQL: # to the end of the line
  bool dashCommentNeedsBlank = false;  // MySQL: "--" is a comment only before a blank
  bool executableComments = false;     // MySQL: /*! ... */ is text the server runs

  // What ends a statement.
  enum class End : uint8_t {
    Terminator,  // the terminator, ";" until the file changes it
    GoLine,      // a line holding GO alone ends a batch, which the server takes whole
    SlashLine,   // ";", or a line holding "/" alone; a PL/SQL unit ends at the "/" line only
  };
  End end = End::Terminator;
  enum class TerminatorCommand : uint8_t {
    None,
    Delimiter,  // mysql: DELIMITER // on a line of its own
    SetTerm,    // isql: SET TERM ^ ; ended by the terminator in force
  };
  TerminatorCommand changeTerminator = TerminatorCommand::None;
  // PostgreSQL: a terminator inside parentheses ends nothing.
  bool parentheses = false;

  // Statements whose bodies hold terminators between BEGIN and END: CREATE (ALTER,
  // RECREATE) followed within its first words by one of `blockObjects`, or a statement
  // beginning with one of `blockStarts` (words joined by one blank). With the terminator
  // ";", such a statement ends only where its BEGIN ... END blocks are closed.
  std::vector<std::string_view> blockObjects;
  std::vector<std::string_view> blockStarts;

  // The client's own commands that the server does not know and that change nothing here,
  // whole statements in upper case with single blanks (isql's SET SQL DIALECT 3 heads every
  // script it extracts): left out.
  std::vector<std::string_view> clientCommands;

  // Whether one Execute may run several statements of a text, one after the other: where
  // the server's own interface takes a text of several statements in one call (sqlite3_exec,
  // MySQL's multi-statements). Elsewhere Execute sends one statement.
  bool severalPerExecute = false;
};

struct ScriptStatement {
  std::string text;  // without its terminator, leading comments and blanks
  int line = 0;      // of the text's first character, from 1
};

// A file that cannot be cut: a quote or comment left open, a DELIMITER without one.
class SqlScriptError : public Error {
 public:
  SqlScriptError(const std::string& message, int line) : Error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// The statements of `text` in order; statements that hold nothing but comments are left
// out. Raises SqlScriptError for a text that cannot be cut to its end.
std::vector<ScriptStatement> SplitSqlScript(std::string_view text, const SqlScriptRules& rules);

}  // namespace tarlic
