// Conversions between Values and the XSQLDA data areas: a fetched column into a reused
// Value, a Value into a placeholder of the type the server described.
#pragma once

#include <ibase.h>

#include "dataset/Value.h"
#include "drivers/firebird/FirebirdSqlda.h"

namespace tarlic::driver::firebird {

// Where blob contents are read from and written to.
struct BlobContext {
  isc_db_handle* db = nullptr;
  isc_tr_handle* tr = nullptr;
  bool utf8 = false;  // the connection character set is UTF8: cut text blobs between characters
  // The statement's buffer for text on its way between a character set and UTF-8.
  std::string* scratch = nullptr;
};

// Days from the Firebird date origin (1858-11-17) to 1970-01-01.
inline constexpr int64_t kIscDateShift = 40587;

// Fills `out` from the fetched variable (`position` is 1-based, for messages). Text of a
// slot with a codec arrives in UTF-8; bytes that are no text of the slot's character set
// raise ConversionError naming the column.
void ReadValue(const XSQLVAR& var, const SqlSlot& slot, int position, const BlobContext& blobs,
               Value& out);

// Stores `value` into the placeholder as the server described it. A value that cannot be
// read as that type, or does not fit it, raises ConversionError naming the placeholder.
// Nothing is rounded or cut: a decimal or a double (its shortest digits) with more places
// than the scale raises, as does a double or a decimal a FLOAT or a DOUBLE PRECISION cannot
// keep every digit of, and a time finer than the server's 1/10000 s. Text goes
// into the slot's character set first, and its length is checked in that set's bytes and
// in characters; a character the set cannot hold raises ConversionError.
void BindValue(const Value& value, const SqlSlot& slot, int position, const BlobContext& blobs,
               XSQLVAR& var);

}  // namespace tarlic::driver::firebird
