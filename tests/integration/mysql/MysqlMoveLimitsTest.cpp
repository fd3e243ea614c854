// A move through the real executable from SQLite's REAL values into MariaDB columns that
// cannot hold all of them: the rows MariaDB would round or cut are the move's problems,
// named by key, and every row that lands is exactly the source's. Row by row and in
// batches, which refuse a row in different places.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class MysqlMoveLimits : public E2ETest, public ::testing::WithParamInterface<const char*> {
 protected:
  const Backend& Maria() const { return BackendNamed("Mariadb"); }

  void SetUp() override {
    TARLIC_REQUIRE_BACKEND(Maria());
    ::setenv("TARLIC_BATCH_ROWS", GetParam(), 1);
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, PRICE real, QTY real, NAME text)");
    const std::vector<Row> rows = {
        {Int(1), Dbl(0.1), Dbl(3), Text("a")},
        {Int(2), Dbl(1.995), Dbl(1), Text("b")},   // 2.00 in decimal(10,2)
        {Int(3), Dbl(2.675), Dbl(1), Text("c")},   // 2.68
        {Int(4), Dbl(12.5), Dbl(2.5), Text("d")},  // 3 in an int
        {Int(5), Dbl(19.99), Dbl(7), Text("e")},
        {Int(6), Dbl(1), Dbl(1), Text("fgh      ")},  // "fgh" in varchar(5)
        {Int(7), Dbl(-12345678.25), Dbl(-2), Text("hello")},
    };
    for (const Row& row : rows) source->Exec("insert into SRC values (?, ?, ?, ?)", row);
    auto dest = Open(Maria(), "dst", true);
    dest->Exec(
        "create table T (ID int not null primary key, PRICE decimal(10,2), QTY int,"
        " NAME varchar(5))");
  }
  void TearDown() override { ::unsetenv("TARLIC_BATCH_ROWS"); }
};

TEST_P(MysqlMoveLimits, RowsTheDestinationWouldRoundOrCutAreProblemsAndTheRestLandExactly) {
  const RunResult run = Run(
      "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Maria(), "dst") +
      "\";\nSelect1 \"select * from SRC order by ID\";\nBatchMove1 T \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"3"}) << run.log;
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"4"}) << run.log;
  for (const char* problem :
       {"ID=2; ", "value 1.995 has more decimal places than column PRICE keeps (2)", "ID=3; ",
        "value 2.675 has more decimal places", "ID=4; ",
        "value 2.5 has a fraction, which would be rounded away in the integer column QTY", "ID=6; ",
        "a text of 9 characters is longer than column NAME (varchar(5)) holds (5)"})
    EXPECT_NE(run.log.find(problem), std::string::npos) << problem << "\n" << run.log;

  auto dest = Open(Maria(), "dst");
  EXPECT_EQ(dest->Query("select ID, PRICE, QTY, NAME from T order by ID"),
            (std::vector<Row>{{Int(1), Dec("0.10"), Int(3), Text("a")},
                              {Int(5), Dec("19.99"), Int(7), Text("e")},
                              {Int(7), Dec("-12345678.25"), Int(-2), Text("hello")}}));
}

INSTANTIATE_TEST_SUITE_P(Batches, MysqlMoveLimits, ::testing::Values("1", "50"),
                         [](const auto& info) {
                           return std::string(info.param) == "1" ? "RowByRow" : "Batched";
                         });

}  // namespace
}  // namespace tarlic::test
