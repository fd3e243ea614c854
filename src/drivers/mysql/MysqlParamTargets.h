// The table columns that the placeholders of an INSERT or UPDATE stand for, as far as the
// text shows them, and what those columns keep: MySQL rounds a DECIMAL's extra places and
// cuts a time's extra fraction without an error, even in strict mode, so the driver refuses
// such a value itself rather than let a changed value be written.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Value.h"

namespace tarlic::driver::mysql {

struct ParamTargets {
  std::string schema;  // unquoted; empty: the current database
  std::string table;   // unquoted; empty when the text names none
  // Per placeholder: the column it is assigned to or compared with; empty where the text
  // does not say.
  std::vector<std::string> columns;
};

// Reads the columns of INSERT INTO t (a, b) VALUES (?, ?) and of every "column = ?"
// (UPDATE's SET, the WHERE of UPDATE or DELETE). `count` is the number of placeholders.
ParamTargets FindParamTargets(std::string_view sql, size_t count);

// What a placeholder's column keeps of a value: the places of a DECIMAL, the digits of a
// second's fraction of a TIME, DATETIME or TIMESTAMP (-1 where nothing is cut), the date
// alone of a DATE.
struct ParamLimit {
  std::string column;
  int32_t decimalPlaces = -1;
  int32_t fractionDigits = -1;
  bool dateOnly = false;  // a DATE: a timestamp's time of day would be dropped
};

// The limits of the placeholders' columns, from the catalogue (one query, only when some
// placeholder has a column).
std::vector<ParamLimit> FindParamLimits(MYSQL* conn, std::string_view sql, size_t count);

// Raises ConversionError when `value` has digits that `limit`'s column would drop.
void CheckFits(const Value& value, const ParamLimit& limit);

}  // namespace tarlic::driver::mysql
