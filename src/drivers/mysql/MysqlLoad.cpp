#include "drivers/mysql/MysqlLoad.h"

#include <errmsg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/ValueText.h"
#include "drivers/mysql/MysqlParamTargets.h"
#include "drivers/mysql/MysqlSession.h"
#include "drivers/mysql/MysqlStatement.h"

namespace tarlic::driver::mysql {
namespace {

std::optional<LoadColumn> ColumnOf(const ParamLimit& limit) {
  const std::string& type = limit.dataType;
  if (type == "tinyint" || type == "smallint" || type == "mediumint" || type == "int" ||
      type == "integer" || type == "bigint")
    return LoadColumn::Integer;
  if (type == "decimal") return LoadColumn::Decimal;
  if (type == "double") return LoadColumn::Double;
  // Text columns of another character set would get the UTF-8 bytes as their own.
  if ((type == "char" || type == "varchar" || type == "tinytext" || type == "text" ||
       type == "mediumtext" || type == "longtext") &&
      limit.charset.starts_with("utf8"))
    return LoadColumn::Text;
  if (type == "binary" || type == "varbinary" || type == "tinyblob" || type == "blob" ||
      type == "mediumblob" || type == "longblob")
    return LoadColumn::Bytes;
  if (type == "date") return LoadColumn::Date;
  if (type == "datetime" || type == "timestamp") return LoadColumn::DateTime;
  if (type == "time") return LoadColumn::Time;
  // BIT would take the digits' bytes, FLOAT rounds a text otherwise than a double, ENUM,
  // SET, YEAR and the rest are left to the insert.
  return std::nullopt;
}

// Whether a value of `type` reads back from its text into `column` as the insert writes it.
bool Takes(LoadColumn column, const Value& v) {
  switch (column) {
    case LoadColumn::Integer:
    case LoadColumn::Decimal:
      return v.type() == DataType::Boolean || v.type() == DataType::Integer ||
             v.type() == DataType::Decimal;
    case LoadColumn::Double:
      return v.type() == DataType::Boolean || v.type() == DataType::Integer ||
             (v.type() == DataType::Float && std::isfinite(v.rawDouble()));
    case LoadColumn::Text:
      return v.type() == DataType::Text || v.type() == DataType::Integer ||
             v.type() == DataType::Boolean;
    case LoadColumn::Bytes:
      return v.type() == DataType::Text || v.type() == DataType::Binary;
    case LoadColumn::Date:
      return v.type() == DataType::Date;
    case LoadColumn::DateTime:
      return v.type() == DataType::Timestamp || v.type() == DataType::Date;
    case LoadColumn::Time:
      return v.type() == DataType::Time;
  }
  return false;
}

std::string Quoted(std::string_view name) {
  std::string quoted = "`";
  for (const char c : name) {
    if (c == '`') quoted += '`';
    quoted += c;
  }
  return quoted + "`";
}

// Bytes as the server's reader takes them back: the escape, the field and line ends and NUL
// escaped, everything else as it is (the file is read as bytes, so no byte of a value can
// be taken for part of a character).
void AppendEscaped(std::string_view bytes, std::string& out) {
  size_t from = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char escape = 0;
    switch (bytes[i]) {
      case '\\':
        escape = '\\';
        break;
      case '\t':
        escape = 't';
        break;
      case '\n':
        escape = 'n';
        break;
      case '\r':
        escape = 'r';
        break;
      case '\0':
        escape = '0';
        break;
      default:
        continue;
    }
    out.append(bytes.data() + from, i - from);
    out += '\\';
    out += escape;
    from = i + 1;
  }
  out.append(bytes.data() + from, bytes.size() - from);
}

void AppendValue(const Value& v, std::string& out) {
  char text[kFormatBufferSize];
  size_t length = 0;
  switch (v.type()) {
    case DataType::Unknown:
      out += "\\N";
      return;
    case DataType::Boolean:
      out += v.rawBool() ? '1' : '0';
      return;
    case DataType::Integer:
      length = FormatInteger(v.rawInt(), text);
      break;
    case DataType::Float:
      length = FormatDouble(v.rawDouble(), text);
      break;
    case DataType::Decimal:
      length = FormatDecimal(v.rawDecimal(), text);
      break;
    case DataType::Date:
      length = FormatDate(v.rawDate(), text);
      break;
    case DataType::Time:
      length = FormatTime(v.rawTime(), text);
      break;
    case DataType::Timestamp:
      length = FormatTimestamp(v.rawTimestamp(), text);
      break;
    case DataType::Text:
    case DataType::Binary:
      AppendEscaped(v.bytes(), out);
      return;
  }
  out.append(text, length);
}

void LineOf(std::span<const Value> row, std::string& line) {
  line.clear();
  for (size_t j = 0; j < row.size(); ++j) {
    if (j > 0) line += '\t';
    AppendValue(row[j], line);
  }
  line += '\n';
}

// Connector/C's callbacks. The session stands behind every request; a request while no
// batch is sent gets no file.
int LoadInit(void** source, const char* /*file*/, void* session) {
  *source = static_cast<Session*>(session)->loadSource();
  return *source != nullptr ? 0 : 1;
}

int LoadRead(void* source, char* buffer, unsigned int size) {
  LoadPlan& plan = *static_cast<LoadPlan*>(source);
  unsigned int filled = 0;
  while (filled < size) {
    if (plan.lineAt == plan.line.size()) {
      if (plan.nextRow == plan.rows->count()) break;
      const std::span<const Value> row = plan.rows->row(plan.nextRow++);
      for (size_t j = 0; j < row.size(); ++j)
        if (!row[j].isNull() && !plan.statement->fits(row[j], j)) {
          plan.misfit = true;
          return -1;
        }
      LineOf(row, plan.line);
      plan.lineAt = 0;
    }
    const size_t part = std::min<size_t>(size - filled, plan.line.size() - plan.lineAt);
    std::memcpy(buffer + filled, plan.line.data() + plan.lineAt, part);
    plan.lineAt += part;
    filled += static_cast<unsigned int>(part);
  }
  return static_cast<int>(filled);
}

void LoadEnd(void* /*source*/) {}

int LoadError(void* /*source*/, char* message, unsigned int size) {
  static constexpr std::string_view kRefused =
      "this connection sends no file but the rows of its own LOAD DATA";
  const size_t length = std::min<size_t>(kRefused.size(), size > 0 ? size - 1 : 0);
  std::memcpy(message, kRefused.data(), length);
  if (size > 0) message[length] = '\0';
  return CR_UNKNOWN_ERROR;
}

// Clears the session's load source when the LOAD ends, however it ends.
class LoadRunning {
 public:
  LoadRunning(Session& session, LoadPlan& plan) : session_(session) {
    session_.setLoadSource(&plan);
  }
  ~LoadRunning() { session_.setLoadSource(nullptr); }
  LoadRunning(const LoadRunning&) = delete;
  LoadRunning& operator=(const LoadRunning&) = delete;

 private:
  Session& session_;
};

}  // namespace

void PlanLoad(MysqlStatement& statement, LoadPlan& plan) {
  plan.usable = false;
  plan.columns.clear();
  const size_t count = statement.paramCount();
  const ParamTargets targets = FindParamTargets(statement.sqlText(), count);
  const std::vector<ParamLimit>& limits = statement.limits();
  if (!targets.placeholdersOnly || targets.table.empty() || limits.size() != count) return;
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    const std::optional<LoadColumn> column = ColumnOf(limits[i]);
    if (!column || limits[i].column.empty()) return;
    plan.columns.push_back(*column);
    if (i > 0) list += ", ";
    list += Quoted(limits[i].column);
  }
  // The field and line ends and the escape as hex literals, which no sql_mode reads
  // otherwise (NO_BACKSLASH_ESCAPES would make '\\' two characters).
  plan.sql = "LOAD DATA LOCAL INFILE 'tarlic-batch' INTO TABLE " +
             (targets.schema.empty() ? std::string() : Quoted(targets.schema) + ".") +
             Quoted(targets.table) +
             " CHARACTER SET binary FIELDS TERMINATED BY X'09' ESCAPED BY X'5C' LINES "
             "TERMINATED BY X'0A' (" +
             list + ")";
  plan.usable = true;
}

bool LoadTakes(const LoadPlan& plan, const ParamRows& rows) {
  if (rows.width != plan.columns.size()) return false;
  for (size_t i = 0; i < rows.count(); ++i) {
    const std::span<const Value> row = rows.row(i);
    for (size_t j = 0; j < row.size(); ++j)
      if (!row[j].isNull() && !Takes(plan.columns[j], row[j])) return false;
  }
  return true;
}

bool LoadRows(MysqlStatement& statement, LoadPlan& plan, const ParamRows& rows) {
  Session& session = statement.session();
  plan.statement = &statement;
  plan.misfit = false;
  plan.rows = &rows;
  plan.nextRow = 0;
  plan.line.clear();
  plan.lineAt = 0;
  MYSQL* c = session.conn();
  {
    LoadRunning running(session, plan);
    Session::Wait wait(session);
    // Connector/C ends the file where the sending stopped and reads the server's answer,
    // so the connection is ready for the rollback.
    if (mysql_real_query(c, plan.sql.data(), plan.sql.size()) != 0) {
      if (plan.misfit) return false;
      session.raise();
    }
  }
  return mysql_affected_rows(c) == static_cast<my_ulonglong>(rows.count()) &&
         mysql_warning_count(c) == 0;
}

void ServeLoadsOnly(Session& session) {
  mysql_set_local_infile_handler(session.conn(), &LoadInit, &LoadRead, &LoadEnd, &LoadError,
                                 &session);
}

}  // namespace tarlic::driver::mysql
