// The scope the drivers give their failures on real databases, which decides whether a
// failed row is a problem row or the end of a move: the row's own refusals and the object's
// refusal of every row. Each driver's own ways to fail (rights, a killed attachment, a full
// file) are tested in its folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Backend.h"
#include "DriverRows.h"
#include "FailureScopes.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

class FailureScopeTest : public BackendTest {
 protected:
  // A fresh database of the test that holds T (ID primary key, N varchar(5) not null).
  std::unique_ptr<driver::Connection> WithTable(std::string_view name) {
    databases_.push_back(CreateDb(name));
    auto db = databases_.back()->Connect();
    ExecSql(*db, "create table T (ID integer not null primary key, N varchar(5) not null)");
    ExecSql(*db, "insert into T values (1, 'one')");
    return db;
  }

  std::vector<std::unique_ptr<TestDatabase>> databases_;
};

TEST_P(FailureScopeTest, RowRefusals) {
  const ScopeCase cases[] = {
      {"duplicate key", FailureScope::Row,
       [&] { ExecSql(*WithTable("key"), "insert into T values (1, 'a')"); }},
      {"null in a NOT NULL column", FailureScope::Row,
       [&] { ExecSql(*WithTable("notnull"), "insert into T values (2, null)"); }},
  };
  for (const ScopeCase& c : cases) ExpectScope(c);
}

TEST_P(FailureScopeTest, AMissingTableIsTheObjectsFailure) {
  if (!B().TellsMissingTables()) GTEST_SKIP() << B().Name() << " cannot tell a missing table";
  ExpectScope({"table missing", FailureScope::Object,
               [&] { ExecSql(*WithTable("missing"), "insert into NOPE values (2, 'a')"); }});
}

TEST_P(FailureScopeTest, TextTooLongForItsColumn) {
  if (!B().ChecksTextLength()) GTEST_SKIP() << B().Name() << " keeps text of any length";
  ExpectScope({"string too long", FailureScope::Row,
               [&] { ExecSql(*WithTable("long"), "insert into T values (2, 'far too long')"); }});
}

INSTANTIATE_TEST_SUITE_P(Backends, FailureScopeTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
