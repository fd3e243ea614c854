// The table columns that the placeholders of an INSERT or UPDATE stand for, as far as the
// text shows them: the numeric columns' scales then decide which values fit, where the
// server would round silently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarlic::driver::postgres {

struct ParamTargets {
  std::string table;  // as written ("T", "s.t", "\"Mixed\""); empty when there is none
  // Per placeholder $1..$n: the column it is compared with or assigned to, as the server
  // names it (unquoted names in lower case); empty where the text does not say.
  std::vector<std::string> columns;
  // Per placeholder, for an INSERT without a column list: the place (1-based) of the table's
  // column it stands for, 0 where the text does not say.
  std::vector<size_t> places;
};

// Reads a text whose placeholders are numbered $1..$n (`count` of them): the columns of
// INSERT INTO t (a, b) VALUES ($1, $2), the places of INSERT INTO t VALUES ($1, $2), and every
// "column = $k" (UPDATE's SET and the WHERE of UPDATE or DELETE).
ParamTargets FindParamTargets(std::string_view sql, size_t count);

}  // namespace tarlic::driver::postgres
