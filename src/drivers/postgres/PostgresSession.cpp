#include "drivers/postgres/PostgresSession.h"

#include <cstring>
#include <string_view>

#include "dataset/Errors.h"
#include "drivers/postgres/PostgresError.h"
#include "drivers/postgres/PostgresStatement.h"
#include "drivers/postgres/PostgresWait.h"

namespace tarlic::driver::postgres {
namespace {

bool Succeeded(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// After a failure in the middle of a pipeline: what is left of it is read up to its sync,
// so that the connection leaves pipeline mode; otherwise every later command (COMMIT,
// ROLLBACK) would fail for the client's state, hiding the failure itself. A connection that
// is gone has nothing left to read.
void LeavePipeline(PGconn* c) {
  while (PQstatus(c) == CONNECTION_OK && PQpipelineStatus(c) != PQ_PIPELINE_OFF) {
    if (PQexitPipelineMode(c) == 1) return;
    ResultHandle r(WaitResult(c));
    if (!r && PQisBusy(c) == 0 && PQexitPipelineMode(c) != 1) return;
  }
}

}  // namespace

Session::Session(ConnHandle conn, std::string protocol)
    : conn_(std::move(conn)), protocol_(std::move(protocol)) {}

std::string Session::nextName() {
  return "tarlic_" + std::to_string(++names_);
}

void Session::dropLater(std::string name) {
  drops_.push_back(std::move(name));
}

void Session::flushDrops() {
  if (drops_.empty() || streaming_ != nullptr || PQtransactionStatus(conn()) == PQTRANS_INERROR ||
      PQstatus(conn()) != CONNECTION_OK)
    return;
  std::string sql;
  for (const std::string& name : drops_) sql += "DEALLOCATE " + name + ";";
  drops_.clear();
  // A statement that is gone already (the server dropped it with a failed prepare) is
  // no reason to fail the next one.
  ResultHandle ignored(WaitExec(conn(), sql.c_str()));
}

void Session::claim(const PostgresStatement* by, bool keepRows) {
  if (streaming_ != nullptr && streaming_ != by) streaming_->releaseConnection(keepRows);
}

bool Session::inTransaction() const {
  // A lost connection took its transaction with it: the server has rolled it back, and
  // nothing is left to commit or to roll back (the connection may still be in the middle
  // of a pipeline that can never end).
  if (PQstatus(conn()) == CONNECTION_BAD) {
    explicit_ = false;
    return false;
  }
  switch (PQtransactionStatus(conn())) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
      explicit_ = true;
      break;
    case PQTRANS_IDLE:
      explicit_ = false;
      break;
    default:  // busy with a result stream: as it was when the stream began
      break;
  }
  return explicit_;
}

bool Session::guardCommands() const {
  return PQtransactionStatus(conn()) == PQTRANS_INTRANS;
}

void Session::startTransaction() {
  claim(nullptr);
  if (inTransaction())
    throw DatabaseError("PostgreSQL: a transaction is open already", "25001", 0,
                        FailureScope::Object);
  exec("BEGIN ISOLATION LEVEL READ COMMITTED", "BEGIN");
  explicit_ = true;
}

void Session::commit() {
  // Rows still arriving are read first: the cursor stays readable, as it was opened.
  claim(nullptr);
  const PGTransactionStatusType status = PQtransactionStatus(conn());
  if (status == PQTRANS_IDLE) return;
  // The server answers COMMIT of a transaction that a failure has aborted by rolling it
  // back, without an error: the work would be reported as saved when it is gone.
  if (status == PQTRANS_INERROR) {
    ResultHandle ignored(WaitExec(conn(), "ROLLBACK"));
    explicit_ = false;
    throw DatabaseError(
        "COMMIT: the transaction was aborted by an earlier failure and has been rolled back",
        "25P02", 0, FailureScope::Object);
  }
  ResultHandle result;
  try {
    result = exec("COMMIT", "COMMIT");
  } catch (const ConnectionLost&) {
    throw;
  } catch (const DatabaseError& e) {
    // A deferred constraint refuses the commit, and with it the whole transaction: more
    // than the row at hand.
    explicit_ = false;
    throw DatabaseError(e.what(), e.sqlState(), e.code(), FailureScope::Object);
  }
  explicit_ = false;
  if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0)
    throw DatabaseError("COMMIT: the server rolled the transaction back", "25P02", 0,
                        FailureScope::Object);
}

void Session::rollback() {
  // Rows still arriving are read first: the cursor stays readable, as it was opened.
  claim(nullptr);
  if (PQtransactionStatus(conn()) == PQTRANS_IDLE) return;
  exec("ROLLBACK", "ROLLBACK");
  explicit_ = false;
}

ResultHandle Session::exec(const char* sql, const char* context) {
  ResultHandle result(WaitExec(conn(), sql));
  if (!result || !Succeeded(result.get()))
    ThrowError(conn(), result.get(), context ? std::string_view(context) : std::string_view());
  return result;
}

void Session::pipedCore(std::span<ResultHandle> results, bool guard, bool (*send)(PGconn*, void*),
                        void* context) {
  PGconn* c = conn();
  const size_t total = results.size() + (guard ? 2 : 0);
  if (PQenterPipelineMode(c) != 1) ThrowError(c, nullptr);
  bool queued = true;
  if (guard)
    queued = PQsendQueryParams(c, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  queued = queued && send(c, context);
  if (guard && queued)
    queued = PQsendQueryParams(c, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
  if (!queued || PQpipelineSync(c) != 1) {
    // Only a broken connection refuses to queue; nothing can be read back in order then.
    if (PQstatus(c) != CONNECTION_OK) ThrowError(c, nullptr);
    const std::string message = PQerrorMessage(c);
    PQpipelineSync(c);
    while (true) {
      ResultHandle r(WaitResult(c));
      if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
      if (!r && PQstatus(c) != CONNECTION_OK) break;
    }
    PQexitPipelineMode(c);
    throw DatabaseError("PostgreSQL: " + message, {}, 0, FailureScope::Object);
  }

  std::array<ResultHandle, kMaxPiped + 2> all;
  for (size_t k = 0; k < total; ++k) {
    all[k].reset(WaitResult(c));
    if (!all[k]) {
      LeavePipeline(c);
      ThrowError(c, nullptr);
    }
    // Each command's results end with a null.
    while (PGresult* more = WaitResult(c)) PQclear(more);
  }
  ResultHandle sync(WaitResult(c));
  if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
    LeavePipeline(c);
    ThrowError(c, sync.get());
  }
  PQexitPipelineMode(c);

  size_t failed = total;
  for (size_t k = 0; k < total && failed == total; ++k)
    if (PQresultStatus(all[k].get()) == PGRES_FATAL_ERROR) failed = k;
  for (size_t k = 0; k < total && failed == total; ++k)
    if (!Succeeded(all[k].get())) failed = k;
  if (failed != total) {
    if (PQstatus(c) != CONNECTION_OK) ThrowError(c, all[failed].get());
    if (guard && failed > 0) {
      ResultHandle undo(WaitExec(c, kUndo));
      if (!undo || !Succeeded(undo.get())) ThrowError(c, undo.get(), "ROLLBACK TO SAVEPOINT");
    }
    ThrowError(c, all[failed].get());
  }
  for (size_t i = 0; i < results.size(); ++i) results[i] = std::move(all[i + (guard ? 1 : 0)]);
}

}  // namespace tarlic::driver::postgres
