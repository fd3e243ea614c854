/*
 * Wraps libfbclient's attach, transaction, statement and blob calls so that a zero handle means
 * there is nothing to release. The attachment comes first, since transactions, statements and
 * blobs are made on its handle, and a blob needs a transaction too. Errors raised here go through
 * Check or ThrowStatus, while the noexcept release functions drop their status. Those functions
 * write to a status array of their own, so a cleanup cannot overwrite the error about to be
 * raised.
 */
#include "drivers/firebird/FirebirdHandles.h"

#include <algorithm>
#include <iterator>

#include "drivers/firebird/FirebirdError.h"

namespace tarlic::driver::firebird {

// --- Attachment ---

Attachment& Attachment::operator=(Attachment&& other) noexcept {
  if (this != &other) {
    // The old attachment is released before its handle is overwritten, or it would leak; the
    // exchange leaves `other` at zero, so its destructor does nothing.
    detach();
    handle_ = std::exchange(other.handle_, 0);
  }
  return *this;
}

Attachment Attachment::Attach(const std::string& path, std::string_view dpb) {
  ISC_STATUS_ARRAY status;
  Attachment result;
  if (!TryAttach(path, dpb, result, status)) ThrowStatus(status);
  return result;
}

bool Attachment::TryAttach(const std::string& path, std::string_view dpb, Attachment& out,
                           ISC_STATUS* status) {
  // The client library accepts only a zero handle for a new attachment, so whatever `out` held is
  // detached first, even when the attempt then fails.
  out.detach();
  isc_attach_database(status, 0, path.c_str(), &out.handle_, static_cast<short>(dpb.size()),
                      dpb.data());
  if (Failed(status)) {
    out.handle_ = 0;
    return false;
  }
  return true;
}

Attachment Attachment::Create(const std::string& path, std::string_view dpb) {
  ISC_STATUS_ARRAY status;
  Attachment result;
  isc_create_database(status, 0, path.c_str(), &result.handle_, static_cast<short>(dpb.size()),
                      dpb.data(), 0);
  Check(status);
  return result;
}

void Attachment::detach() noexcept {
  if (!handle_) return;
  ISC_STATUS_ARRAY status;
  isc_detach_database(status, &handle_);
  handle_ = 0;  // a lost connection cannot be detached; the handle is gone either way
}

// --- Transaction ---

Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    rollbackQuietly();
    handle_ = std::exchange(other.handle_, 0);
  }
  return *this;
}

void Transaction::start(isc_db_handle* db, std::string_view tpb) {
  ISC_STATUS_ARRAY status;
  isc_start_transaction(status, &handle_, 1, db, static_cast<unsigned short>(tpb.size()),
                        tpb.data());
  if (Failed(status)) {
    handle_ = 0;
    ThrowStatus(status);
  }
}

void Transaction::commit() {
  ISC_STATUS_ARRAY status;
  isc_commit_transaction(status, &handle_);
  if (Failed(status)) {
    ISC_STATUS_ARRAY commitStatus;
    std::copy(std::begin(status), std::end(status), std::begin(commitStatus));
    // Clears the handle before the throw, so active() is false afterwards whether the commit
    // worked or not.
    rollbackQuietly();
    ThrowStatus(commitStatus);
  }
}

void Transaction::rollback() {
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &handle_);
  if (Failed(status)) {
    handle_ = 0;  // the server keeps nothing of a transaction it cannot roll back
    ThrowStatus(status);
  }
}

void Transaction::rollbackQuietly() noexcept {
  if (!handle_) return;
  ISC_STATUS_ARRAY status;
  isc_rollback_transaction(status, &handle_);
  handle_ = 0;
}

// --- StatementHandle ---

StatementHandle& StatementHandle::operator=(StatementHandle&& other) noexcept {
  if (this != &other) {
    drop();
    handle_ = std::exchange(other.handle_, 0);
  }
  return *this;
}

void StatementHandle::allocate(isc_db_handle* db) {
  ISC_STATUS_ARRAY status;
  isc_dsql_allocate_statement(status, db, &handle_);
  Check(status);
}

void StatementHandle::closeCursor() {
  ISC_STATUS_ARRAY status;
  // DSQL_close ends only the cursor, so handle_ stays valid for another execution; drop() uses
  // DSQL_drop, which frees the statement itself.
  isc_dsql_free_statement(status, &handle_, DSQL_close);
  Check(status);
}

void StatementHandle::drop() noexcept {
  if (!handle_) return;
  ISC_STATUS_ARRAY status;
  isc_dsql_free_statement(status, &handle_, DSQL_drop);
  handle_ = 0;
}

// --- BlobHandle ---

void BlobHandle::open(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD* id) {
  ISC_STATUS_ARRAY status;
  isc_open_blob2(status, db, tr, &handle_, id, 0, nullptr);
  if (Failed(status)) {
    handle_ = 0;
    ThrowStatus(status);
  }
  // Set only after the open succeeded; release() reads it to choose between closing and
  // cancelling.
  created_ = false;
}

void BlobHandle::create(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD* id) {
  ISC_STATUS_ARRAY status;
  isc_create_blob2(status, db, tr, &handle_, id, 0, nullptr);
  if (Failed(status)) {
    handle_ = 0;
    ThrowStatus(status);
  }
  created_ = true;
}

void BlobHandle::close() {
  ISC_STATUS_ARRAY status;
  isc_close_blob(status, &handle_);
  if (Failed(status)) {
    // A created blob whose close failed is cancelled here, and handle_ becomes zero, so the
    // destructor does not try again.
    release();
    ThrowStatus(status);
  }
  handle_ = 0;
}

void BlobHandle::release() noexcept {
  if (!handle_) return;
  ISC_STATUS_ARRAY status;
  if (created_)
    isc_cancel_blob(status, &handle_);
  else
    isc_close_blob(status, &handle_);
  handle_ = 0;
}

}  // namespace tarlic::driver::firebird
