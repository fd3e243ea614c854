// A source value that no value of the program can hold (MySQL's zero dates, an unsigned
// BIGINT above 2^63-1, PostgreSQL's infinite dates and NaN) fails its own row, named by its
// key, like a row the destination refuses: with both words off the move goes on, otherwise
// it stops there with the rows before it committed. Through the reading thread (no reject
// file) and without it (a reject file, which keeps the row), row by row and in batches.
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

constexpr int kRows = 8;

struct BadRow {
  int id;
  const char* problem;  // the start of the row's problem line
};

struct SourceCase {
  const char* backend;
  const char* create;
  // Statements run first on the same connection, then one insert per row: the row's
  // values after the ID, for a good row and for the bad rows.
  const char* prelude;
  const char* good;  // with %d for the ID
  std::vector<std::pair<int, const char*>> badValues;
  std::vector<BadRow> bad;
};

const std::vector<SourceCase>& Sources() {
  static const std::vector<SourceCase> cases = {
      {"Mariadb",
       "create table SRC (ID integer primary key, D date, U bigint unsigned, NAME varchar(20))",
       "set session sql_mode = ''",
       "'2024-01-0%d', %d, 'name'",
       {{3, "'0000-00-00', 3, 'name'"},
        {5, "'2024-00-10', 5, 'name'"},
        {7, "'2024-01-07', 18446744073709551615, 'name'"}},
       {{3, "ID=3; column D: the zero date 0000-00-00 is no real date"},
        {5, "ID=5; column D: date 2024-00-10 is no real date"},
        {7, "ID=7; column U: unsigned value 18446744073709551615 is above"}}},
      {"Postgres",
       "create table SRC (ID integer primary key, D date, U numeric, NAME varchar(20))",
       "",
       "'2024-01-0%d', %d, 'name'",
       {{3, "'infinity', 3, 'name'"},
        {5, "'2024-01-05', 'NaN', 'name'"},
        {7, "'-infinity', 'Infinity', 'name'"}},
       {{3, "ID=3; column d: date value infinity cannot be read"},
        {5, "ID=5; column u: numeric value NaN is not a finite number"},
        {7, "ID=7; column d: date value infinity cannot be read"}}},
  };
  return cases;
}

// The source, the rows per batch, and whether a reject file keeps the refused rows.
using Case = std::tuple<const SourceCase*, const char*, bool>;

std::string Printed(const char* format, int id) {
  char text[128];
  std::snprintf(text, sizeof text, format, id, id);
  return text;
}

class UnreadableValue : public E2ETest, public ::testing::WithParamInterface<Case> {
 protected:
  const SourceCase& Source() const { return *std::get<0>(GetParam()); }
  const Backend& From() const { return BackendNamed(Source().backend); }
  bool KeepsRejects() const { return std::get<2>(GetParam()); }

  void SetUp() override {
    TARLIC_REQUIRE_BACKEND(From());
    ::setenv("TARLIC_BATCH_ROWS", std::get<1>(GetParam()), 1);
    auto source = Open(From(), "src", true);
    source->Exec(Source().create);
    if (*Source().prelude) source->Exec(Source().prelude);
    for (int id = 1; id <= kRows; ++id) {
      std::string values = Printed(Source().good, id);
      for (const auto& [badId, bad] : Source().badValues)
        if (badId == id) values = bad;
      source->Exec("insert into SRC values (" + std::to_string(id) + ", " + values + ")");
    }
    Open(Sqlite(), "dst", true)
        ->Exec(
            "create table T (ID integer not null primary key, D date, U bigint,"
            " NAME varchar(20))");
  }
  void TearDown() override { ::unsetenv("TARLIC_BATCH_ROWS"); }

  RunResult Move(const std::string& words) {
    return Run("Connect1 \"" + Url(From(), "src") + "\";\nConnect2 \"" + Url(Sqlite(), "dst") +
               "\";\n" + (KeepsRejects() ? "Rejects rejects.db;\n" : "") +
               "CommitCount 4;\nSelect1 \"select ID, D, U, NAME from SRC order by ID\";\n"
               "BatchMove1 T \"\" batAppend" +
               words + ";\n");
  }

  std::vector<Row> Landed() { return Open(Sqlite(), "dst")->Query("select ID from T order by ID"); }
};

TEST_P(UnreadableValue, FailsItsOwnRowNamedByItsKeyAndTheMoveGoesOn) {
  const RunResult run = Move(" off off");
  ASSERT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"5"});
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"3"});
  for (const BadRow& bad : Source().bad)
    EXPECT_NE(run.log.find(bad.problem), std::string::npos) << bad.problem << "\n" << run.log;
  EXPECT_EQ(Landed(), (std::vector<Row>{{Int(1)}, {Int(2)}, {Int(4)}, {Int(6)}, {Int(8)}}));
  if (!KeepsRejects()) return;

  // The row is kept with what could be read of it: its unreadable value is null, and the
  // reason names it.
  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = Path("rejects.db");
  const std::vector<Row> kept =
      Db(params).Query("select ID, NAME, REJECT_REASON from T order by ID");
  ASSERT_EQ(kept.size(), Source().bad.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const BadRow& bad = Source().bad[i];
    EXPECT_EQ(kept[i][0], Int(bad.id));
    EXPECT_EQ(kept[i][1], Text("name"));
    const std::string reason = kept[i][2].asText();
    const std::string message =
        std::string(bad.problem).substr(std::string(bad.problem).find("; ") + 2);
    EXPECT_EQ(reason.rfind(message, 0), 0u) << reason;
  }
}

TEST_P(UnreadableValue, StopsTheMoveAtItsRowWithTheRowsBeforeItCommitted) {
  const RunResult run = Move("");
  ASSERT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"2"});
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"1"});
  EXPECT_NE(run.log.find(Source().bad[0].problem), std::string::npos) << run.log;
  EXPECT_EQ(Landed(), (std::vector<Row>{{Int(1)}, {Int(2)}}));
}

// Outside a move nothing makes such a row a problem: a query that reads it fails, naming the
// value, rather than seeing a null.
class UnreadableOutsideAMove : public UnreadableValue {};

TEST_P(UnreadableOutsideAMove, AnyOtherReaderOfTheRowFailsNamingTheValue) {
  const RunResult run = Run("Connect1 \"" + Url(From(), "src") +
                            "\";\nTest1 \"select D from SRC where ID = 3\" \"\" \"no date\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  const std::string problem = Source().bad[0].problem;
  EXPECT_NE(run.log.find(problem.substr(problem.find("; ") + 2)), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Sources, UnreadableValue,
                         ::testing::Combine(::testing::Values(&Sources()[0], &Sources()[1]),
                                            ::testing::Values("1", "3"), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<0>(info.param)->backend) +
                                  (std::get<1>(info.param)[0] == '1' ? "RowByRow" : "Batched") +
                                  (std::get<2>(info.param) ? "WithRejects" : "ReadAhead");
                         });

INSTANTIATE_TEST_SUITE_P(Sources, UnreadableOutsideAMove,
                         ::testing::Combine(::testing::Values(&Sources()[0], &Sources()[1]),
                                            ::testing::Values("1"), ::testing::Values(false)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<0>(info.param)->backend);
                         });

}  // namespace
}  // namespace tarlic::test
