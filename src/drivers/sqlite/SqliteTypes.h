// What a declared SQLite column type means to us. SQLite itself only derives a storage
// affinity from the declared type; we read the declared name further so that
// NUMERIC(18,4), DATE or BOOLEAN columns come back as exact decimals, dates and booleans.
#pragma once

#include <string_view>

#include "dataset/Driver.h"

namespace tarlic::driver::sqlite {

// SQLite's column affinities, derived by SQLite's own rules from the declared type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity AffinityOf(std::string_view declaredType);

// Type, size, precision and data size for a declared type. A type name we do not
// recognise, and an empty one (an expression), give DataType::Unknown: such a column is
// then read by the storage class of each value.
ColumnInfo DescribeDeclaredType(std::string_view declaredType);

// The value type that a storage class (SQLITE_INTEGER ... SQLITE_NULL) holds naturally.
DataType TypeOfStorageClass(int storageClass);

}  // namespace tarlic::driver::sqlite
