#include "drivers/postgres/PostgresBatch.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>

#include "dataset/Errors.h"
#include "drivers/postgres/PostgresCopy.h"
#include "drivers/postgres/PostgresError.h"
#include "drivers/postgres/PostgresStatement.h"
#include "drivers/postgres/PostgresWait.h"

namespace tarlic::driver::postgres {
namespace {

// Rows sent through the pipeline before their answers are read: enough to keep the server
// busy, few enough that neither side's socket buffer fills while the other waits; a refusal
// replays at most this many rows.
constexpr size_t kPipelineRows = 256;
// A refused COPY is sent again, and its rows are kept encoded for that, so both the memory
// and the rows sent again are bounded whatever the batch: kCopyRunRows rows at most, and
// about this many bytes.
constexpr size_t kCopyBytes = size_t{16} << 20;
// After a refusal the runs shrink down to this, so that each refusal sends few rows again;
// they grow back while no row is refused.
constexpr size_t kMinCopyRows = 256;
// Encoded rows go out in pieces of about this size while the next ones are encoded: the
// server loads a run while it is being made.
constexpr size_t kCopyPiece = size_t{32} << 10;
// Refusals one COPY run may have before its rows go one by one instead: each refusal sends
// the run again.
constexpr size_t kCopyRefusals = 16;

// A run of rows is guarded as a whole: by a savepoint inside the caller's transaction, by a
// transaction of its own otherwise (each row would have committed alone; a run commits
// together or is undone and replayed).
struct Guard {
  const char* open;
  const char* close;
  const char* undo;
};
constexpr Guard kInTransaction = {
    "SAVEPOINT tarlic_batch", "RELEASE SAVEPOINT tarlic_batch",
    "ROLLBACK TO SAVEPOINT tarlic_batch; RELEASE SAVEPOINT tarlic_batch"};
constexpr Guard kAutocommit = {"BEGIN", "COMMIT", "ROLLBACK"};

int64_t RowsAffected(const PGresult* result) {
  const char* text = PQcmdTuples(const_cast<PGresult*>(result));
  int64_t rows = 0;
  if (text != nullptr) std::from_chars(text, text + std::strlen(text), rows);
  return rows;
}

bool Succeeded(const PGresult* result) {
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The failure that `result` (may be null) reports on `conn`, as an exception to record.
std::exception_ptr FailureOf(PGconn* conn, const PGresult* result) {
  try {
    ThrowError(conn, result);
  } catch (...) {
    return std::current_exception();
  }
}

// Thrown inside a batch once a failure wider than its row has been recorded: the rows after
// it are not run.
struct BatchEnded {};

class Batch {
 public:
  Batch(PostgresStatement& statement, const ParamRows& rows, std::vector<BatchOutcome>& outcomes)
      : st_(statement),
        rows_(rows),
        out_(outcomes),
        conn_(statement.session().conn()),
        guard_(statement.session().guardCommands() ? kInTransaction : kAutocommit),
        plan_(statement.batchPlan()),
        copySql_(plan_.copySql),
        copy_(plan_.copyRows),
        sent_(plan_.sent),
        done_(plan_.done) {}

  void run();

 private:
  // Records `error` as row i's outcome; one wider than the row ends the batch after it, and
  // so does any when the batch stops at its first refusal.
  void fail(size_t i, std::exception_ptr error) {
    out_[i].fail(error);
    if (out_[i].scope != FailureScope::Row || rows_.stopAtRefusal) end(i + 1);
  }
  // Ends the batch with `rows` outcomes.
  [[noreturn]] void end(size_t rows) {
    last_ = rows;
    throw BatchEnded();
  }
  // A command around the rows failed: the state of the connection is unknown, so the batch
  // ends with that failure as row i's outcome, never as a refusal of the row alone.
  [[noreturn]] void endWith(size_t i, std::exception_ptr error) {
    out_[i].fail(error);
    if (out_[i].scope == FailureScope::Row) out_[i].scope = FailureScope::Object;
    end(i + 1);
  }
  // Runs a command that takes no rows; its failure ends the batch at row i.
  void command(const char* sql, size_t i) {
    ResultHandle result(WaitExec(conn_, sql));
    if (!Succeeded(result.get())) endWith(i, FailureOf(conn_, result.get()));
  }

  // Undoes a refused COPY now, when no later command could carry the undo.
  void flushUndo(size_t i) {
    if (!pendingUndo_) return;
    pendingUndo_ = false;
    command(guard_.undo, i);
  }

  // One row through the statement's own execute (under a savepoint of its own inside a
  // transaction): its outcome exactly as a separate execute gives it.
  void executeOne(size_t i) {
    flushUndo(i);
    try {
      out_[i].succeed(st_.execute(rows_.row(i)));
    } catch (const DatabaseError&) {
      fail(i, std::current_exception());
    } catch (const ConversionError&) {
      fail(i, std::current_exception());
    }
  }

  bool copyFitsTable(const std::string& table, BatchPlan& plan);
  void runCopy();
  // Encodes the rows from `at` up to `limit` into a new run and streams them in one COPY:
  // the COPY is asked for once the first row is encoded, and each piece goes out while
  // the next is encoded, so the server loads the rows as they are made. The run ends early
  // at a row that cannot go into COPY (`declined`). True when the run landed; false when
  // it was refused (with what the refusal says), when no row was encoded, or when the COPY
  // itself was refused (nothing of the run sent).
  bool streamRun(size_t limit, size_t& at, bool& declined, long& failedRow,
                 std::exception_ptr& refusal);
  // Sends a refused run again without the rows refused, until it lands.
  void copyRun(size_t first, size_t last, long failed, std::exception_ptr refusal);
  bool copyOnce(size_t first, size_t last, long& failedRow, std::exception_ptr& refusal);
  void openCopy(size_t first);
  bool awaitCopy(size_t first);
  void putCopy(std::string_view data, size_t first);
  bool closeCopy(size_t first, size_t sending, long& failedRow, std::exception_ptr& refusal);
  // When the batch ends early: a COPY still open is refused, so that the connection is free
  // again, and what a refused COPY left is undone if it can be (the connection's state is
  // not known there).
  void abandon();

  void runPipeline(size_t first, size_t last);
  void pipelineChunk(size_t first, size_t last);
  // Ends the batch after row `stop`, whose failure is recorded, unless it is `last` (no row
  // stopped the chunk).
  void stopAt(size_t stop, size_t last) {
    if (stop < last) end(stop + 1);
  }

  PostgresStatement& st_;
  const ParamRows& rows_;
  std::vector<BatchOutcome>& out_;
  PGconn* conn_;
  // Decided once: inside the caller's transaction, or a transaction of the batch's own.
  const Guard& guard_;
  size_t last_ = 0;  // rows with an outcome

  // What is known of the statement, and the buffers its batches reuse.
  BatchPlan& plan_;
  std::string& copySql_;      // the COPY with the guard's commands around it
  bool pendingUndo_ = false;  // a refused COPY is still to be undone
  CopyRows& copy_;            // the encoded rows of the current run
  size_t copyBase_ = 0;       // batch index of copy_'s first row
  bool copyRefused_ = false;  // a COPY failed before any row: not again for this statement
  std::vector<char>& sent_;   // of the pipeline chunk: which rows went out
  std::vector<char>& done_;   // rows whose refusal is known: not sent again
};

// COPY does what the inserts would do only on a plain table without rules (COPY ignores
// them), without row security (COPY refuses it), without an identity column that refuses
// given values (COPY writes them), and without triggers that would see the rows together
// where the inserts show them one by one (statement triggers on insert, transition tables).
// A row trigger before insert may keep rows out: then the count of a COPY is checked
// before the run is kept.
bool Batch::copyFitsTable(const std::string& table, BatchPlan& plan) {
  static constexpr const char* kSql =
      "select c.relkind in ('r', 'p') and not c.relhasrules and not c.relrowsecurity"
      " and not exists (select 1 from pg_attribute a where a.attrelid = c.oid"
      " and a.attnum > 0 and not a.attisdropped and a.attidentity = 'a')"
      " and not exists (select 1 from pg_trigger g where g.tgrelid = c.oid"
      " and ((g.tgtype & 1) = 0 and (g.tgtype & 4) <> 0 or g.tgnewtable is not null)),"
      " exists (select 1 from pg_trigger g where g.tgrelid = c.oid and (g.tgtype & 7) = 7)"
      " from pg_class c where c.oid = to_regclass($1)";
  const char* values[1] = {table.c_str()};
  ResultHandle result;
  try {
    st_.session().piped(std::span(&result, 1), st_.session().guardCommands(), [&](PGconn* c) {
      return PQsendQueryParams(c, kSql, 1, nullptr, values, nullptr, nullptr, 0) == 1;
    });
  } catch (const DatabaseError&) {
    return false;  // the rows then show what is wrong, one by one
  }
  if (PQntuples(result.get()) != 1 || std::strcmp(PQgetvalue(result.get(), 0, 0), "t") != 0)
    return false;
  plan.countCopies = std::strcmp(PQgetvalue(result.get(), 0, 1), "t") == 0;
  return true;
}

void Batch::run() {
  const size_t count = rows_.count();
  out_.resize(count);
  done_.assign(count, 0);
  last_ = count;
  BatchPlan& plan = plan_;
  try {
    if (plan.preparedName != st_.preparedName()) {
      plan.preparedName = st_.preparedName();
      plan.copyCommand.clear();
      plan.copyRunRows = 0;
      std::string table;
      std::string copy = CopyCommandForInsert(st_.sqlText(), &table);
      bool loads = !copy.empty();
      for (const ParamSlot& slot : st_.paramSlots()) loads = loads && CopyRows::Loads(slot.type);
      if (loads && copyFitsTable(table, plan)) plan.copyCommand = std::move(copy);
    }
    if (!plan.copyCommand.empty() && count > 1) {
      runCopy();
    } else if (count < 2 ||
               !RunSetUpdate(st_, rows_, out_, {guard_.open, guard_.close, guard_.undo},
                             plan.setUpdate)) {
      runPipeline(0, count);
    }
    flushUndo(count - 1);
  } catch (const BatchEnded&) {
    abandon();
  } catch (...) {
    // Raised while a run streams (its rows are encoded meanwhile): the connection must not
    // stay inside the COPY.
    abandon();
    throw;
  }
  out_.resize(last_);
  if (copyRefused_) plan.copyCommand.clear();
}

void Batch::runCopy() {
  const size_t count = rows_.count();
  size_t& runRows = plan_.copyRunRows;
  if (runRows == 0) runRows = kCopyRunRows;
  size_t i = 0;
  while (i < count) {
    if (copyRefused_) return runPipeline(i, count);
    copy_.clear();
    copyBase_ = i;
    long failed = -1;
    std::exception_ptr refusal;
    bool declined = false;
    if (streamRun(std::min(count, i + runRows), i, declined, failed, refusal)) {
      for (size_t k = copyBase_; k < i; ++k) out_[k].succeed(1);
      runRows = std::min(kCopyRunRows, runRows * 2);
    } else if (i > copyBase_) {
      copyRun(copyBase_, i, failed, refusal);
      runRows = std::max(kMinCopyRows, runRows / 2);
    }
    // A row whose values cannot go into COPY as they are runs alone: the statement's own
    // execute converts them, or fails the row, as it would outside a batch.
    if (declined) executeOne(i++);
  }
}

bool Batch::streamRun(size_t limit, size_t& at, bool& declined, long& failedRow,
                      std::exception_ptr& refusal) {
  const size_t first = at;
  bool copying = false;  // the server takes the run's rows
  size_t sent = 0;       // rows of the run sent so far
  while (at < limit && copy_.bytes() < kCopyBytes) {
    try {
      st_.bindRow(rows_.row(at));
    } catch (const ConversionError&) {
      declined = true;
      break;
    }
    if (!copy_.add(st_.paramSlots())) {
      declined = true;
      break;
    }
    // The COPY is asked for once the run has a row; its answer is awaited only when the
    // first piece is ready.
    if (at++ == first) {
      openCopy(first);
    } else if (copy_.bytes() - copy_.offset(sent) >= kCopyPiece) {
      if (!copying) {
        if (!awaitCopy(first)) return false;
        copying = true;
        putCopy(CopyRows::header(), first);
      }
      putCopy(copy_.rows(sent, copy_.count()), first);
      sent = copy_.count();
    }
  }
  if (at == first) return false;
  if (!copying) {
    if (!awaitCopy(first)) return false;
    putCopy(CopyRows::header(), first);
  }
  putCopy(copy_.rows(sent, copy_.count()), first);
  return closeCopy(first, at - first, failedRow, refusal);
}

void Batch::copyRun(size_t first, size_t last, long failed, std::exception_ptr refusal) {
  // A batch that stops at its first refusal keeps only the rows before the refused one: the
  // run goes again up to it, and once that lands the refused row ends the batch. A refusal
  // that the shorter run meets in turn (a check made only at the end of a COPY) is earlier
  // still and takes its place.
  size_t stop = SIZE_MAX;
  std::exception_ptr stopRefusal;
  for (size_t refusals = 0;;) {
    // Nothing of the run stayed. The refused row is the failed-th of those sent.
    size_t refused = last;
    for (size_t k = first; k < last && failed >= 0; ++k)
      if (!done_[k] && failed-- == 0) refused = k;
    const bool rowOnly = refusal && refused < last && [&] {
      try {
        std::rethrow_exception(refusal);
      } catch (const DatabaseError& e) {
        return e.rowOnly();
      } catch (...) {
        return false;
      }
    }();
    if (!rowOnly || ++refusals > kCopyRefusals) {
      // The server named no row, a failure wider than a row, or refusals so dense that
      // sending the run again costs more: each row shows for itself, in order.
      flushUndo(first);
      runPipeline(first, last);
      break;
    }
    if (rows_.stopAtRefusal) {
      stop = refused;
      stopRefusal = refusal;
      last = refused;
      if (first == last) break;
      if (copyOnce(first, last, failed, refusal)) {
        for (size_t k = first; k < last; ++k) out_[k].succeed(1);
        break;
      }
      continue;
    }
    // The row was refused with exactly the rows before it in place, as a separate insert
    // would be: that is its outcome. The run goes again without it, so the rows after it
    // meet what they would meet one by one.
    out_[refused].fail(refusal);
    done_[refused] = 1;
    if (copyOnce(first, last, failed, refusal)) {
      for (size_t k = first; k < last; ++k)
        if (!done_[k]) out_[k].succeed(1);
      return;
    }
  }
  if (stop == SIZE_MAX) return;
  // The rows before it landed (or the pipeline found them all passing): the refused row
  // ends the batch, refused as the COPY found it with exactly those rows in place.
  flushUndo(stop);
  out_[stop].fail(stopRefusal);
  end(stop + 1);
}

bool Batch::copyOnce(size_t first, size_t last, long& failedRow, std::exception_ptr& refusal) {
  openCopy(first);
  if (!awaitCopy(first)) {
    failedRow = -1;
    refusal = nullptr;
    return false;
  }
  // The rows of the run but those already refused, in their order.
  putCopy(CopyRows::header(), first);
  size_t sending = 0;
  for (size_t k = first; k < last; ++k) {
    if (done_[k]) continue;
    size_t end = k + 1;
    while (end < last && !done_[end]) ++end;
    putCopy(copy_.rows(k - copyBase_, end - copyBase_), first);
    sending += end - k;
    k = end;
  }
  return closeCopy(first, sending, failedRow, refusal);
}

void Batch::openCopy(size_t first) {
  // One query: the undo of a refused COPY before, the guard's end after when the count
  // needs no check, so that a run costs two round trips (the COPY's start, its rows).
  copySql_.clear();
  if (pendingUndo_) {
    copySql_ += guard_.undo;
    copySql_ += "; ";
    pendingUndo_ = false;
  }
  copySql_ += guard_.open;
  copySql_ += "; ";
  copySql_ += plan_.copyCommand;
  if (!plan_.countCopies) {
    copySql_ += "; ";
    copySql_ += guard_.close;
  }
  if (PQsendQuery(conn_, copySql_.c_str()) != 1) endWith(first, FailureOf(conn_, nullptr));
}

bool Batch::awaitCopy(size_t first) {
  // The answers of the commands before the COPY, then the COPY's own; the first failure
  // skips the rest of the query.
  ResultHandle failure;
  while (ResultHandle r{WaitResult(conn_)}) {
    const ExecStatusType status = PQresultStatus(r.get());
    if (status == PGRES_COPY_IN) return true;
    if (status != PGRES_COMMAND_OK) {
      failure = std::move(r);
      while (PGresult* rest = WaitResult(conn_)) PQclear(rest);
      break;
    }
  }
  if (PQstatus(conn_) != CONNECTION_OK) endWith(first, FailureOf(conn_, failure.get()));
  // The COPY itself was refused (a right, a column): the rows go one by one, which shows
  // the failure where the inserts meet it.
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) command(guard_.undo, first);
  copyRefused_ = true;
  return false;
}

void Batch::abandon() {
  if (PQstatus(conn_) != CONNECTION_OK) return;
  // Nothing when no query runs; a COPY still open answers again and again until it ends.
  while (ResultHandle r{WaitResult(conn_)}) {
    if (PQresultStatus(r.get()) == PGRES_COPY_IN) {
      WaitPutCopyEnd(conn_, "the batch ended");
      pendingUndo_ = true;
    }
  }
  if (pendingUndo_ && PQstatus(conn_) == CONNECTION_OK) ResultHandle(WaitExec(conn_, guard_.undo));
}

void Batch::putCopy(std::string_view data, size_t first) {
  if (data.empty() || WaitPutCopyData(conn_, data.data(), static_cast<int>(data.size())) == 1) return;
  std::exception_ptr error = FailureOf(conn_, nullptr);
  WaitPutCopyEnd(conn_, "the rows could not be sent");
  endWith(first, error);
}

bool Batch::closeCopy(size_t first, size_t sending, long& failedRow, std::exception_ptr& refusal) {
  failedRow = -1;
  putCopy(CopyRows::trailer(), first);
  if (WaitPutCopyEnd(conn_, nullptr) != 1) endWith(first, FailureOf(conn_, nullptr));
  const bool closeAfter = !plan_.countCopies;
  ResultHandle result(WaitResult(conn_));
  ResultHandle closed;
  if (closeAfter && Succeeded(result.get())) closed.reset(WaitResult(conn_));
  while (PGresult* rest = WaitResult(conn_)) PQclear(rest);
  if (PQstatus(conn_) != CONNECTION_OK) endWith(first, FailureOf(conn_, result.get()));

  if (!Succeeded(result.get())) {
    // Refused: undone with the next command.
    failedRow = CopyFailedRow(result.get());
    refusal = FailureOf(conn_, result.get());
    pendingUndo_ = true;
    return false;
  }
  const int64_t copied = RowsAffected(result.get());
  if (copied != static_cast<int64_t>(sending)) {
    // Ended already when nothing was to keep rows out: the rows must not run twice.
    if (closeAfter)
      endWith(first, std::make_exception_ptr(
                         DatabaseError("PostgreSQL: COPY wrote " + std::to_string(copied) +
                                           " rows of " + std::to_string(sending),
                                       {}, 0, FailureScope::Object)));
    // A trigger kept rows out, so the count does not say which landed: undone, and each
    // row shows for itself.
    pendingUndo_ = true;
    return false;
  }
  if (!closeAfter) closed.reset(WaitExec(conn_, guard_.close));
  if (Succeeded(closed.get())) return true;
  // A deferred constraint refused the commit of the run, and with it the whole run.
  if (PQstatus(conn_) != CONNECTION_OK) endWith(first, FailureOf(conn_, closed.get()));
  pendingUndo_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
  return false;
}

void Batch::runPipeline(size_t first, size_t last) {
  for (size_t at = first; at < last;) {
    const size_t end = std::min(last, at + kPipelineRows);
    pipelineChunk(at, end);
    at = end;
  }
}

void Batch::pipelineChunk(size_t first, size_t last) {
  flushUndo(first);
  while (first < last) {
    const Guard& g = guard_;
    if (PQenterPipelineMode(conn_) != 1) endWith(first, FailureOf(conn_, nullptr));
    sent_.assign(last - first, 0);
    // In a batch that stops at its first refusal, a value that does not convert ends the
    // chunk: the rows before it are sent, none after it.
    size_t stop = last;
    bool queued = PQsendQueryParams(conn_, g.open, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    for (size_t i = first; i < last && queued; ++i) {
      if (done_[i]) continue;
      try {
        st_.bindRow(rows_.row(i));
      } catch (const ConversionError&) {
        // Not sent: the row fails alone, before the server sees it.
        out_[i].fail(std::current_exception());
        if (!rows_.stopAtRefusal) continue;
        stop = i;
        break;
      }
      queued =
          PQsendQueryPrepared(conn_, st_.preparedName().c_str(), st_.paramCount(),
                              st_.paramValues(), st_.paramLengths(), st_.paramFormats(), 0) == 1;
      sent_[i - first] = 1;
    }
    queued = queued &&
             PQsendQueryParams(conn_, g.close, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
             PQpipelineSync(conn_) == 1;
    if (!queued) {
      // Only a connection that is gone refuses to queue.
      std::exception_ptr error = FailureOf(conn_, nullptr);
      PQexitPipelineMode(conn_);
      endWith(first, error);
    }

    // The answers, in the order sent: the guard, the rows, the guard's end, the sync. After
    // a failure the server skips everything up to the sync.
    std::exception_ptr refusal;
    size_t refused = last;
    bool guardFailed = false;
    auto next = [&]() {
      ResultHandle r(WaitResult(conn_));
      if (r && PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC)
        while (PGresult* rest = WaitResult(conn_)) PQclear(rest);  // each ends with a null
      return r;
    };
    {
      ResultHandle opened = next();
      if (!Succeeded(opened.get())) {
        guardFailed = true;
        refusal = FailureOf(conn_, opened.get());
      }
    }
    for (size_t i = first; i < last; ++i) {
      if (!sent_[i - first]) continue;
      ResultHandle r = next();
      if (!r) {
        refusal = FailureOf(conn_, nullptr);
        guardFailed = true;
        break;
      }
      const ExecStatusType status = PQresultStatus(r.get());
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        out_[i].succeed(RowsAffected(r.get()));
      } else if (status == PGRES_FATAL_ERROR && !refusal) {
        refusal = FailureOf(conn_, r.get());
        refused = i;
      }
    }
    bool closeFailed = false;
    if (!guardFailed) {
      ResultHandle closed = next();
      closeFailed = !refusal && !Succeeded(closed.get());
      if (closeFailed) refusal = FailureOf(conn_, closed.get());
    }
    while (PQstatus(conn_) == CONNECTION_OK) {
      ResultHandle r(WaitResult(conn_));
      if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
    }
    PQexitPipelineMode(conn_);

    if (!refusal) return stopAt(stop, last);
    if (PQstatus(conn_) != CONNECTION_OK || guardFailed) {
      // Within a transaction the rows before stay in it, as separate executes leave them;
      // a run of its own was never committed.
      const size_t at = (&g == &kInTransaction && refused < last) ? refused : first;
      endWith(at, refusal);
    }
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) command(g.undo, first);
    if (refused >= last && !closeFailed) endWith(first, refusal);
    if (closeFailed) {
      // The commit of the run was refused (a deferred constraint): each row commits alone.
      for (size_t i = first; i < last; ++i)
        if (sent_[i - first]) executeOne(i);
      return stopAt(stop, last);
    }
    // Nothing of the run stayed: the rows before the refused one run again, the refused one
    // alone, and the rest go on.
    if (refused > first) pipelineChunk(first, refused);
    executeOne(refused);
    first = refused + 1;
  }
}

}  // namespace

void ExecutePostgresBatch(PostgresStatement& statement, const ParamRows& rows,
                          std::vector<BatchOutcome>& outcomes) {
  outcomes.clear();
  if (!statement.columns().empty())
    throw Error("A batched execute needs a statement that returns no rows");
  if (statement.preparedName().empty())
    throw Error("PostgreSQL statement executed before it was prepared");
  if (rows.count() == 0) return;
  // A statement that opens or ends a transaction cannot run under a guard: one by one.
  if (statement.controlsTransaction()) return statement.Statement::executeBatch(rows, outcomes);
  statement.session().claim(&statement);
  Batch(statement, rows, outcomes).run();
}

}  // namespace tarlic::driver::postgres
