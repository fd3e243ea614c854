// Statements run straight through a driver connection, for fixtures that set up and read
// back databases beneath the layer under test.
#pragma once

#include <cstdint>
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

}  // namespace tarlic::test
