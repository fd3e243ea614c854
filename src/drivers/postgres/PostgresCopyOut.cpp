#include "drivers/postgres/PostgresCopyOut.h"

#include <cstdint>
#include <cstring>

#include "dataset/Errors.h"
#include "dataset/SqlText.h"
#include "drivers/postgres/PostgresError.h"
#include "drivers/postgres/PostgresWait.h"
#include "drivers/postgres/PostgresWire.h"

namespace tarlic::driver::postgres {
namespace {

constexpr char kSignature[] = "PGCOPY\n\377\r\n";  // and its terminating zero: 11 bytes
constexpr size_t kHeaderSize = 11 + 4 + 4;         // signature, flags, extension length

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string CopyCommandForSelect(std::string_view sql) {
  if (FirstSqlKeyword(sql) != "SELECT") return {};
  while (!sql.empty() && (IsBlank(sql.back()) || sql.back() == ';')) sql.remove_suffix(1);
  if (sql.find(';') != std::string_view::npos) return {};
  // The line breaks end a -- comment on the last line before the closing parenthesis.
  std::string text = "COPY (\n";
  text.append(sql);
  text.append("\n) TO STDOUT (FORMAT binary)");
  return text;
}

void CopyOutStream::start() {
  clear();
  onConnection_ = true;
}

void CopyOutStream::clear() {
  message_.reset();
  carry_.clear();
  base_ = nullptr;
  size_ = pos_ = rowEnd_ = 0;
  header_ = trailer_ = onConnection_ = failed_ = false;
  failure_.reset();
}

CopyOutStream::Scan CopyOutStream::scan(size_t columns) {
  const char* p = base_ + pos_;
  const size_t avail = size_ - pos_;
  if (!header_) {
    if (avail < kHeaderSize) return Scan::Short;
    if (std::memcmp(p, kSignature, 11) != 0)
      throw Error("PostgreSQL sent a COPY stream without the binary format's signature");
    const size_t header = kHeaderSize + Get32(p + 15);
    if (avail < header) return Scan::Short;
    header_ = true;
    pos_ = rowEnd_ = pos_ + header;
    return scan(columns);
  }
  if (avail < 2) return Scan::Short;
  const auto fields = static_cast<int16_t>(Get16(p));
  if (fields == -1) {
    rowEnd_ = pos_ + 2;
    return Scan::Trailer;
  }
  if (fields < 0 || static_cast<size_t>(fields) != columns)
    throw Error("PostgreSQL's COPY sent a row of " + std::to_string(fields) + " fields for " +
                std::to_string(columns) + " columns");
  offsets_.resize(columns);
  lengths_.resize(columns);
  size_t at = 2;
  for (size_t i = 0; i < columns; ++i) {
    if (avail - at < 4) return Scan::Short;
    const auto length = static_cast<int32_t>(Get32(p + at));
    at += 4;
    offsets_[i] = at;
    lengths_[i] = length;
    if (length == -1) continue;
    if (length < 0) throw Error("PostgreSQL's COPY sent a field of negative length");
    if (avail - at < static_cast<size_t>(length)) return Scan::Short;
    at += static_cast<size_t>(length);
  }
  rowEnd_ = pos_ + at;
  return Scan::Row;
}

bool CopyOutStream::next(PGconn* conn, size_t columns) {
  pos_ = rowEnd_;
  while (!trailer_) {
    switch (scan(columns)) {
      case Scan::Row:
        return true;
      case Scan::Trailer:
        trailer_ = true;
        pos_ = rowEnd_;
        break;
      case Scan::Short:
        if (!pull(conn)) {
          if (failed_) raise(conn);
          throw Error("PostgreSQL ended its COPY in the middle of a row");
        }
        break;
    }
  }
  // Nothing follows the trailer but the end of the COPY and its closing result.
  while (pull(conn)) pos_ = rowEnd_ = size_;
  if (failed_) raise(conn);
  return false;
}

void CopyOutStream::toCarry() {
  if (base_ != carry_.data()) {
    carry_.assign(base_ + pos_, size_ - pos_);
    message_.reset();
  } else {
    carry_.erase(0, pos_);
  }
  rowEnd_ -= pos_;
  pos_ = 0;
  base_ = carry_.data();
  size_ = carry_.size();
}

bool CopyOutStream::pull(PGconn* conn) {
  if (!onConnection_) return false;
  char* buffer = nullptr;
  const int got = WaitGetCopyData(conn, &buffer);
  if (got < 0) {
    finish(conn, got == -2);
    return false;
  }
  std::unique_ptr<char, MemFree> message(buffer);
  if (pos_ == size_) {
    // Every row sent so far is read: the message is read where libpq put it.
    message_ = std::move(message);
    carry_.clear();
    base_ = message_.get();
    size_ = static_cast<size_t>(got);
    pos_ = rowEnd_ = 0;
  } else {
    toCarry();
    carry_.append(message.get(), static_cast<size_t>(got));
    base_ = carry_.data();
    size_ = carry_.size();
  }
  return true;
}

void CopyOutStream::finish(PGconn* conn, bool failed) {
  onConnection_ = false;
  failed_ = failed;
  while (PGresult* result = WaitResult(conn)) {
    ResultHandle owned(result);
    if (PQresultStatus(result) != PGRES_COMMAND_OK && !failure_) {
      failure_ = std::move(owned);
      failed_ = true;
    }
    if (PQstatus(conn) == CONNECTION_BAD) break;
  }
}

void CopyOutStream::raise(PGconn* conn) {
  ResultHandle failure = std::move(failure_);
  failed_ = false;
  ThrowError(conn, failure.get());
}

void CopyOutStream::release(PGconn* conn, bool keep, bool pending) {
  if (!pending) pos_ = rowEnd_;
  if (!keep) {
    // The pending row alone is kept; the rest, and a failure after it, are dropped.
    carry_.assign(pending && base_ != nullptr ? base_ + pos_ : "", rowEnd_ - pos_);
    message_.reset();
    char* buffer = nullptr;
    int got = 0;
    while (onConnection_ && (got = WaitGetCopyData(conn, &buffer)) >= 0) PQfreemem(buffer);
    if (onConnection_) finish(conn, got == -2);
    failure_.reset();
    failed_ = false;
    trailer_ = true;
    base_ = carry_.data();
    size_ = rowEnd_ = carry_.size();
    pos_ = 0;
    return;
  }
  if (base_ == nullptr) {
    base_ = carry_.data();
    size_ = pos_ = rowEnd_ = 0;
  }
  toCarry();
  while (onConnection_) {
    char* buffer = nullptr;
    const int got = WaitGetCopyData(conn, &buffer);
    if (got < 0) {
      finish(conn, got == -2);
      break;
    }
    carry_.append(buffer, static_cast<size_t>(got));
    PQfreemem(buffer);
  }
  base_ = carry_.data();
  size_ = carry_.size();
}

}  // namespace tarlic::driver::postgres
