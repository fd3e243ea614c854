// Short makers for the values tests write and expect, and a readable form of a value for
// failure messages.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

// Found by GoogleTest through the argument's namespace.
void PrintTo(const Value& v, std::ostream* os);

}  // namespace tarlic

namespace tarlic::test {

using Row = std::vector<Value>;

Value Null();
Value Int(int64_t v);
Value Dbl(double v);
Value Bool(bool v);
Value Text(std::string_view v);
Value Bin(std::string_view v);
Value Dec(std::string_view v);
Value Day(int y, int m, int d);
// A time of day as the plain structure, to build a timestamp from.
Time TimeOf(int h, int mi, int s, int us = 0);
// A time of day as a value.
Value Clock(int h, int mi, int s, int us = 0);
Value Stamp(int y, int m, int d, int h, int mi, int s, int us = 0);
Value Stamp(int y, int m, int d, const Time& t);

}  // namespace tarlic::test
