/*
 * Manages the XSQLDA through which column and parameter data pass between the server and the
 * program. reserve() allocates room for the descriptions, the server fills them in, and layout()
 * turns each into a SqlSlot and points it at a data area and a null indicator. describe() and
 * SlotTypeName() then work mainly from the slots. layout() must run again after a new description,
 * because slots_, data_ and nulls_ are built from it.
 */
#include "drivers/firebird/FirebirdSqlda.h"

#include <cstring>

namespace tarlic::driver::firebird {

// The result is never zero, so a length can be divided by it. Sets not listed count as one byte
// per character.
uint8_t MaxBytesPerChar(int charset) {
  switch (charset) {
    case 3:  // UNICODE_FSS
      return 3;
    case 4:   // UTF8
    case 69:  // GB18030
      return 4;
    case 5:   // SJIS_0208
    case 6:   // EUCJ_0208
    case 44:  // KSC_5601
    case 56:  // BIG_5
    case 57:  // GB_2312
    case 67:  // GBK
    case 68:  // CP943C
      return 2;
    default:
      return 1;
  }
}

bool IsUtf8Charset(int charset) {
  return charset == 3 || charset == 4;
}

namespace {

SqlSlot MakeSlot(const XSQLVAR& var) {
  SqlSlot slot;
  // The lowest bit of sqltype is the nullable flag: 449 is a nullable SQL_VARYING, giving type 448
  // and nullable true.
  slot.type = static_cast<int16_t>(var.sqltype & ~1);
  slot.nullable = (var.sqltype & 1) != 0;
  slot.length = var.sqllen;
  switch (slot.type) {
    case SQL_TEXT:
    case SQL_VARYING:
      slot.kind = slot.type == SQL_TEXT ? SqlKind::Text : SqlKind::Varying;
      // The low byte is the character set; the high byte holds the collation, which is dropped.
      slot.charset = static_cast<uint8_t>(var.sqlsubtype & 0xFF);
      slot.bytesPerChar = MaxBytesPerChar(slot.charset);
      slot.utf8 = IsUtf8Charset(slot.charset);
      slot.binary = slot.charset == kCharsetOctets;
      break;
    case SQL_SHORT:
      slot.kind = SqlKind::Short;
      // The server gives the scale as a power of ten, the slot as digits after the point: -2
      // becomes 2.
      slot.scale = static_cast<int16_t>(-var.sqlscale);
      break;
    case SQL_LONG:
      slot.kind = SqlKind::Long;
      slot.scale = static_cast<int16_t>(-var.sqlscale);
      break;
    case SQL_INT64:
      slot.kind = SqlKind::Int64;
      slot.scale = static_cast<int16_t>(-var.sqlscale);
      break;
    case SQL_FLOAT:
      slot.kind = SqlKind::Float;
      break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      slot.kind = SqlKind::Double;
      break;
    case SQL_BOOLEAN:
      slot.kind = SqlKind::Boolean;
      break;
    case SQL_TYPE_DATE:
      slot.kind = SqlKind::Date;
      break;
    case SQL_TYPE_TIME:
      slot.kind = SqlKind::Time;
      break;
    case SQL_TIMESTAMP:
      slot.kind = SqlKind::Timestamp;
      break;
    case SQL_BLOB:
      slot.kind = SqlKind::Blob;
      // The data area holds only the blob's id, not its contents. AreaSize() reads var.sqllen
      // instead of this field, so the id still gets its room.
      slot.length = 0;
      slot.binary = var.sqlsubtype != isc_blob_text;
      if (!slot.binary) {
        // A text blob carries its character set in the scale.
        slot.charset = static_cast<uint8_t>(var.sqlscale & 0xFF);
        slot.bytesPerChar = MaxBytesPerChar(slot.charset);
        slot.utf8 = IsUtf8Charset(slot.charset);
      }
      break;
    case SQL_NULL:
      slot.kind = SqlKind::Null;
      break;
    default:
      slot.kind = SqlKind::Unsupported;
      break;
  }
  return slot;
}

// Bytes of the data area one variable needs.
size_t AreaSize(const XSQLVAR& var) {
  switch (var.sqltype & ~1) {
    case SQL_VARYING:
      // The data begin with a two-byte length that sqllen does not count.
      return static_cast<size_t>(var.sqllen) + sizeof(short);
    case SQL_NULL:
      return 0;
    default:
      return static_cast<size_t>(var.sqllen);
  }
}

}  // namespace

std::string SlotTypeName(const SqlSlot& slot) {
  const auto scaled = [&](const char* plain, int precision) {
    if (slot.scale == 0) return std::string(plain);
    return "NUMERIC(" + std::to_string(precision) + "," + std::to_string(slot.scale) + ")";
  };
  const auto sized = [&](const char* name) {
    // The length is in bytes: a UTF8 VARCHAR(10) has length 40, and 40 / 4 gives 10 back.
    return std::string(name) + "(" + std::to_string(slot.length / slot.bytesPerChar) + ")";
  };
  switch (slot.kind) {
    case SqlKind::Text:
      return sized("CHAR");
    case SqlKind::Varying:
      return sized("VARCHAR");
    case SqlKind::Short:
      return scaled("SMALLINT", 4);
    case SqlKind::Long:
      return scaled("INTEGER", 9);
    case SqlKind::Int64:
      return scaled("BIGINT", 18);
    case SqlKind::Float:
      return "FLOAT";
    case SqlKind::Double:
      return "DOUBLE PRECISION";
    case SqlKind::Boolean:
      return "BOOLEAN";
    case SqlKind::Date:
      return "DATE";
    case SqlKind::Time:
      return "TIME";
    case SqlKind::Timestamp:
      return "TIMESTAMP";
    case SqlKind::Blob:
      return slot.binary ? "BLOB SUB_TYPE BINARY" : "BLOB SUB_TYPE TEXT";
    case SqlKind::Null:
      return "NULL";
    case SqlKind::Unsupported:
      break;
  }
  return "SQL type " + std::to_string(slot.type);
}

Sqlda::Sqlda() {
  reserve(16);
}

void Sqlda::reserve(int n) {
  if (n < 1) n = 1;
  const size_t bytes = XSQLDA_LENGTH(n);
  storage_ = std::make_unique<std::byte[]>(bytes);
  std::memset(storage_.get(), 0, bytes);
  XSQLDA* da = get();
  da->version = SQLDA_VERSION1;
  da->sqln = static_cast<ISC_SHORT>(n);
}

void Sqlda::layout(bool input) {
  XSQLDA* da = get();
  // sqld can exceed sqln when the server had more variables than were reserved. The caller must
  // then reserve more and have them described again before layout(), since the loop reads every
  // variable up to sqld.
  const int n = da->sqld;
  slots_.clear();
  slots_.reserve(n);
  size_t units = 0;
  for (int i = 0; i < n; ++i) {
    XSQLVAR& v = da->sqlvar[i];
    slots_.push_back(MakeSlot(v));
    SqlSlot& slot = slots_.back();
    if (input) {
      // A CHAR placeholder is sent as VARYING so that a shorter value carries its own length. This
      // must come before AreaSize(), which then adds the length prefix. Only slot.kind changes;
      // slot.type stays SQL_TEXT.
      if (slot.kind == SqlKind::Text) {
        v.sqltype = SQL_VARYING;
        slot.kind = SqlKind::Varying;
      }
      // Lets every placeholder be bound to NULL; slot.nullable keeps the server's own answer.
      v.sqltype |= 1;
    }
    // An area of 12 bytes takes (12 + 7) / 8 + 1 = 3 units of 8 bytes; whole units keep 64-bit
    // values aligned.
    units += (AreaSize(v) + 7) / 8 + 1;  // at least one unit, so every pointer is valid
  }
  // Both vectors get their full size before any address is taken; resizing them later could leave
  // sqldata and sqlind dangling.
  data_.assign(units, 0);
  nulls_.assign(n, 0);
  char* base = reinterpret_cast<char*>(data_.data());
  for (int i = 0; i < n; ++i) {
    XSQLVAR& v = da->sqlvar[i];
    v.sqldata = base;
    v.sqlind = &nulls_[i];
    // Must step by the same amount the first loop counted, or the areas would run past the end of
    // data_.
    base += ((AreaSize(v) + 7) / 8 + 1) * 8;
  }
}

std::vector<ColumnInfo> Sqlda::describe() const {
  std::vector<ColumnInfo> result;
  result.reserve(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    const SqlSlot& slot = slots_[i];
    const XSQLVAR& v = var(static_cast<int>(i));
    ColumnInfo info;
    info.name.assign(v.aliasname, static_cast<size_t>(v.aliasname_length));
    info.nullable = slot.nullable;
    info.dataSize = slot.length;
    switch (slot.kind) {
      case SqlKind::Text:
      case SqlKind::Varying:
        info.type = slot.binary ? DataType::Binary : DataType::Text;
        info.size = slot.length / slot.bytesPerChar;
        break;
      case SqlKind::Short:
      case SqlKind::Long:
      case SqlKind::Int64:
        // For a decimal, size carries the digits after the point: a 32-bit NUMERIC(9,2) gives size
        // 2 and precision 9. Scale 0 is a plain integer.
        if (slot.scale > 0) {
          info.type = DataType::Decimal;
          info.size = slot.scale;
          // The storage tells the largest precision the column can have, not the declared
          // one: NUMERIC(5,2) and NUMERIC(9,2) are both stored in 32 bits.
          info.precision = slot.kind == SqlKind::Short ? 4 : slot.kind == SqlKind::Long ? 9 : 18;
        } else {
          info.type = DataType::Integer;
        }
        break;
      case SqlKind::Float:
      case SqlKind::Double:
        info.type = DataType::Float;
        break;
      case SqlKind::Boolean:
        info.type = DataType::Boolean;
        break;
      case SqlKind::Date:
        info.type = DataType::Date;
        break;
      case SqlKind::Time:
        info.type = DataType::Time;
        break;
      case SqlKind::Timestamp:
        info.type = DataType::Timestamp;
        break;
      case SqlKind::Blob:
        info.type = slot.binary ? DataType::Binary : DataType::Text;
        info.dataSize = 0;
        break;
      case SqlKind::Null:
      case SqlKind::Unsupported:
        info.type = DataType::Unknown;
        break;
    }
    result.push_back(std::move(info));
  }
  return result;
}

}  // namespace tarlic::driver::firebird
