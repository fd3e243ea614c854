// Values written to bytes and read back whole (type, scale, microseconds, every byte), for
// rows that a move keeps in a temporary file instead of in memory.
#pragma once

#include <string>
#include <string_view>

#include "dataset/Value.h"

namespace tarlic {

void AppendValue(const Value& value, std::string& out);
// Reads the value that AppendValue wrote at the front of `in` into `value` (reusing its
// buffer) and steps `in` past it. Raises on bytes that AppendValue did not write.
void ReadValue(std::string_view& in, Value& value);

}  // namespace tarlic
