// Reject files through the real executable: a move keeps the rows the destination refused
// in a SQLite file, values exactly as read, and a second ordinary script loads them once
// fixed. Row by row and in batches, which keep a refused row in different ways.
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

constexpr int kRows = 20;
// Refused by the destination's check: a negative amount.
bool Refused(int id) {
  return id == 2 || id == 3 || id == 15;
}

// The source's backend, the destination's, and the rows per batch (1: row by row).
using Case = std::tuple<const Backend*, const Backend*, const char*>;

class RejectFileTest : public E2ETest, public ::testing::WithParamInterface<Case> {
 protected:
  const Backend& From() const { return *std::get<0>(GetParam()); }
  const Backend& To() const { return *std::get<1>(GetParam()); }

  void SetUp() override {
    ::setenv("TARLIC_BATCH_ROWS", std::get<2>(GetParam()), 1);
    auto source = Open(From(), "src", true);
    source->Exec(
        "create table SRC (ID integer, NAME varchar(20), AMOUNT decimal(18,4), DATA blob,"
        " STAMP timestamp)");
    for (int id = 1; id <= kRows; ++id) {
      // 18 digits: more than a REAL keeps, so only an exact path brings them back.
      const std::string amount =
          std::string(Refused(id) ? "-" : "") + "12345678901234.567" + std::to_string(id % 10);
      source->Exec("insert into SRC values (?, ?, ?, ?, ?)",
                   {Int(id), id == 3 ? Null() : Text("name" + std::to_string(id)), Dec(amount),
                    id == 3 ? Null() : Bin(std::string("\xde\xad\0\xbe", 4) + char(id)),
                    id == 2 ? Null() : Stamp(2024, 1, 2, 3, 4, id)});
    }
    // SQLite keeps a decimal of 18 digits as its text, which no number compares below.
    const bool firebird = &To() == &Firebird();
    auto dest = Open(To(), "dst", true);
    dest->Exec(std::string("create table T (ID integer not null primary key, NAME varchar(20),"
                           " AMOUNT numeric(18,4) check (") +
               (firebird ? "AMOUNT >= 0" : "cast(AMOUNT as text) not like '-%'") + "), DATA blob" +
               (firebird ? " sub_type 0" : "") + ", STAMP timestamp)");
  }
  void TearDown() override { ::unsetenv("TARLIC_BATCH_ROWS"); }

  std::unique_ptr<Db> Rejects() {
    driver::ConnectParams params;
    params.protocol = "sqlite-3";
    params.database = Path("rejects.db");
    return std::make_unique<Db>(params);
  }
};

TEST_P(RejectFileTest, RefusedRowsAreKeptExactlyAndLoadAgainOnceFixed) {
  const RunResult first =
      Run("Connect1 \"" + Url(From(), "src") + "\";\nConnect2 \"" + Url(To(), "dst") +
          "\";\nRejects rejects.db;\nCommitCount 6;\n"
          "Select1 \"select * from SRC order by ID\";\nBatchMove1 T \"\" batAppend off off;\n");
  ASSERT_EQ(first.exitCode, 2) << first.log;
  // The log lists the problems as it does without a reject file.
  EXPECT_EQ(ReportValues(first.log, "AppendCount  : "), std::vector<std::string>{"17"});
  EXPECT_EQ(ReportValues(first.log, "ProblemCount : "), std::vector<std::string>{"3"});
  for (const char* key : {"ID=2; ", "ID=3; ", "ID=15; "})
    EXPECT_NE(first.log.find(key), std::string::npos) << key << "\n" << first.log;

  {
    auto rejects = Rejects();
    const std::vector<Row> rows = rejects->Query(
        "select ID, NAME, AMOUNT, DATA, STAMP, typeof(DATA), REJECT_REASON like '%CHECK%',"
        " REJECTED_AT is not null from T order by ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{Int(2), Text("name2"), Text("-12345678901234.5672"),
                            Bin(std::string("\xde\xad\0\xbe\x02", 5)), Null(), Text("blob"), Int(1),
                            Int(1)}));
    EXPECT_EQ(rows[1], (Row{Int(3), Null(), Text("-12345678901234.5673"), Null(),
                            Stamp(2024, 1, 2, 3, 4, 3), Text("null"), Int(1), Int(1)}));
    EXPECT_EQ(rows[2][2], Text("-12345678901234.5675"));
    // The fix a user makes with any SQLite tool.
    rejects->Exec("update T set AMOUNT = substr(AMOUNT, 2)");
  }

  const RunResult second =
      Run("Connect1 \"zdbc:sqlite-3:///rejects.db\";\nConnect2 \"" + Url(To(), "dst") +
          "\";\nSelect1 \"select ID, NAME, AMOUNT, DATA, STAMP from T\";\n"
          "BatchMove1 T \"\" batAppend;\n");
  ASSERT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(ReportValues(second.log, "AppendCount  : "), std::vector<std::string>{"3"});

  const std::vector<Row> landed =
      Open(To(), "dst")->Query("select ID, NAME, AMOUNT, DATA, STAMP from T order by ID");
  ASSERT_EQ(landed.size(), static_cast<size_t>(kRows));
  EXPECT_EQ(landed[1], (Row{Int(2), Text("name2"), Dec("12345678901234.5672"),
                            Bin(std::string("\xde\xad\0\xbe\x02", 5)), Null()}));
  EXPECT_EQ(landed[2],
            (Row{Int(3), Null(), Dec("12345678901234.5673"), Null(), Stamp(2024, 1, 2, 3, 4, 3)}));
  EXPECT_EQ(landed[14][2], Dec("12345678901234.5675"));
}

// A later run adds to the same table of the same file; a file that cannot be made fails the
// statement before any move runs.
TEST_P(RejectFileTest, ASecondRunAddsItsRowsAndAnUnwritableFileFailsAtOnce) {
  const std::string move = "Connect1 \"" + Url(From(), "src") + "\";\nConnect2 \"" +
                           Url(To(), "dst") +
                           "\";\nSelect1 \"select * from SRC where ID < 5\";\n"
                           "BatchMove1 T \"\" batAppendUpdate off off;\n";
  const auto withRejects = [&](const std::string& file) {
    return move.substr(0, move.find("Select1")) + "Rejects \"" + file + "\";\n" +
           move.substr(move.find("Select1"));
  };
  ASSERT_EQ(Run(withRejects("rejects.db")).exitCode, 2);
  ASSERT_EQ(Run(withRejects("rejects.db")).exitCode, 2);
  EXPECT_EQ(Rejects()->Count("T"), 4);

  const RunResult bad =
      Run("BreakOnError on;\nRejects \"" + Path("no/such/folder/r.db") + "\";\n" + move);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.log.find("Reject file \"" + Path("no/such/folder/r.db") + "\""), std::string::npos)
      << bad.log;
  EXPECT_EQ(bad.log.find("AppendCount"), std::string::npos) << bad.log;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RejectFileTest,
    ::testing::Values(Case{&Sqlite(), &Firebird(), "1"}, Case{&Sqlite(), &Firebird(), "7"},
                      Case{&Firebird(), &Sqlite(), "1"}, Case{&Firebird(), &Sqlite(), "7"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return std::string(std::get<0>(info.param) == &Sqlite() ? "SqliteToFirebird"
                                                              : "FirebirdToSqlite") +
             (std::get<2>(info.param)[0] == '1' ? "RowByRow" : "Batched");
    });

// A SQLite source holds what its rows were given, whatever their columns' types: a text in
// an integer column is refused by the destination and kept in the reject file exactly as
// read. A reject file that cannot take a refused row ends the move, with the report
// counting every row that landed, those of the batch after the refused row among them.
class MistypedRejectTest : public E2ETest, public ::testing::WithParamInterface<const char*> {
 protected:
  const Backend& To() const { return BackendNamed(GetParam()); }

  void SetUp() override {
    TARLIC_REQUIRE_BACKEND(To());
    ::setenv("TARLIC_BATCH_ROWS", "7", 1);
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer, QTY integer, NAME varchar(20))");
    // The driver refuses a text bound for an integer column; SQLite takes it as a literal.
    for (int id = 1; id <= 5; ++id)
      source->Exec("insert into SRC values (" + std::to_string(id) + ", " +
                   (id == 2 ? std::string("'lots-of-it'") : std::to_string(id * 10)) + ", 'n')");
    Open(To(), "dst", true)
        ->Exec("create table T (ID integer not null primary key, QTY integer, NAME varchar(20))");
  }
  void TearDown() override { ::unsetenv("TARLIC_BATCH_ROWS"); }

  RunResult Move(const std::string& select) {
    return Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(To(), "dst") +
               "\";\nRejects rejects.db;\nSelect1 \"" + select +
               "\";\nBatchMove1 T \"\" batAppend off off;\n");
  }
  int64_t Landed() { return Open(To(), "dst")->Count("T"); }
};

TEST_P(MistypedRejectTest, AValueOfAnotherTypeThanItsColumnIsKeptAsRead) {
  const RunResult run = Move("select ID, QTY, NAME from SRC order by ID");
  ASSERT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"4"});
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"1"});
  EXPECT_EQ(Landed(), 4);
  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = Path("rejects.db");
  Db rejects(params);
  // Named as the destination names its table.
  const std::string table = rejects.Query("select name from sqlite_master").at(0).at(0).asText();
  EXPECT_EQ(rejects.Query("select ID, QTY, typeof(QTY), NAME from \"" + table + "\""),
            (std::vector<Row>{{Int(2), Text("lots-of-it"), Text("text"), Text("n")}}));
}

TEST_P(MistypedRejectTest, AFileThatCannotTakeARowEndsTheMoveWithItsCountsRight) {
  // Row 3 is in the destination already. The first move makes the reject table with the
  // two columns it brings; the second brings three, which the file cannot take.
  Open(To(), "dst")->Exec("insert into T values (3, 0, 'there')");
  ASSERT_EQ(Move("select ID, NAME from SRC where ID = 3").exitCode, 2);
  const RunResult run = Move("select ID, QTY, NAME from SRC where ID > 2 order by ID");
  ASSERT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("Reject file \"rejects.db\": table "), std::string::npos) << run.log;
  // Rows 4 and 5 of the batch landed after the refused row 3; the report counts them.
  EXPECT_EQ(Landed(), 3);
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"2"});
}

INSTANTIATE_TEST_SUITE_P(Destinations, MistypedRejectTest, ::testing::Values("Postgres", "Sqlite"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace tarlic::test
