// Move-only owners of libfbclient handles. Each one releases its handle in the destructor
// (detach, roll back, drop, cancel) and ignores failures there: a destructor cannot report,
// and the interesting failure has already been raised by whoever used the handle.
#pragma once

#include <ibase.h>

#include <string>
#include <string_view>
#include <utility>

namespace tarlic::driver::firebird {

class Attachment {
 public:
  Attachment() = default;
  ~Attachment() { detach(); }
  Attachment(Attachment&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Attachment& operator=(Attachment&& other) noexcept;
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  // `dpb` is a complete database parameter block (version byte first).
  [[nodiscard]] static Attachment Attach(const std::string& path, std::string_view dpb);
  // Like Attach, but a failure leaves its status in `status` and gives false.
  static bool TryAttach(const std::string& path, std::string_view dpb, Attachment& out,
                        ISC_STATUS* status);
  [[nodiscard]] static Attachment Create(const std::string& path, std::string_view dpb);

  isc_db_handle* handle() { return &handle_; }
  bool attached() const { return handle_ != 0; }
  void detach() noexcept;

 private:
  isc_db_handle handle_ = 0;
};

class Transaction {
 public:
  Transaction() = default;
  ~Transaction() { rollbackQuietly(); }
  Transaction(Transaction&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  Transaction& operator=(Transaction&& other) noexcept;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // `tpb` is a complete transaction parameter block (version byte first).
  void start(isc_db_handle* db, std::string_view tpb);
  // A commit that fails leaves nothing half done: the transaction is rolled back and the
  // commit's error raised, so the caller never keeps a transaction the server refused.
  void commit();
  void rollback();
  void rollbackQuietly() noexcept;

  bool active() const { return handle_ != 0; }
  isc_tr_handle* handle() { return &handle_; }

 private:
  isc_tr_handle handle_ = 0;
};

class StatementHandle {
 public:
  StatementHandle() = default;
  ~StatementHandle() { drop(); }
  StatementHandle(StatementHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  StatementHandle& operator=(StatementHandle&& other) noexcept;
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;

  void allocate(isc_db_handle* db);
  // Closes the open cursor of the statement (the prepared text stays).
  void closeCursor();
  void drop() noexcept;

  bool allocated() const { return handle_ != 0; }
  isc_stmt_handle* handle() { return &handle_; }

 private:
  isc_stmt_handle handle_ = 0;
};

// One open or newly created blob. A created blob that is not closed is cancelled, so a
// half-written value never reaches the database.
class BlobHandle {
 public:
  BlobHandle() = default;
  ~BlobHandle() { release(); }
  BlobHandle(BlobHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, 0)), created_(other.created_) {}
  BlobHandle& operator=(BlobHandle&&) = delete;
  BlobHandle(const BlobHandle&) = delete;
  BlobHandle& operator=(const BlobHandle&) = delete;

  void open(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD* id);
  void create(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD* id);
  void close();

  isc_blob_handle* handle() { return &handle_; }

 private:
  void release() noexcept;

  isc_blob_handle handle_ = 0;
  bool created_ = false;
};

}  // namespace tarlic::driver::firebird
