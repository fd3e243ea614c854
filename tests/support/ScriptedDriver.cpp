/*
 * Plays a database server inside the test process. Register puts a ScriptedServer behind a
 * protocol; Open then hands out connections, whose statements all share that one server. Preparing
 * a statement records its text and takes the next queued answer, and execute and fetch replay that
 * answer without asking the server again. Calls from all connections of a server land in one list,
 * in the order they were made.
 */
#include "ScriptedDriver.h"

#include <utility>

#include "Values.h"
#include "dataset/Errors.h"
#include "drivers/DriverRegistry.h"
#include "util/Strings.h"

namespace tarlic::test {

Value TextValue(std::string_view text) {
  return Text(text);
}

Value IntValue(int64_t i) {
  return Int(i);
}

Value NullValue() {
  return Null();
}

ScriptedAnswer ScriptedAnswer::Rows(std::vector<std::string> columns,
                                    std::vector<std::vector<Value>> rows) {
  ScriptedAnswer a;
  a.columns = std::move(columns);
  a.rows = std::move(rows);
  return a;
}

ScriptedAnswer ScriptedAnswer::Affected(int64_t rows) {
  ScriptedAnswer a;
  a.rowsAffected = rows;
  return a;
}

ScriptedAnswer ScriptedAnswer::Fails(std::string message) {
  ScriptedAnswer a;
  a.error = std::move(message);
  return a;
}

namespace {

// Positional placeholders of a text, quoted literals passed over.
size_t CountPlaceholders(std::string_view sql) {
  size_t count = 0;
  bool quoted = false;
  for (char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) ++count;
  }
  return count;
}

// Holds its own copy of one answer from prepare on. Executing again without a new prepare rewinds
// to the first row and gives the same rows or the same count, while the server's queue stays as it
// was.
class ScriptedStatement : public driver::Statement {
 public:
  explicit ScriptedStatement(std::shared_ptr<ScriptedServer> server) : server_(std::move(server)) {}

  void prepare(std::string_view sql) override {
    closeCursor();
    // Cleared before the answer is looked at, so that after a rejected prepare an execute raises
    // instead of replaying something older.
    prepared_ = false;
    sql_.assign(sql.data(), sql.size());
    // Recorded before the answer is taken, so a rejected text also appears in PreparedSql. The
    // rejection uses up its queued answer.
    server_->Record({ScriptedCall::Prepare, sql_, {}});
    answer_ = server_->NextAnswer();
    if (!answer_.error.empty()) throw DatabaseError(answer_.error);
    // Each placeholder gets a default ColumnInfo: the parameters' number is known here, not their
    // types.
    params_.assign(CountPlaceholders(sql_), driver::ColumnInfo{});
    columns_.clear();
    for (size_t i = 0; i < answer_.columns.size(); ++i) {
      driver::ColumnInfo column;
      column.name = answer_.columns[i];
      // Text stands for a column whose values are all null or that has no rows. With the rows
      // {null} and {IntValue(5)} the column takes the type of the 5.
      column.type = DataType::Text;
      // A column takes the type of its first value that is not null.
      for (const auto& row : answer_.rows)
        if (i < row.size() && !row[i].isNull()) {
          column.type = row[i].type();
          break;
        }
      columns_.push_back(column);
    }
    prepared_ = true;
  }

  const std::vector<driver::ColumnInfo>& params() const override { return params_; }
  const std::vector<driver::ColumnInfo>& columns() const override { return columns_; }

  int64_t execute(std::span<const Value> params) override {
    if (!prepared_) throw Error("scripted statement: execute without prepare");
    closeCursor();
    server_->Record({ScriptedCall::Execute, sql_, {params.begin(), params.end()}});
    // Columns, not rows, decide whether there is a result set: an answer with columns and no rows
    // opens a cursor whose first fetch returns false. The -1 below stands in place of an affected
    // count.
    if (columns_.empty()) return answer_.rowsAffected;
    cursorOpen_ = true;
    next_ = 0;
    return -1;
  }

  bool fetch(std::span<Value> row) override {
    if (!cursorOpen_) return false;
    if (next_ >= answer_.rows.size()) {
      cursorOpen_ = false;
      return false;
    }
    const std::vector<Value>& source = answer_.rows[next_++];
    // A scripted row may be shorter than the caller's: the cells left over are cleared, so they
    // don't keep values from the row before.
    for (size_t i = 0; i < row.size(); ++i) {
      if (i < source.size())
        row[i].assign(source[i]);
      else
        row[i].clear();
    }
    return true;
  }

  void closeCursor() override { cursorOpen_ = false; }
  bool cursorOpen() const override { return cursorOpen_; }

 private:
  std::shared_ptr<ScriptedServer> server_;
  std::string sql_;
  ScriptedAnswer answer_;
  std::vector<driver::ColumnInfo> params_;
  std::vector<driver::ColumnInfo> columns_;
  bool prepared_ = false;
  bool cursorOpen_ = false;
  size_t next_ = 0;
};

// Transactions are a flag and a record in the call list; a rollback takes back no answer and no
// recorded call. The shared pointer keeps the server alive for the destructor, which lowers the
// count that Open raised.
class ScriptedConnection : public driver::Connection {
 public:
  ScriptedConnection(std::shared_ptr<ScriptedServer> server, std::string protocol, TServerKind kind)
      : server_(std::move(server)), protocol_(std::move(protocol)), kind_(kind) {}
  ~ScriptedConnection() override { server_->ConnectionClosed(); }

  std::unique_ptr<driver::Statement> createStatement() override {
    return std::make_unique<ScriptedStatement>(server_);
  }
  void startTransaction() override {
    server_->Record({ScriptedCall::StartTransaction, {}, {}});
    inTransaction_ = true;
  }
  void commit() override {
    server_->Record({ScriptedCall::Commit, {}, {}});
    inTransaction_ = false;
  }
  void rollback() override {
    server_->Record({ScriptedCall::Rollback, {}, {}});
    inTransaction_ = false;
  }
  bool inTransaction() const override { return inTransaction_; }
  const std::string& protocol() const override { return protocol_; }
  TServerKind serverKind() const override { return kind_; }

 private:
  std::shared_ptr<ScriptedServer> server_;
  std::string protocol_;
  TServerKind kind_;
  bool inTransaction_ = false;
};

// Looks at the protocol's beginning, so "mssql" with a suffix counts too; a component without a
// connection, or with another protocol, gets the base class's answer.
class MSSQLAccess : public TZAccess {
 public:
  TServerKind GetServerKind(TComponent* component) const override {
    const TZConnection* connection = ConnectionOf(component);
    if (connection && StartsWithText(connection->Protocol, "mssql")) return skMSSQL;
    return TZAccess::GetServerKind(component);
  }
};

}  // namespace

std::shared_ptr<ScriptedServer> ScriptedServer::Register(const std::string& protocol) {
  // Looked up before the other overload registers the new server, while the former driver still
  // answers for the protocol.
  const driver::DriverEntry* served = driver::FindDriver(protocol);
  return Register(protocol, served ? served->KindBeforeConnect() : skUnknown);
}

std::shared_ptr<ScriptedServer> ScriptedServer::Register(const std::string& protocol,
                                                         TServerKind kind) {
  // Must be owned by a shared_ptr, since Open calls shared_from_this.
  auto server = std::make_shared<ScriptedServer>();
  server->kind_ = kind;
  // The registration keeps the server alive until another one takes the protocol over.
  driver::RegisterDriver(
      {.name = "scripted",
       .protocols = {protocol},
       .open = [server](const driver::ConnectParams& params) { return server->Open(params); },
       .serverKind = kind});
  return server;
}

std::unique_ptr<driver::Connection> ScriptedServer::Open(const driver::ConnectParams& params) {
  lastConnect_ = params;
  lastConnect_.password.clear();  // kept nowhere, not even by a test double
  ++openConnections_;
  return std::make_unique<ScriptedConnection>(shared_from_this(), params.protocol, kind_);
}

ScriptedAnswer ScriptedServer::NextAnswer() {
  // An empty queue gives a default answer: no columns, no error and 0 rows affected.
  if (answers_.empty()) return {};
  ScriptedAnswer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

std::vector<std::string> ScriptedServer::Texts(ScriptedCall::Kind kind) const {
  std::vector<std::string> texts;
  for (const ScriptedCall& call : calls_)
    if (call.kind == kind) texts.push_back(call.sql);
  return texts;
}

TDBAccessClass ScriptedMSSQLAccess() {
  // One instance for the whole program, so the returned pointer stays valid after the test that
  // asked for it.
  static const MSSQLAccess instance;
  return &instance;
}

}  // namespace tarlic::test
