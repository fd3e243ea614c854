// The XSQLDA of a prepared statement (its result columns or its placeholders) with the data
// area behind it. The area is laid out once after describe, so fetching and binding touch
// only memory allocated at prepare time.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdCharset.h"

namespace tarlic::driver::firebird {

// How one column or placeholder is stored in the XSQLDA.
enum class SqlKind : uint8_t {
  Text,     // CHAR: fixed length, padded by the server
  Varying,  // VARCHAR: 2-byte length, then the bytes
  Short,
  Long,
  Int64,
  Float,
  Double,
  Boolean,
  Date,
  Time,
  Timestamp,
  Blob,
  Null,         // a placeholder whose type the server leaves open ("? IS NULL")
  Unsupported,  // ARRAY and types newer than the client library knows
};

struct SqlSlot {
  SqlKind kind = SqlKind::Unsupported;
  int16_t type = 0;     // the server's SQL_* type, nullable bit cleared
  int16_t scale = 0;    // digits after the point of a scaled integer (0 for plain integers)
  int16_t length = 0;   // bytes of the value (text capacity; 0 for blobs)
  uint8_t charset = 0;  // character set id of text and text blobs
  uint8_t bytesPerChar = 1;
  bool utf8 = false;    // characters can be counted (UTF8, UNICODE_FSS)
  bool binary = false;  // OCTETS text or a blob that is not text
  bool nullable = true;
  // Converts the slot's bytes from and to UTF-8; nullptr when they are UTF-8 already or
  // are kept as they are (NONE, OCTETS). The statement sets it after layout.
  TextCodec* codec = nullptr;
};

// Character set facts the driver needs, by Firebird character set id.
uint8_t MaxBytesPerChar(int charset);
bool IsUtf8Charset(int charset);

// "INTEGER", "NUMERIC(18,4)", "VARCHAR(40)", ... for messages.
std::string SlotTypeName(const SqlSlot& slot);

class Sqlda {
 public:
  Sqlda();
  Sqlda(Sqlda&&) = default;
  Sqlda& operator=(Sqlda&&) = default;
  Sqlda(const Sqlda&) = delete;
  Sqlda& operator=(const Sqlda&) = delete;

  XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.get()); }
  const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(storage_.get()); }

  // Variables the server described (valid after describe).
  int count() const { return get()->sqld; }
  // True when the last describe found more variables than there is room for: the caller
  // grows the XSQLDA with fit() and describes again.
  bool needsMore() const { return get()->sqld > get()->sqln; }
  void fit() { reserve(get()->sqld); }

  // Computes the slots and points every variable at its place in one data area. Input
  // variables are made nullable and CHAR placeholders are sent as VARCHAR, so a value
  // shorter than the column needs no padding on this side.
  void layout(bool input);

  const std::vector<SqlSlot>& slots() const { return slots_; }
  SqlSlot& slot(int i) { return slots_[static_cast<size_t>(i)]; }
  XSQLVAR& var(int i) { return get()->sqlvar[i]; }
  const XSQLVAR& var(int i) const { return get()->sqlvar[i]; }

  // What the dataset layer sees of each variable (alias names for result columns).
  std::vector<ColumnInfo> describe() const;

 private:
  void reserve(int n);

  std::unique_ptr<std::byte[]> storage_;
  std::vector<SqlSlot> slots_;
  std::vector<uint64_t> data_;  // 8-byte units keep every value aligned
  std::vector<short> nulls_;
};

}  // namespace tarlic::driver::firebird
