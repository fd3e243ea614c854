// Appends through COPY: the COPY command that loads what a plain prepared insert inserts,
// the rows in COPY's binary format, and the row a refused COPY names.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/postgres/PostgresTypes.h"

namespace tarlic::driver::postgres {

// "copy t (a, b) from stdin (format binary)" for "insert into t (a, b) values (?, ?)": a
// table name (schema-qualified, quoted or not), a column list and nothing but one "?" per
// column. Empty for any other text (an expression among the values, a default, a missing
// column list, ON CONFLICT, RETURNING, a comment...): COPY would not do the same there.
// `table`, when given, receives the table's name as written.
std::string CopyCommandForInsert(std::string_view sql, std::string* table = nullptr);

// Rows in COPY's binary format, one after another, so that any run of them can be sent
// again after a refusal without encoding it anew. Storage is kept from batch to batch.
class CopyRows {
 public:
  // Whether a parameter of `type` can go into binary COPY from what EncodeParam made of it.
  static bool Loads(Oid type);

  void clear();
  // Adds the row whose parameters EncodeParam filled. False, adding nothing, when a value
  // is in a form that binary COPY cannot carry exactly (then the row goes on its own).
  bool add(std::span<const ParamSlot> slots);
  size_t count() const { return ends_.size(); }
  size_t bytes() const { return bytes_.size(); }
  // The encoded rows [first, last).
  std::string_view rows(size_t first, size_t last) const;
  // Where row `row` starts in the encoded bytes (their length for count()).
  size_t offset(size_t row) const { return row == 0 ? 0 : ends_[row - 1]; }

  static std::string_view header();
  static std::string_view trailer();

 private:
  std::string bytes_;
  std::vector<size_t> ends_;  // end offset of each row in bytes_
};

// The 0-based row of the COPY that the failure `result` reports, from its context ("COPY t,
// line 12[, column c]: ..."); -1 when the failure names no row.
long CopyFailedRow(const PGresult* result);

}  // namespace tarlic::driver::postgres
