// The table columns that the placeholders of an INSERT or UPDATE stand for, as far as the
// text shows them, and what those columns keep: MySQL rounds a number's extra places (a
// double's among them) and cuts a time's extra fraction without an error, even in strict
// mode, so the driver refuses such a value itself rather than let a changed value be
// written.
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
  // INSERT INTO t (a, b) VALUES (?, ?) and nothing after it: every listed column takes
  // the placeholder of its own place, so the rows could as well arrive as a column list.
  bool placeholdersOnly = false;
};

// Reads the columns of INSERT INTO t (a, b) VALUES (?, ?) and of every "column = ?"
// (UPDATE's SET, the WHERE of UPDATE or DELETE). `count` is the number of placeholders.
ParamTargets FindParamTargets(std::string_view sql, size_t count);

// What a placeholder's column keeps of a value. MySQL changes a value that its column
// cannot hold without an error even in strict mode: it rounds a number's extra places
// (into DECIMAL and into the integer types alike), cuts a time's extra fraction and a
// text's trailing blanks; outside strict mode it also cuts long text and clamps numbers to
// the column's range. So the driver checks what the server would change without an error
// in the session's mode.
struct ParamLimit {
  std::string column;
  std::string dataType;         // the catalogue's DATA_TYPE, lower case: "tinyint"
  std::string columnType;       // as the catalogue writes it: "tinyint(3) unsigned"
  std::string charset;          // a text column's character set, lower case; else empty
  int32_t decimalPlaces = -1;   // a DECIMAL's places
  int32_t decimalDigits = -1;   // a DECIMAL's precision
  bool unsignedNumber = false;  // a DECIMAL or integer column that holds no negative value
  bool integer = false;         // an integer column, holding integerMin..integerMax
  __int128 integerMin = 0;
  __int128 integerMax = 0;
  bool realDouble = false;      // a DOUBLE: holds the digits of a double, no more
  int64_t maxChars = -1;        // a text column's length in characters
  int64_t maxBytes = -1;        // a text or byte column's length in bytes
  int32_t fractionDigits = -1;  // digits of a second's fraction of a TIME, DATETIME or TIMESTAMP
  bool dateOnly = false;        // a DATE: a timestamp's time of day would be dropped
  // The session was in strict mode (STRICT_ALL_TABLES) when the statement was prepared: the
  // server itself refuses what is out of range or too long.
  bool strict = false;

  // Whether the column cuts or rounds some value, so that values must be checked.
  bool cuts() const {
    return decimalPlaces >= 0 || integer || realDouble || maxChars >= 0 || maxBytes >= 0 ||
           fractionDigits >= 0 || dateOnly;
  }
};

// The limits of the placeholders' columns, from the catalogue (one query, only when some
// placeholder has a column).
std::vector<ParamLimit> FindParamLimits(MYSQL* conn, std::string_view sql, size_t count);

// Raises ConversionError, naming the limit, when `limit`'s column would not hold `value`
// exactly. A value the check cannot read as a number is left to the server.
void CheckFits(const Value& value, const ParamLimit& limit);

}  // namespace tarlic::driver::mysql
