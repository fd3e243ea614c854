// A value as a destination column of a given type holds it, in bytes: two values give the same
// bytes exactly when the column would hold the same value (1.5 and 1.5000 in a decimal, a
// double by all its digits, text byte for byte, timestamps to the microsecond, NULL only as
// NULL, an empty text not NULL). The bytes of several values appended one after another still
// tell the values apart, so a key of many fields is the concatenation of its fields' bytes,
// and bytes order as the numbers, dates and texts they hold.
#pragma once

#include <string>

#include "dataset/Value.h"

namespace tarlic {

// Appends `value`, converted to `type` as a write into such a column converts it, to `out`.
// A value that does not convert is appended as its text under a mark of its own, so that it
// equals no value that converts; the result is then false.
bool AppendComparable(const Value& value, DataType type, std::string& out);

}  // namespace tarlic
