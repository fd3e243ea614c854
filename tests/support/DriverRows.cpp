/*
 * Runs SQL on a driver connection in the order prepare, execute, fetch, with a new statement for
 * each call.
 */
#include "DriverRows.h"

#include "dataset/Errors.h"

namespace tarlic::test {

int64_t ExecSql(driver::Connection& db, std::string_view sql, const std::vector<Value>& params) {
  auto st = db.createStatement();
  st->prepare(sql);
  return st->execute(params);
}

std::vector<Row> FetchAll(driver::Statement& st) {
  std::vector<Row> rows;
  // One buffer, sized to the column count, takes each fetch in turn; the result keeps copies.
  Row row(st.columns().size());
  while (st.fetch(row)) rows.push_back(row);
  return rows;
}

std::vector<Row> QueryRows(driver::Connection& db, std::string_view sql,
                           const std::vector<Value>& params) {
  auto st = db.createStatement();
  st->prepare(sql);
  st->execute(params);
  return FetchAll(*st);
}

std::vector<Row> QueryRowsReadingPast(driver::Connection& db, std::string_view sql,
                                      std::vector<std::string>& failures) {
  auto st = db.createStatement();
  st->prepare(sql);
  st->execute({});
  std::vector<Row> rows;
  Row row(st->columns().size());
  while (true) {
    // A conversion failure is noted and the row still kept, so rows stay in step with the query.
    // Other errors leave the function, and the loop relies on fetch moving on after a failed row.
    try {
      if (!st->fetch(row)) break;
    } catch (const ConversionError& e) {
      failures.push_back(e.what());
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tarlic::test
