/*
 * Decides whether a name can stand bare in SQL text, puts quotes round it when it cannot, and
 * takes such quotes off again. QuoteName asks ReadsUnquotedAs, which tests the shape of the text
 * first, then the reserved words, then the case folding. The words come from a NameRules value
 * that holds just a span, so the lists behind it have to live as long as the rules do. For that
 * reason each list is a static built on the first call of its function and left unchanged
 * afterwards. The search in those lists is binary, so their sorted, upper-case form is a condition
 * for right answers and not a matter of style.
 */
#include "dialect/NameRules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "util/Strings.h"

namespace tarlic {

namespace {

// Compares ranges instead of asking the C library, so the answer does not depend on the locale and
// a negative char does no harm. Bytes of a multi-byte UTF-8 character fail the test, so names with
// accented letters end up quoted.
bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The empty test has to come first, because text[0] is read right after it. "_A1" passes, "1A"
// fails on its first character, and "A$B" fails in the scan, so a name with a dollar sign gets
// quotes even where a server would take it bare.
bool IsPlainIdentifier(std::string_view text) {
  if (text.empty() || !(IsAsciiLetter(text[0]) || text[0] == '_')) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

bool IsReserved(const NameRules& rules, std::string_view text) {
  // The list is in upper case, so the text is raised to match: "select" is found as "SELECT"
  // whatever folding the rules name. An unsorted list would raise no error here; the search would
  // just miss words, and a reserved word would go out unquoted.
  const std::string upper = UpperCase(std::string(text));
  return std::binary_search(rules.reserved.begin(), rules.reserved.end(), upper);
}

using Words = std::vector<std::string_view>;

// The standard's words and `own`, sorted, each once.
Words WithStandard(std::span<const std::string_view> own) {
  // Copies the views, not the characters. The words are string literals, which last for the whole
  // program, so the views stay valid after this function returns.
  Words words(own.begin(), own.end());
  const auto standard = StandardReservedWords();
  words.insert(words.end(), standard.begin(), standard.end());
  // Sorting has to precede unique, which drops equal neighbours and nothing else. It also means
  // that the tables below may be written in any order. The comparison is by character code, the
  // same one the binary search uses: '_' comes after the capitals, so "IDENTITYCOL" sorts before
  // "IDENTITY_INSERT".
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

// clang-format off
// Firebird 3.0 Language Reference, "Reserved Words and Keywords": the reserved ones.
constexpr std::string_view kFirebirdWords[] = {
    "ADMIN", "AT", "AVG", "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "CHAR", "CHARACTER",
    "CHARACTER_LENGTH", "CHAR_LENGTH", "CLOSE", "CONNECT", "CORR", "COUNT", "COVAR_POP",
    "COVAR_SAMP", "CURRENT", "CURRENT_CONNECTION", "CURRENT_ROLE", "CURRENT_TRANSACTION", "DATE",
    "DAY", "DEC", "DECIMAL", "DELETING", "DETERMINISTIC", "DISCONNECT", "DOUBLE", "EXTERNAL",
    "EXTRACT", "FILTER", "FLOAT", "FUNCTION", "GDSCODE", "HOUR", "INSENSITIVE", "INSERTING", "INT",
    "INTEGER", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN", "MINUTE", "MONTH",
    "NATIONAL", "NCHAR", "NO", "NUMERIC", "OCTET_LENGTH", "ONLY", "OPEN", "OVER", "PARAMETER",
    "PLAN", "POSITION", "POST_EVENT", "PRECISION", "REAL", "RECORD_VERSION", "RECREATE",
    "RECURSIVE", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE",
    "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES", "RETURNS",
    "REVOKE", "ROW_COUNT", "SAVEPOINT", "SCROLL", "SECOND", "SENSITIVE", "SIMILAR", "SMALLINT",
    "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TIME", "TIMESTAMP", "TRIM",
    "UNKNOWN", "UPDATING", "UPPER", "VALUE", "VARCHAR", "VARIABLE", "VARYING", "VAR_POP",
    "VAR_SAMP", "WHILE", "YEAR"};

// PostgreSQL 15, Appendix C: the reserved key words, and those reserved but allowed as
// function or type names, which cannot name a column either.
constexpr std::string_view kPostgresWords[] = {
    "ANALYSE", "ANALYZE", "ARRAY", "ASYMMETRIC", "AUTHORIZATION", "BINARY", "COLLATION",
    "CONCURRENTLY", "CURRENT_CATALOG", "CURRENT_ROLE", "CURRENT_SCHEMA", "DEFERRABLE", "DO",
    "FREEZE", "ILIKE", "INITIALLY", "ISNULL", "LATERAL", "LOCALTIME", "LOCALTIMESTAMP", "NOTNULL",
    "ONLY", "OVERLAPS", "PLACING", "RETURNING", "SIMILAR", "SYMMETRIC", "TABLESAMPLE", "VARIADIC",
    "VERBOSE", "WINDOW"};

// MariaDB 10.11's reserved words together with MySQL 8.0's: one dialect serves both.
constexpr std::string_view kMysqlWords[] = {
    "ACCESSIBLE", "ANALYZE", "ASENSITIVE", "BEFORE", "BIGINT", "BINARY", "BLOB", "CALL", "CASCADE",
    "CHANGE", "CHAR", "CHARACTER", "CONDITION", "CONTINUE", "CONVERT", "CUBE", "CUME_DIST",
    "CURRENT_ROLE", "DATABASE", "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE",
    "DAY_SECOND", "DEC", "DECIMAL", "DELAYED", "DELETE_DOMAIN_ID", "DENSE_RANK", "DESCRIBE",
    "DETERMINISTIC", "DISTINCTROW", "DIV", "DO_DOMAIN_IDS", "DOUBLE", "DUAL", "EACH", "ELSEIF",
    "EMPTY", "ENCLOSED", "ESCAPED", "EXIT", "EXPLAIN", "FIRST_VALUE", "FLOAT", "FLOAT4", "FLOAT8",
    "FORCE", "FULLTEXT", "FUNCTION", "GENERAL", "GENERATED", "GET", "GROUPING", "GROUPS",
    "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE",
    "IGNORE_DOMAIN_IDS", "IGNORE_SERVER_IDS", "INFILE", "INOUT", "INSENSITIVE", "INT", "INT1",
    "INT2", "INT3", "INT4", "INT8", "INTEGER", "INTERVAL", "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS",
    "ITERATE", "JSON_TABLE", "KEYS", "KILL", "LAG", "LAST_VALUE", "LATERAL", "LEAD", "LEAVE",
    "LINEAR", "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB",
    "LONGTEXT", "LOOP", "LOW_PRIORITY", "MASTER_BIND", "MASTER_HEARTBEAT_PERIOD",
    "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH", "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT",
    "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NO_WRITE_TO_BINLOG",
    "NTH_VALUE", "NTILE", "NUMERIC", "OPTIMIZE", "OPTIMIZER_COSTS", "OPTION", "OPTIONALLY", "OUT",
    "OUTFILE", "OVER", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR", "PARTITION", "PERCENT_RANK", "POSITION",
    "PRECISION", "PURGE", "RANGE", "RANK", "READ", "READS", "READ_WRITE", "REAL", "RECURSIVE",
    "REF_SYSTEM_ID", "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL",
    "RESTRICT", "RETURN", "RETURNING", "REVOKE", "RLIKE", "ROW_NUMBER", "SCHEMA", "SCHEMAS",
    "SECOND_MICROSECOND", "SENSITIVE", "SEPARATOR", "SHOW", "SIGNAL", "SLOW", "SMALLINT", "SPATIAL",
    "SPECIFIC", "SQL", "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT",
    "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SSL", "STARTING", "STATS_AUTO_RECALC",
    "STATS_PERSISTENT", "STATS_SAMPLE_PAGES", "STORED", "STRAIGHT_JOIN", "SYSTEM", "TERMINATED",
    "TINYBLOB", "TINYINT", "TINYTEXT", "UNDO", "UNLOCK", "UNSIGNED", "USAGE", "USE", "UTC_DATE",
    "UTC_TIME", "UTC_TIMESTAMP", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING", "VIRTUAL",
    "WHILE", "WINDOW", "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL"};

// SQLite's keywords ("SQLite Keywords"): its parser takes many of them as names where it
// can, but which ones depends on the statement, so every keyword is quoted.
constexpr std::string_view kSqliteWords[] = {
    "ABORT", "ACTION", "AFTER", "ALWAYS", "ANALYZE", "ATTACH", "AUTOINCREMENT", "BEFORE", "CASCADE",
    "CONFLICT", "CURRENT", "DATABASE", "DEFERRABLE", "DEFERRED", "DETACH", "DO", "EACH", "EXCLUDE",
    "EXCLUSIVE", "EXPLAIN", "FAIL", "FILTER", "FIRST", "FOLLOWING", "GENERATED", "GLOB", "GROUPS",
    "IF", "IGNORE", "IMMEDIATE", "INDEXED", "INITIALLY", "INSTEAD", "ISNULL", "LAST", "MATCH",
    "MATERIALIZED", "NO", "NOTHING", "NOTNULL", "NULLS", "OTHERS", "OVER", "PARTITION", "PLAN",
    "PRAGMA", "PRECEDING", "QUERY", "RAISE", "RANGE", "RECURSIVE", "REGEXP", "REINDEX", "RELEASE",
    "RENAME", "REPLACE", "RESTRICT", "RETURNING", "SAVEPOINT", "TEMP", "TEMPORARY", "TIES",
    "TRANSACTION", "UNBOUNDED", "VACUUM", "VIRTUAL", "WINDOW", "WITHOUT"};

// Oracle SQL Language Reference, "Oracle SQL Reserved Words".
constexpr std::string_view kOracleWords[] = {
    "ACCESS", "AUDIT", "CHAR", "CLUSTER", "COLUMN_VALUE", "COMMENT", "COMPRESS", "CONNECT",
    "CURRENT", "DATE", "DECIMAL", "EXCLUSIVE", "FILE", "FLOAT", "IDENTIFIED", "IMMEDIATE",
    "INCREMENT", "INITIAL", "INTEGER", "LEVEL", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL",
    "MODE", "MODIFY", "NESTED_TABLE_ID", "NOAUDIT", "NOCOMPRESS", "NOWAIT", "NUMBER", "OFFLINE",
    "ONLINE", "OPTION", "PCTFREE", "PRIOR", "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE",
    "REVOKE", "ROWID", "ROWNUM", "SESSION", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL",
    "SYNONYM", "SYSDATE", "UID", "VALIDATE", "VARCHAR", "VARCHAR2", "WHENEVER"};

// Transact-SQL, "Reserved Keywords".
constexpr std::string_view kMssqlWords[] = {
    "AUTHORIZATION", "BACKUP", "BREAK", "BROWSE", "BULK", "CASCADE", "CHECKPOINT", "CLOSE",
    "CLUSTERED", "COALESCE", "COMPUTE", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT",
    "CURRENT", "DATABASE", "DBCC", "DEALLOCATE", "DENY", "DISK", "DISTRIBUTED", "DOUBLE", "DUMP",
    "ERRLVL", "EXEC", "EXIT", "EXTERNAL", "FILE", "FILLFACTOR", "FREETEXT", "FREETEXTTABLE",
    "FUNCTION", "GOTO", "HOLDLOCK", "IDENTITY", "IDENTITYCOL", "IDENTITY_INSERT", "IF", "KILL",
    "LINENO", "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NULLIF", "OFF", "OFFSETS",
    "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "OVER", "PERCENT",
    "PIVOT", "PLAN", "PRECISION", "PRINT", "PROC", "PUBLIC", "RAISERROR", "READ", "READTEXT",
    "RECONFIGURE", "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE", "ROWCOUNT",
    "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SEMANTICKEYPHRASETABLE",
    "SEMANTICSIMILARITYDETAILSTABLE", "SEMANTICSIMILARITYTABLE", "SETUSER", "SHUTDOWN",
    "STATISTICS", "SYSTEM_USER", "TABLESAMPLE", "TEXTSIZE", "TOP", "TRAN", "TRANSACTION",
    "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNPIVOT", "UPDATETEXT", "USE", "VARYING", "WAITFOR",
    "WHILE", "WITHIN", "WRITETEXT"};
// clang-format on

}  // namespace

bool ReadsUnquotedAs(const NameRules& rules, std::string_view written, std::string_view name) {
  // Both tests look at `written` alone, so a text that is no plain identifier or is reserved gives
  // false even when it equals `name` to the letter.
  if (!IsPlainIdentifier(written) || IsReserved(rules, written)) return false;
  // The case of `name` is never changed in the two folding branches, since it is the catalogue's
  // own spelling. Under Upper, "Orders" reads as "ORDERS": it matches the name "ORDERS" but not
  // the name "Orders".
  switch (rules.fold) {
    case NameRules::Fold::Upper:
      return UpperCase(std::string(written)) == name;
    case NameRules::Fold::Lower:
      return LowerCase(std::string(written)) == name;
    case NameRules::Fold::Any:
      return SameText(written, name);
    // Leaves the switch for the exact comparison below, which also gives the function a result for
    // a value outside the enumerators.
    case NameRules::Fold::None:
      break;
  }
  return written == name;
}

std::string QuoteName(const NameRules& rules, std::string_view name) {
  // Passing the name as both arguments asks whether folding leaves it unchanged. Under Upper,
  // "ORDERS" stays bare while "orders" is quoted, because unquoted it would turn into "ORDERS". An
  // empty name is no plain identifier, so it comes out as a bare pair of quotes.
  if (ReadsUnquotedAs(rules, name, name)) return std::string(name);
  std::string quoted;
  // Room for the name and its two outer quotes; each doubled quote inside adds one more character,
  // and the string grows by itself then.
  quoted.reserve(name.size() + 2);
  quoted += rules.open;
  for (char c : name) {
    quoted += c;
    // Just the closing character needs doubling, since it is the one that could end the name
    // early. With [ and ] as the quotes, a]b becomes [a]]b], while a [ inside stays single.
    if (c == rules.close) quoted += c;
  }
  quoted += rules.close;
  return quoted;
}

std::string UnquoteName(const NameRules& rules, std::string_view text) {
  // The length test guards the rest: front and back need at least one character, and a lone quote
  // would pass as both the opening and the closing one, making size() - 2 below wrap round. Text
  // returned from here is not folded.
  if (text.size() < 2 || text.front() != rules.open || text.back() != rules.close)
    return std::string(text);
  std::string name;
  const std::string_view inner = text.substr(1, text.size() - 2);
  // With double quotes, "A""B" has the inner text A""B and gives A"B. "A"."B" also begins and ends
  // with a quote, but its inner text A"."B has a quote followed by a dot, so the whole text comes
  // back unchanged.
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == rules.close) {
      // A close quote inside stands for itself only when doubled; a lone one ends the name
      // before the end of the text, which is then no single quoted name.
      if (i + 1 >= inner.size() || inner[i + 1] != rules.close) return std::string(text);
      // Steps onto the second quote of the pair, which the line below appends once; the loop then
      // moves past it. The check above has made sure that this index exists.
      ++i;
    }
    name += inner[i];
  }
  return name;
}

std::span<const std::string_view> StandardReservedWords() {
  // The words of SQL:2016 that the servers here reserve alike; each dialect may widen it.
  static constexpr std::array<std::string_view, 96> kWords = {
      "ALL",          "ALTER",     "AND",          "ANY",          "AS",
      "ASC",          "BETWEEN",   "BOTH",         "BY",           "CASE",
      "CAST",         "CHECK",     "COLLATE",      "COLUMN",       "CONSTRAINT",
      "CREATE",       "CROSS",     "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
      "CURRENT_USER", "DEFAULT",   "DELETE",       "DESC",         "DISTINCT",
      "DROP",         "ELSE",      "END",          "ESCAPE",       "EXCEPT",
      "EXISTS",       "FALSE",     "FETCH",        "FOR",          "FOREIGN",
      "FROM",         "FULL",      "GRANT",        "GROUP",        "HAVING",
      "IN",           "INNER",     "INSERT",       "INTERSECT",    "INTO",
      "IS",           "JOIN",      "LEADING",      "LEFT",         "LIKE",
      "NATURAL",      "NOT",       "NULL",         "OF",           "ON",
      "OR",           "ORDER",     "OUTER",        "PRIMARY",      "REFERENCES",
      "RIGHT",        "ROWS",      "SELECT",       "SESSION_USER", "SET",
      "SOME",         "TABLE",     "THEN",         "TO",           "TRAILING",
      "TRUE",         "UNION",     "UNIQUE",       "UPDATE",       "USER",
      "USING",        "VALUES",    "WHEN",         "WHERE",        "WITH",
      "ADD",          "BEGIN",     "COMMIT",       "CURSOR",       "DECLARE",
      "EXECUTE",      "GLOBAL",    "INDEX",        "KEY",          "LIMIT",
      "OFFSET",       "PROCEDURE", "ROLLBACK",     "ROW",          "TRIGGER",
      "VIEW"};
  // The table above is not in order ("ADD" follows "WITH"), so a sorted copy is made once, on the
  // first call. The size 96 has to keep up with the table: an extra word without a larger size
  // does not compile, but a size that is too large leaves empty entries, which sort to the front.
  static const std::array<std::string_view, 96> sorted = [] {
    std::array<std::string_view, 96> words = kWords;
    std::sort(words.begin(), words.end());
    return words;
  }();
  return sorted;
}

std::span<const std::string_view> FirebirdReservedWords() {
  // Static because the span returned points into this vector; a local one would be gone on return.
  // Building it inside the function also lets other static objects call it during their own
  // initialisation.
  static const Words words = WithStandard(kFirebirdWords);
  return words;
}

std::span<const std::string_view> PostgresReservedWords() {
  // Kept in upper case although PostgreSQL folds to lower, because IsReserved raises the text it
  // looks up.
  static const Words words = WithStandard(kPostgresWords);
  return words;
}

std::span<const std::string_view> MysqlReservedWords() {
  // A word that just one of the two servers reserves is quoted for both.
  static const Words words = WithStandard(kMysqlWords);
  return words;
}

std::span<const std::string_view> SqliteReservedWords() {
  static const Words words = WithStandard(kSqliteWords);
  return words;
}

std::span<const std::string_view> OracleReservedWords() {
  // The Oracle dialect's name rules keep this span in a static of their own. With it, DATE is
  // written in quotes while DAY, which is in neither list, stays bare.
  static const Words words = WithStandard(kOracleWords);
  return words;
}

std::span<const std::string_view> MssqlReservedWords() {
  static const Words words = WithStandard(kMssqlWords);
  return words;
}

}  // namespace tarlic
