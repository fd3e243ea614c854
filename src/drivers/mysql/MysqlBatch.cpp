#include "drivers/mysql/MysqlBatch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/Errors.h"
#include "dataset/SqlText.h"
#include "drivers/mysql/MysqlError.h"
#include "drivers/mysql/MysqlHandles.h"
#include "drivers/mysql/MysqlStatement.h"
#include "util/Strings.h"

namespace tarlic::driver::mysql {
namespace {

constexpr size_t kDigits = kFormatBufferSize;

// Whether the text inserts exactly one row per execute and nothing else: INSERT with one
// VALUES row (or SET), without IGNORE (which would turn a refusal into a skipped row), ON
// DUPLICATE KEY UPDATE (two rows affected for one) or a SELECT.
bool InsertsOneRow(std::string_view sql) {
  if (FirstSqlKeyword(sql) != "INSERT") return false;
  std::string upper;
  upper.reserve(sql.size());
  int depth = 0;
  char quote = 0;
  bool afterValues = false;
  std::string word;
  const auto endWord = [&]() -> bool {
    if (word == "SELECT" || word == "IGNORE" || word == "DUPLICATE" || word == "RETURNING" ||
        word == "DELAYED")
      return false;
    if (word == "VALUES" || word == "VALUE") afterValues = true;
    word.clear();
    return true;
  };
  for (const char c : sql) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      if (!endWord()) return false;
      continue;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (!endWord()) return false;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // A second row of values.
    if (c == ',' && depth == 0 && afterValues) return false;
  }
  return endWord();
}

// The table's storage engine, empty when the catalogue does not know the table.
std::string EngineOf(Session& session, std::string_view sql) {
  std::string name = TableNameFromSql(sql);
  std::string schema;
  // `db`.`table`, db.table: the parts without their quotes.
  std::string part;
  char quote = 0;
  for (const char c : name) {
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else
        part += c;
    } else if (c == '`' || c == '"') {
      quote = c;
    } else if (c == '.') {
      schema = part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (part.empty()) return {};
  MYSQL* c = session.conn();
  const auto literal = [&](const std::string& text) {
    std::string escaped(text.size() * 2 + 1, '\0');
    escaped.resize(mysql_real_escape_string(c, escaped.data(), text.data(), text.size()));
    return "'" + escaped + "'";
  };
  const std::string query = "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                            (schema.empty() ? std::string("DATABASE()") : literal(schema)) +
                            " AND TABLE_NAME = " + literal(part);
  session.claim(nullptr);
  if (mysql_real_query(c, query.data(), query.size()) != 0) ThrowError(c);
  ResultHandle result(mysql_store_result(c));
  if (!result) ThrowError(c);
  MYSQL_ROW row = mysql_fetch_row(result.get());
  return row != nullptr && row[0] != nullptr ? std::string(row[0]) : std::string();
}

// MariaDB's array binding (10.2 on); MySQL has none.
bool ArraysSupported(MYSQL* conn) {
  unsigned long capabilities = 0;
  if (mariadb_get_infov(conn, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &capabilities) != 0)
    return false;
  return (capabilities & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
}

void Decide(MysqlStatement& statement) {
  BatchPlan& plan = statement.batchPlan();
  plan.decided = true;
  plan.arrays = false;
  plan.load.usable = false;
  if (statement.plainText() || !statement.columns().empty() || statement.paramCount() == 0 ||
      !InsertsOneRow(statement.sqlText()))
    return;
  const bool arrays = ArraysSupported(statement.session().conn());
  if (!arrays && !statement.session().localInfile()) return;
  // Only a transactional table undoes a refused batch completely, which the replay needs.
  if (!SameText(EngineOf(statement.session(), statement.sqlText()), "InnoDB")) return;
  plan.arrays = arrays;
  if (statement.session().localInfile()) PlanLoad(statement, plan.load);
  plan.columns.resize(statement.paramCount());
  plan.binds.resize(statement.paramCount());
}

enum_field_types ArrayType(DataType type) {
  switch (type) {
    case DataType::Boolean:
    case DataType::Integer:
      return MYSQL_TYPE_LONGLONG;
    case DataType::Float:
      return MYSQL_TYPE_DOUBLE;
    case DataType::Decimal:
      return MYSQL_TYPE_NEWDECIMAL;
    case DataType::Date:
    case DataType::Time:
    case DataType::Timestamp:
    case DataType::Text:
      return MYSQL_TYPE_STRING;
    case DataType::Binary:
      return MYSQL_TYPE_BLOB;
    case DataType::Unknown:
      break;
  }
  return MYSQL_TYPE_NULL;
}

// A date, time or timestamp in its ISO text, which the server reads exactly (Connector/C
// lays out arrays of MYSQL_TIME by their size on the wire, not in memory).
size_t FormatTemporal(const Value& v, char* out) {
  switch (v.type()) {
    case DataType::Date:
      return FormatDate(v.rawDate(), out);
    case DataType::Time:
      return FormatTime(v.rawTime(), out);
    default:
      return FormatTimestamp(v.rawTimestamp(), out);
  }
}

// Lays the rows out column by column; false when a column's values are not all of one
// type or one of them would be cut (the rows then run one by one).
bool FillArrays(const MysqlStatement& statement, BatchPlan& plan, const ParamRows& rows) {
  const size_t n = rows.count();
  for (size_t j = 0; j < plan.columns.size(); ++j) {
    BatchColumn& column = plan.columns[j];
    DataType type = DataType::Unknown;
    for (size_t i = 0; i < n && type == DataType::Unknown; ++i) type = rows.row(i)[j].type();
    column.type = ArrayType(type);
    column.indicators.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Value& v = rows.row(i)[j];
      if (v.isNull()) {
        column.indicators[i] = STMT_INDICATOR_NULL;
        continue;
      }
      // A value of another type, or one that its column would cut, runs row by row.
      if (v.type() != type || !statement.fits(v, j)) return false;
      column.indicators[i] = STMT_INDICATOR_NONE;
    }
    MYSQL_BIND& bind = plan.binds[j];
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = column.type;
    bind.u.indicator = column.indicators.data();
    switch (type) {
      case DataType::Boolean:
      case DataType::Integer:
        column.integers.resize(n);
        for (size_t i = 0; i < n; ++i) {
          const Value& v = rows.row(i)[j];
          if (!v.isNull())
            column.integers[i] = type == DataType::Boolean ? (v.rawBool() ? 1 : 0) : v.rawInt();
        }
        bind.buffer = column.integers.data();
        break;
      case DataType::Float:
        column.reals.resize(n);
        for (size_t i = 0; i < n; ++i)
          if (!rows.row(i)[j].isNull()) column.reals[i] = rows.row(i)[j].rawDouble();
        bind.buffer = column.reals.data();
        break;
      case DataType::Decimal:
      case DataType::Date:
      case DataType::Time:
      case DataType::Timestamp:
        column.digits.resize(n * kDigits);
        column.pointers.resize(n);
        column.lengths.resize(n);
        for (size_t i = 0; i < n; ++i) {
          const Value& v = rows.row(i)[j];
          char* text = column.digits.data() + i * kDigits;
          column.pointers[i] = text;
          column.lengths[i] = 0;
          if (!v.isNull())
            column.lengths[i] = type == DataType::Decimal ? FormatDecimal(v.rawDecimal(), text)
                                                          : FormatTemporal(v, text);
        }
        bind.buffer = column.pointers.data();
        bind.length = column.lengths.data();
        break;
      case DataType::Text:
      case DataType::Binary:
        column.pointers.resize(n);
        column.lengths.resize(n);
        for (size_t i = 0; i < n; ++i) {
          const std::string_view bytes = rows.row(i)[j].bytes();
          column.pointers[i] = bytes.data();
          column.lengths[i] = rows.row(i)[j].isNull() ? 0 : bytes.size();
        }
        bind.buffer = column.pointers.data();
        bind.length = column.lengths.data();
        break;
      case DataType::Unknown:
        break;
    }
  }
  return true;
}

// Records a failure of the whole batch as the outcome of its first row, which ends it.
void RecordFirst(std::vector<BatchOutcome>& outcomes, const DatabaseError& e) {
  outcomes.clear();
  BatchOutcome& outcome = outcomes.emplace_back();
  outcome.error = std::current_exception();
  outcome.scope = e.scope() == FailureScope::Row ? FailureScope::Object : e.scope();
  outcome.message = e.what();
  outcome.sqlState = e.sqlState();
}

// Tells the session, while the batch runs, whether the transaction open is the batch's own.
class OwnTransaction {
 public:
  OwnTransaction(Session& session, bool own) : session_(session) {
    session_.setBatchTransaction(own);
  }
  ~OwnTransaction() { session_.setBatchTransaction(false); }
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;

 private:
  Session& session_;
};

// Sets the array size back to single rows when it goes, whatever happens.
class ArraySize {
 public:
  ArraySize(MYSQL_STMT* stmt, unsigned size) : stmt_(stmt) {
    mysql_stmt_attr_set(stmt_, STMT_ATTR_ARRAY_SIZE, &size);
  }
  ~ArraySize() {
    const unsigned none = 0;
    mysql_stmt_attr_set(stmt_, STMT_ATTR_ARRAY_SIZE, &none);
  }
  ArraySize(const ArraySize&) = delete;
  ArraySize& operator=(const ArraySize&) = delete;

 private:
  MYSQL_STMT* stmt_;
};

// Sends the rows laid out in `plan`'s arrays; true when each wrote its one row.
bool SendArrays(MysqlStatement& statement, BatchPlan& plan, size_t n) {
  MYSQL_STMT* s = statement.handle();
  ArraySize size(s, static_cast<unsigned>(n));
  statement.bindArrays(plan.binds.data());
  Session::Wait wait(statement.session());
  if (mysql_stmt_execute(s) != 0) statement.session().raise(s);
  return mysql_stmt_affected_rows(s) == static_cast<my_ulonglong>(n);
}

// Rows per array: as many as a batch had before LOAD DATA asked for larger ones, since
// Connector/C sends an array as one packet, which max_allowed_packet bounds.
constexpr size_t kArrayRows = 256;

void RunInArrays(MysqlStatement& statement, const ParamRows& rows,
                 std::vector<BatchOutcome>& outcomes);

// Runs `rows` in one go, as a LOAD or as one array, undone and replayed should the server
// refuse any row; a batch whose values go neither way, row by row.
void RunAtOnce(MysqlStatement& statement, const ParamRows& rows, bool load,
               std::vector<BatchOutcome>& outcomes) {
  BatchPlan& plan = statement.batchPlan();
  const size_t n = rows.count();
  if (!load && (n < 2 || !plan.arrays || rows.width != plan.columns.size() ||
                !FillArrays(statement, plan, rows))) {
    statement.Statement::executeBatch(rows, outcomes);
    return;
  }

  Session& session = statement.session();
  session.claim(nullptr);
  const bool own = !session.inTransaction();
  OwnTransaction mark(session, own);
  try {
    session.exec(own ? "START TRANSACTION" : "SAVEPOINT tarlic_batch");
  } catch (const DatabaseError& e) {
    RecordFirst(outcomes, e);
    return;
  }
  bool refused = false;
  {
    try {
      // One row each without a word from the server, or the rows are not what they seem:
      // undone and run one by one.
      refused = load ? !LoadRows(statement, plan.load, rows) : !SendArrays(statement, plan, n);
    } catch (const DatabaseError& e) {
      if (!e.rowOnly()) {
        // The batch's rows are not written; neither is anything after them tried. A
        // transaction the server rolled back has no savepoint left to go back to, and a
        // statement sent now would run outside it.
        const bool rolledBack = dynamic_cast<const TransactionRolledBack*>(&e) != nullptr;
        if (e.scope() != FailureScope::Connection && !rolledBack) try {
            session.exec(own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT tarlic_batch");
          } catch (const DatabaseError&) {
            // The failure at hand is what the batch reports.
          }
        RecordFirst(outcomes, e);
        return;
      }
      refused = true;
    }
  }
  try {
    if (refused) {
      session.exec(own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT tarlic_batch");
    } else {
      session.exec(own ? "COMMIT" : "RELEASE SAVEPOINT tarlic_batch");
    }
  } catch (const DatabaseError& e) {
    RecordFirst(outcomes, e);
    return;
  }
  if (refused) {
    // Row by row: the rows the server refuses fail, every other is written once; a batch
    // that stops at its first refusal ends there, with nothing after it run. A LOAD's rows
    // go through arrays first, which find the refused rows a part at a time.
    if (load)
      RunInArrays(statement, rows, outcomes);
    else
      statement.Statement::executeBatch(rows, outcomes);
    return;
  }
  outcomes.clear();
  for (size_t i = 0; i < n; ++i) outcomes.emplace_back().rowsAffected = 1;
}

// Runs `rows` as arrays of kArrayRows rows at most, one after another, until one ends the
// batch: a failure of wider scope, or a refusal where the batch stops at its first.
void RunInArrays(MysqlStatement& statement, const ParamRows& rows,
                 std::vector<BatchOutcome>& outcomes) {
  const size_t n = rows.count();
  if (n <= kArrayRows) return RunAtOnce(statement, rows, false, outcomes);
  std::vector<BatchOutcome>& part = statement.batchPlan().part;
  outcomes.clear();
  for (size_t from = 0; from < n; from += kArrayRows) {
    const size_t count = std::min(kArrayRows, n - from);
    const ParamRows slice{rows.values.subspan(from * rows.width, count * rows.width), rows.width,
                          rows.stopAtRefusal};
    RunAtOnce(statement, slice, false, part);
    for (BatchOutcome& outcome : part) outcomes.push_back(std::move(outcome));
    const bool ended =
        part.size() < count ||
        (!part.back().ok() && (rows.stopAtRefusal || part.back().scope != FailureScope::Row));
    if (ended) return;
  }
}

}  // namespace

void ExecuteMysqlBatch(MysqlStatement& statement, const ParamRows& rows,
                       std::vector<BatchOutcome>& outcomes) {
  if (!statement.columns().empty())
    throw Error("A batched execute needs a statement that returns no rows");
  BatchPlan& plan = statement.batchPlan();
  const size_t n = rows.count();
  try {
    statement.requireUsable();
  } catch (const DatabaseError& e) {
    RecordFirst(outcomes, e);
    return;
  }
  if (n > 1 && !plan.decided) try {
      Decide(statement);
    } catch (const DatabaseError& e) {
      RecordFirst(outcomes, e);
      return;
    }
  if (n > 1 && plan.load.usable && LoadTakes(plan.load, rows))
    RunAtOnce(statement, rows, true, outcomes);
  else
    RunInArrays(statement, rows, outcomes);
}

}  // namespace tarlic::driver::mysql
