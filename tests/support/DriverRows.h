// Statements run straight through a driver connection, for fixtures that set up and read
// back databases beneath the layer under test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Values.h"
#include "dataset/Driver.h"

namespace tarlic::test {

// Runs one statement; gives the rows it affected.
int64_t ExecSql(driver::Connection& db, std::string_view sql,
                const std::vector<Value>& params = {});
// Every row an executed statement has still to give.
std::vector<Row> FetchAll(driver::Statement& st);
// Every row of a query.
std::vector<Row> QueryRows(driver::Connection& db, std::string_view sql,
                           const std::vector<Value>& params = {});
// Every row of a query, also those with a value that cannot be read: such a row as the
// fetch left it, and the text of its failure in `failures`.
std::vector<Row> QueryRowsReadingPast(driver::Connection& db, std::string_view sql,
                                      std::vector<std::string>& failures);

}  // namespace tarlic::test
