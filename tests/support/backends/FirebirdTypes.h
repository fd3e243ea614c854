// The column types of Firebird, embedded or through a server alike.
#pragma once

#include "Backend.h"

namespace tarlic::test {

// Gives the column types for Firebird tables as one shared constant, built on the first call and
// valid until the program ends. Only the two VARCHAR and two BLOB entries differ from the defaults
// of TypeNames; designated initialisers must keep the order in which that struct declares its
// fields.
inline const TypeNames& FirebirdTypes() {
  static const TypeNames types{.smallInt = "SMALLINT",
                               .integer = "INTEGER",
                               .bigInt = "BIGINT",
                               .floating = "DOUBLE PRECISION",
                               .money = "NUMERIC(18,4)",
                               .date = "DATE",
                               .time = "TIME",
                               .timestamp = "TIMESTAMP",
                               .text = "VARCHAR(40) CHARACTER SET UTF8",
                               .oneByteText = "VARCHAR(40) CHARACTER SET WIN1251",
                               .textBlob = "BLOB SUB_TYPE TEXT CHARACTER SET UTF8",
                               .binaryBlob = "BLOB SUB_TYPE 0",
                               .boolean = "BOOLEAN"};
  return types;
}

}  // namespace tarlic::test
