#include "drivers/firebird/FirebirdStatement.h"

#include <string>

#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdConvert.h"
#include "drivers/firebird/FirebirdError.h"
#include "drivers/firebird/FirebirdSession.h"

namespace tarlic::driver::firebird {

namespace {

// Reads one integer item of an info buffer: code, 2-byte length, value.
bool InfoItem(const char*& p, const char* end, char& code, ISC_LONG& value) {
  if (p >= end || *p == isc_info_end || end - p < 3) return false;
  code = *p;
  const short length = static_cast<short>(isc_vax_integer(p + 1, 2));
  if (length < 0 || end - p < 3 + length) return false;
  value = isc_vax_integer(p + 3, length);
  p += 3 + length;
  return true;
}

bool IsDml(int type) {
  return type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
         type == isc_info_sql_stmt_delete;
}

bool IsSelect(int type) {
  return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

}  // namespace

FirebirdStatement::FirebirdStatement(std::shared_ptr<Session> session)
    : session_(std::move(session)) {
  session_->attach(this);
}

FirebirdStatement::~FirebirdStatement() {
  try {
    closeCursor();
  } catch (...) {
    abandonCursor();
  }
  handle_.drop();
  session_->detach(this);
}

void FirebirdStatement::prepare(std::string_view sql) {
  closeCursor();
  prepared_ = false;
  endedWithTransaction_ = false;
  batch_.reset();
  batchPlanned_ = false;
  paramInfo_.clear();
  columnInfo_.clear();
  if (sql.find('\0') != std::string_view::npos)
    throw Error("The statement text contains a NUL character");
  if (!handle_.allocated()) handle_.allocate(session_->db());

  // Preparing needs a transaction; outside an explicit one a short one serves.
  const bool own = !session_->inTransaction();
  Transaction temporary;
  if (own) temporary.start(session_->db(), Session::TransactionParameters());
  Transaction& tr = own ? temporary : session_->explicitTransaction();

  // The server reads the text in the connection character set; the API wants it
  // terminated, and length 0 lifts the 64 KB cap.
  std::string text;
  if (TextCodec* codec = session_->textCodec()) {
    try {
      codec->fromUtf8(sql, text);
    } catch (const ConversionError& e) {
      throw Error(std::string("The statement text cannot be sent through a ") +
                  session_->charset().name + " connection: " + e.what());
    }
  } else {
    text.assign(sql);
  }
  ISC_STATUS_ARRAY status;
  {
    const Session::Wait wait(*session_);
    isc_dsql_prepare(status, tr.handle(), handle_.handle(), 0, text.c_str(), SQL_DIALECT_V6,
                     out_.get());
    wait.check(status);
  }
  if (out_.needsMore()) {
    out_.fit();
    isc_dsql_describe(status, handle_.handle(), SQLDA_VERSION1, out_.get());
    Check(status);
  }
  out_.layout(false);
  attachCodecs(out_, "Column");
  isc_dsql_describe_bind(status, handle_.handle(), SQLDA_VERSION1, in_.get());
  Check(status);
  if (in_.needsMore()) {
    in_.fit();
    isc_dsql_describe_bind(status, handle_.handle(), SQLDA_VERSION1, in_.get());
    Check(status);
  }
  in_.layout(true);
  attachCodecs(in_, "Parameter");
  type_ = queryStatementType();
  singleRowInsert_ = type_ == isc_info_sql_stmt_insert && out_.count() == 0 && !hasPlan();
  if (own) temporary.commit();

  columnInfo_ = out_.describe();
  paramInfo_ = in_.describe();
  convertNames(columnInfo_);
  sql_.assign(sql);
  prepared_ = true;
}

// Text slots learn how their bytes turn into UTF-8. The server describes text in the
// connection character set, except NONE and OCTETS text, whose bytes are kept as they are,
// and, on a NONE connection, text in the column's own set.
void FirebirdStatement::attachCodecs(Sqlda& sqlda, const char* what) {
  for (int i = 0; i < sqlda.count(); ++i) {
    SqlSlot& slot = sqlda.slot(i);
    const bool text = slot.kind == SqlKind::Text || slot.kind == SqlKind::Varying ||
                      (slot.kind == SqlKind::Blob && !slot.binary);
    if (!text || slot.binary) {
      slot.codec = nullptr;
      continue;
    }
    // Appended rather than concatenated: GCC 12 warns wrongly (-Wrestrict) about the latter.
    std::string name = what;
    name += ' ';
    name += std::to_string(i + 1);
    slot.codec = session_->codec(slot.charset, name);
  }
}

// Column names come in the connection character set too.
void FirebirdStatement::convertNames(std::vector<ColumnInfo>& infos) {
  TextCodec* codec = session_->textCodec();
  if (codec == nullptr) return;
  std::string name;
  for (ColumnInfo& info : infos) {
    try {
      codec->toUtf8(info.name, name);
      info.name = name;
    } catch (const ConversionError&) {
      // Not text of the set: the name keeps its bytes, as the server gave them.
    }
  }
}

int FirebirdStatement::queryStatementType() {
  const char item = isc_info_sql_stmt_type;
  char buffer[16];
  ISC_STATUS_ARRAY status;
  isc_dsql_sql_info(status, handle_.handle(), 1, &item, sizeof buffer, buffer);
  Check(status);
  const char* p = buffer;
  char code = 0;
  ISC_LONG value = 0;
  if (InfoItem(p, buffer + sizeof buffer, code, value) && code == isc_info_sql_stmt_type)
    return static_cast<int>(value);
  return 0;
}

// An insert without a plan reads no table: it is INSERT ... VALUES (or DEFAULT VALUES),
// whose success always stores, and reports, exactly one row, also through a view or with
// triggers doing other work. Anything the server describes unusually counts as having one.
bool FirebirdStatement::hasPlan() {
  const char item = isc_info_sql_get_plan;
  char buffer[16];
  ISC_STATUS_ARRAY status;
  isc_dsql_sql_info(status, handle_.handle(), 1, &item, sizeof buffer, buffer);
  if (Failed(status)) return true;
  if (buffer[0] != isc_info_sql_get_plan) return buffer[0] != isc_info_end;
  return isc_vax_integer(buffer + 1, 2) != 0;
}

int64_t FirebirdStatement::recordsAffected() {
  const char item = isc_info_sql_records;
  char buffer[64];
  ISC_STATUS_ARRAY status;
  {
    const Session::Wait wait(*session_);
    isc_dsql_sql_info(status, handle_.handle(), 1, &item, sizeof buffer, buffer);
    wait.check(status);
  }
  if (buffer[0] != isc_info_sql_records) return 0;
  const char* end = buffer + sizeof buffer;
  const char* p = buffer + 3;
  int64_t total = 0;
  char code = 0;
  ISC_LONG value = 0;
  while (InfoItem(p, end, code, value)) {
    if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
        code == isc_info_req_delete_count)
      total += value;
  }
  return total;
}

int64_t FirebirdStatement::execute(std::span<const Value> params) {
  if (!prepared_) throw Error("The statement is not prepared");
  closeCursor();
  endedWithTransaction_ = false;
  if (params.size() != static_cast<size_t>(in_.count()))
    throw Error("The statement has " + std::to_string(in_.count()) + " parameters, " +
                std::to_string(params.size()) + " values given");

  // COMMIT and ROLLBACK as statement texts act on the connection's transaction, so that the
  // connection keeps knowing whether one is open.
  if (type_ == isc_info_sql_stmt_commit || type_ == isc_info_sql_stmt_rollback) {
    if (type_ == isc_info_sql_stmt_commit)
      session_->commit();
    else
      session_->rollback();
    return 0;
  }
  if (type_ == isc_info_sql_stmt_start_trans)
    throw Error(
        "SET TRANSACTION is not run as a statement; start the transaction on the "
        "connection");

  const bool own = !session_->inTransaction();
  if (own) session_->waitFor([&] { own_.start(session_->db(), Session::TransactionParameters()); });
  Transaction& tr = own ? own_ : session_->explicitTransaction();
  try {
    const BlobContext blobs{session_->db(), tr.handle(), session_->utf8(), &scratch_};
    const auto& slots = in_.slots();
    for (size_t i = 0; i < params.size(); ++i)
      BindValue(params[i], slots[i], static_cast<int>(i + 1), blobs, in_.var(static_cast<int>(i)));

    const XSQLDA* in = in_.count() > 0 ? in_.get() : nullptr;
    ISC_STATUS_ARRAY status;
    if (IsSelect(type_) || out_.count() > 0) {
      // A select opens a cursor; anything else with results (EXECUTE PROCEDURE, RETURNING)
      // hands its one row back at once and is shown as a one-row cursor.
      const Session::Wait wait(*session_);
      if (IsSelect(type_))
        isc_dsql_execute(status, tr.handle(), handle_.handle(), SQLDA_VERSION1, in);
      else
        isc_dsql_execute2(status, tr.handle(), handle_.handle(), SQLDA_VERSION1, in, out_.get());
      wait.check(status);
      cursor_ = IsSelect(type_) ? Cursor::Open : Cursor::Singleton;
      cursorInExplicit_ = !own;
      singletonDelivered_ = false;
      return -1;
    }
    {
      const Session::Wait wait(*session_);
      isc_dsql_execute(status, tr.handle(), handle_.handle(), SQLDA_VERSION1, in);
      wait.check(status);
    }
    // Asking the server costs a round through the client library per row; a single-row
    // insert that succeeded has stored its row.
    const int64_t count = singleRowInsert_ ? 1 : IsDml(type_) ? recordsAffected() : 0;
    if (own) session_->waitFor([&] { own_.commit(); });
    return count;
  } catch (...) {
    // A server that cut the attachment may never answer a rollback on it: the transaction
    // is forgotten with the attachment instead.
    if (session_->lostBy(std::current_exception())) {
      if (own) *own_.handle() = 0;
    } else if (own) {
      own_.rollbackQuietly();
    }
    throw;
  }
}

void FirebirdStatement::executeBatch(const ParamRows& rows, std::vector<BatchOutcome>& outcomes) {
  // Embedded, a statement costs no round trip, but every call into the client library
  // costs its own work and takes locks that the reading thread's fetches take too: inserts
  // go in blocks there as well. An update or delete does more work per row in a block than
  // in the plain loop, which stays theirs.
  const bool blocks = session_->remote() || type_ == isc_info_sql_stmt_insert;
  if (prepared_ && blocks && rows.count() > 1 && IsDml(type_) && out_.count() == 0) {
    if (!batchPlanned_) {
      batchPlanned_ = true;
      batch_ = FirebirdBatch::For(*this);
    }
    if (batch_) return batch_->run(rows, outcomes);
  }
  Statement::executeBatch(rows, outcomes);
}

Transaction& FirebirdStatement::cursorTransaction() {
  return cursorInExplicit_ ? session_->explicitTransaction() : own_;
}

bool FirebirdStatement::fetch(std::span<Value> row) {
  if (cursor_ == Cursor::None) {
    if (endedWithTransaction_)
      throw Error(
          "The cursor was closed when its transaction ended; its remaining rows were "
          "not read");
    return false;
  }
  const int n = out_.count();
  if (row.size() < static_cast<size_t>(n))
    throw Error("A row of " + std::to_string(n) + " columns was fetched into " +
                std::to_string(row.size()) + " values");
  if (cursor_ == Cursor::Singleton) {
    if (singletonDelivered_) {
      closeCursor();
      return false;
    }
    singletonDelivered_ = true;
  } else {
    ISC_STATUS_ARRAY status;
    const Session::Wait wait(*session_);
    const ISC_STATUS rc = isc_dsql_fetch(status, handle_.handle(), SQLDA_VERSION1, out_.get());
    if (rc == 100) {
      closeCursor();
      return false;
    }
    if (Failed(status)) {
      abandonCursor();
      wait.check(status);
    }
  }
  const BlobContext blobs{session_->db(), cursorTransaction().handle(), session_->utf8(),
                          &scratch_};
  const auto& slots = out_.slots();
  ReadRowValues(row.first(static_cast<size_t>(n)), [&](size_t i, Value& value) {
    const int column = static_cast<int>(i);
    ReadValue(out_.var(column), slots[i], column + 1, blobs, value);
  });
  return true;
}

void FirebirdStatement::closeCursor() {
  if (cursor_ == Cursor::None) return;
  const bool own = !cursorInExplicit_;
  const bool open = cursor_ == Cursor::Open;
  cursor_ = Cursor::None;
  try {
    if (open) handle_.closeCursor();
  } catch (...) {
    if (own) own_.rollbackQuietly();
    throw;
  }
  if (own) own_.commit();
}

void FirebirdStatement::abandonCursor() noexcept {
  if (cursor_ == Cursor::Open) {
    ISC_STATUS_ARRAY status;
    isc_dsql_free_statement(status, handle_.handle(), DSQL_close);
  }
  cursor_ = Cursor::None;
  if (!cursorInExplicit_) own_.rollbackQuietly();
}

void FirebirdStatement::explicitTransactionEnding() noexcept {
  if (cursor_ == Cursor::None || !cursorInExplicit_) return;
  abandonCursor();
  endedWithTransaction_ = true;
}

}  // namespace tarlic::driver::firebird
