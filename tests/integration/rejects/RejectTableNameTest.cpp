// A reject table is named after its destination's table alone: a move into PostgreSQL's
// sec_t (which the catalogue reports as PUBLIC.sec_t or public.sec_t) keeps its refused rows
// in sec_t; a second destination of the same name in another schema gets a name of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "E2EFixture.h"
#include "move/RejectFile.h"

namespace tarlic::test {
namespace {

TEST(RejectTableName, IsTheTableAloneWithoutSchemaAndQuotes) {
  const struct {
    const char* destination;
    const char* name;
  } cases[] = {
      {"sec_t", "sec_t"},
      {"PUBLIC.sec_t", "sec_t"},
      {"\"PUBLIC\".\"sec_t\"", "sec_t"},
      {"\"My Schema\".\"Odd \"\"Name\"\"\"", "Odd \"Name\""},
      {"\"a.b\".\"c.d\"", "c.d"},
      {"db.dbo.[Order Lines]", "Order Lines"},
      {"`shop`.`items`", "items"},
  };
  for (const auto& c : cases) EXPECT_EQ(RejectTableName(c.destination), c.name) << c.destination;
}

class RejectTableNameE2E : public E2ETest {};

TEST_F(RejectTableNameE2E, APostgresDestinationGivesItsTableNameAndNamesStayUnique) {
  TARLIC_REQUIRE_BACKEND(BackendNamed("Postgres"));
  const Backend& pg = BackendNamed("Postgres");
  auto source = Open(Sqlite(), "src", true);
  source->Exec("create table SRC (ID integer)");
  source->Exec("insert into SRC values (1)");
  source->Exec("insert into SRC values (2)");
  auto dest = Open(pg, "dst", true);
  dest->Exec("create table sec_t (ID integer primary key check (ID <> 2))");
  dest->Exec("create schema other");
  dest->Exec("create table other.sec_t (ID integer primary key check (ID <> 1))");

  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(pg, "dst") +
          "\";\nRejects rejects.db;\n"
          "Select1 \"select ID from SRC order by ID\";\n"
          "BatchMove1 sec_t \"\" batAppend off off;\n"
          "Select1 \"select ID from SRC order by ID\";\n"
          "BatchMove1 other.sec_t \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 2) << run.log;

  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = Path("rejects.db");
  Db rejects(params);
  EXPECT_EQ(rejects.Query("select name from sqlite_master where type = 'table' order by rowid"),
            (std::vector<Row>{{Text("sec_t")}, {Text("other.sec_t")}}));
  EXPECT_EQ(rejects.Query("select ID from sec_t"), (std::vector<Row>{{Int(2)}}));
  EXPECT_EQ(rejects.Query("select ID from \"other.sec_t\""), (std::vector<Row>{{Int(1)}}));
}

}  // namespace
}  // namespace tarlic::test
