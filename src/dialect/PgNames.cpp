/*
 * Turns a name written in a script into a catalogue lookup, and builds the name the server would
 * generate for an unnamed index or constraint. A dotted name is split into parts that carry a
 * folded and a verbatim spelling; the lookup filters on the verbatim one in any case and ranks the
 * rows by both. The functions share no state and only return text, so running the SQL is up to the
 * caller.
 */
#include "dialect/PgNames.h"

#include "dialect/SqlQuoting.h"

namespace tarlic::pg {

// The result holds at least one part, so callers may use back() unchecked: an empty name gives one
// empty part, "a." gives "a" and an empty one.
std::vector<NamePart> SplitName(std::string_view name) {
  std::vector<NamePart> parts(1);
  bool quoted = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    NamePart& part = parts.back();
    if (quoted) {
      // A doubled quote has to be tested before a closing one, or it would end the quoted stretch.
      if (c == '"' && i + 1 < name.size() && name[i + 1] == '"') {
        part.read += '"';
        part.written += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        part.read += c;
        part.written += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == '.') {
      parts.emplace_back();
    } else {
      part.read += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
      part.written += c;
    }
  }
  return parts;
}

std::string Literal(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return SqlStringLiteral(text);
  std::string out = "E'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += c;
    out += c;
  }
  out += '\'';
  return out;
}

std::string MatchCondition(std::string_view column, const NamePart& part) {
  return "pg_catalog.lower(" + std::string(column) + ") = pg_catalog.lower(" +
         Literal(part.written) + ")";
}

// False sorts before true, hence desc. For Foo, the row foo comes first, then Foo, then FOO.
std::string MatchOrder(std::string_view column, const NamePart& part) {
  const std::string c(column);
  return "(" + c + " = " + Literal(part.read) + ") desc, (" + c + " = " + Literal(part.written) +
         ") desc";
}

std::string RelationOidSql(std::string_view name, std::string_view relkinds) {
  const std::vector<NamePart> parts = SplitName(name);
  if (parts.size() > 2 || parts.back().written.empty()) return {};
  std::string sql =
      "select c.oid from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
      "c.relnamespace where c.relkind in (" +
      std::string(relkinds) + ") and " + MatchCondition("c.relname", parts.back());
  std::string order;
  if (parts.size() == 2) {
    sql += " and " + MatchCondition("n.nspname", parts.front());
    order = MatchOrder("n.nspname", parts.front()) + ", ";
  } else {
    sql += " and n.nspname = pg_catalog.current_schema()";
  }
  order += MatchOrder("c.relname", parts.back());
  // The "C" collation keys break remaining ties, so that limit 1 picks the same row each time.
  return sql + " order by " + order + ", n.nspname collate \"C\", c.relname collate \"C\" limit 1";
}

namespace {

// The longest name the server keeps (NAMEDATALEN - 1); a longer one it cuts.
constexpr size_t kMaxNameBytes = 63;

// The first `bytes` of `text`, less the bytes of a UTF-8 character cut in two.
std::string_view ClipUtf8(std::string_view text, size_t bytes) {
  // This return also keeps text[bytes] below within range.
  if (bytes >= text.size()) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

}  // namespace

std::string ObjectName(std::string_view table, const std::vector<std::string>& columns,
                       std::string_view label) {
  // The columns joined as the server joins them: it stops adding names once the text has
  // reached the length of a name.
  std::string joined;
  for (const std::string& column : columns) {
    if (!joined.empty()) joined += '_';
    joined += ClipUtf8(column, kMaxNameBytes);
    if (joined.size() > kMaxNameBytes) break;
  }
  const size_t overhead = label.size() + 1 + (columns.empty() ? 0 : 1);
  const size_t avail = kMaxNameBytes - overhead;
  size_t tableChars = table.size();
  size_t columnChars = joined.size();
  // The longer part gives up a byte at a time, the columns on a tie. With label "idx" 58 bytes are
  // available, so 40 and 30 become 29 and 29.
  while (tableChars + columnChars > avail) {
    if (tableChars > columnChars) {
      --tableChars;
    } else {
      --columnChars;
    }
  }
  std::string name(ClipUtf8(table, tableChars));
  if (!columns.empty()) name += "_" + std::string(ClipUtf8(joined, columnChars));
  return name + "_" + std::string(label);
}

}  // namespace tarlic::pg
