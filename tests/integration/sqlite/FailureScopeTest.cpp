// SQLite's own ways to refuse every row: a connection made read-only, and a file that may
// grow no further.
#include "FailureScopes.h"
#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

class SqliteScopeTest : public SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    exec("create table T (ID integer not null primary key, N varchar(5) not null)");
    exec("insert into T values (1, 'one')");
  }
};

TEST_F(SqliteScopeTest, AConnectionThatMayNotWriteRefusesTheObject) {
  ExpectScope({"connection that may not write", FailureScope::Object, [&] {
                 exec("pragma query_only = on");
                 exec("insert into T values (2, 'a')");
               }});
}

TEST_F(SqliteScopeTest, AFullFileRefusesTheObject) {
  ExpectScope({"file full", FailureScope::Object, [&] {
                 const int64_t pages = scalar("pragma page_count").asInt();
                 exec("pragma max_page_count = " + std::to_string(pages));
                 exec("create table BIG (X text)");
                 for (int i = 0; i < 100; ++i)
                   exec("insert into BIG values (?)", {Text(std::string(4000, 'x'))});
               }});
}

}  // namespace
}  // namespace tarlic::test
