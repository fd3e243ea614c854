/*
 * Scans statement text without a full parser, to number its placeholders and to spot transaction
 * control. In the numbering pass each branch moves `end` past one token and the shared tail copies
 * that token unchanged, while a placeholder is written by its own branch and skips the tail. A
 * token left open runs to the end of the text. The transaction check looks at the first keyword
 * alone.
 */
#include "drivers/postgres/PostgresSql.h"

#include "dataset/SqlText.h"

namespace tarlic::driver::postgres {
namespace {

// Bytes from 0x80 up count as name characters, which keeps UTF-8 names whole; the cast matters
// where char is signed.
bool IdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IdentStart(char c) {
  return IdentChar(c) && !(c >= '0' && c <= '9');
}

// Length of the dollar-quote opening tag at `i` ("$$" or "$tag$"), 0 when there is none.
size_t DollarTag(std::string_view sql, size_t i) {
  if (i > 0 && IdentChar(sql[i - 1])) return 0;  // part of a name such as a$b
  size_t j = i + 1;
  if (j < sql.size() && sql[j] == '$') return 2;
  if (j >= sql.size() || !IdentStart(sql[j])) return 0;  // $1 is a parameter
  while (j < sql.size() && IdentChar(sql[j]) && sql[j] != '$') ++j;
  // For `$tag$` at i = 0 the loop stops at j = 4, giving 5: both dollars count.
  return j < sql.size() && sql[j] == '$' ? j - i + 1 : 0;
}

}  // namespace

std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int number = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    size_t end = i + 1;  // the end of the token that starts at i
    if (c == '\'') {
      // E'...' takes backslash escapes; elsewhere '' is the only escape.
      const bool escapes =
          i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !IdentChar(sql[i - 2]));
      while (end < sql.size()) {
        if (escapes && sql[end] == '\\') {
          // The escaped character goes with its backslash, so \' does not end the string. A
          // backslash at the very end overshoots, which the cap before the copy corrects.
          end += 2;
        } else if (sql[end] == '\'') {
          if (end + 1 < sql.size() && sql[end + 1] == '\'') {
            end += 2;
          } else {
            ++end;
            break;
          }
        } else {
          ++end;
        }
      }
    } else if (c == '"') {
      while (end < sql.size() && sql[end] != '"') ++end;
      // A doubled quote needs no case of its own: "a""b" passes as two adjacent quoted tokens.
      if (end < sql.size()) ++end;
    } else if (c == '-' && next == '-') {
      while (end < sql.size() && sql[end] != '\n') ++end;
    } else if (c == '/' && next == '*') {
      int depth = 1;
      end = i + 2;
      while (end < sql.size() && depth > 0) {
        if (sql[end] == '/' && end + 1 < sql.size() && sql[end + 1] == '*') {
          ++depth;
          end += 2;
        } else if (sql[end] == '*' && end + 1 < sql.size() && sql[end + 1] == '/') {
          --depth;
          end += 2;
        } else {
          ++end;
        }
      }
    } else if (c == '$') {
      if (const size_t tag = DollarTag(sql, i)) {
        // The search starts behind the opening tag, which would otherwise match itself.
        const size_t close = sql.find(sql.substr(i, tag), i + tag);
        end = close == std::string_view::npos ? sql.size() : close + tag;
      }
    } else if (c == '?') {
      out += '$';
      out += std::to_string(++number);
      ++i;
      continue;
    }
    if (end > sql.size()) end = sql.size();
    out.append(sql.substr(i, end - i));
    i = end;
  }
  return out;
}

bool ControlsTransaction(std::string_view sql) {
  const std::string word = FirstSqlKeyword(sql);
  for (std::string_view control :
       {"BEGIN", "START", "COMMIT", "END", "ROLLBACK", "ABORT", "SAVEPOINT", "RELEASE", "PREPARE"})
    if (word == control) return true;
  return false;
}

}  // namespace tarlic::driver::postgres
