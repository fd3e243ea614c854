// Moves that meet bad input: a clear message, the exit code the rules give, committed rows
// stay committed, and nothing reported as moved that did not land.
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class BadInput : public E2ETest {
 protected:
  void SetUp() override {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(40), QTY bigint)");
    source->Exec("insert into SRC values (1, 'fits', 10)");
    source->Exec("insert into SRC values (2, 'a name far too long for ten', 20)");
    source->Exec("insert into SRC values (3, 'fits too', 12345678901)");
    source->Exec("insert into SRC values (4, 'last', 40)");
    auto dest = Open(Firebird(), "dst", true);
    dest->Exec("create table DST (ID integer not null primary key, NAME varchar(10), QTY integer)");
  }
  std::string Connects() const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Firebird(), "dst") +
           "\";\nSelect1 \"select * from SRC order by ID\";\n";
  }
  std::vector<Row> DestRows() {
    return Open(Firebird(), "dst")->Query("select ID, NAME, QTY from DST order by ID");
  }
};

TEST_F(BadInput, ValuesThatDoNotFitAreProblemsNeverTruncated) {
  const RunResult run = Run(Connects() + "BatchMove1 DST \"\" batAppend off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"2"});
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"2"});
  EXPECT_NE(run.log.find("ID=2; "), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("ID=3; "), std::string::npos) << run.log;
  const std::vector<Row> rows = DestRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{Int(1), Text("fits"), Int(10)}));
  EXPECT_EQ(rows[1], (Row{Int(4), Text("last"), Int(40)}));
}

TEST_F(BadInput, DuplicateKeysAreProblemRows) {
  const RunResult run = Run(Connects() + "BatchMove1 DST \"\" batAppend off off;\n" +
                            "Select1 \"select * from SRC where ID = 1\";\n"
                            "BatchMove1 DST \"\" batAppend off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_NE(run.out.find("Work completed with Warnings (3)"), std::string::npos) << run.out;
  EXPECT_NE(run.log.find("PRIMARY or UNIQUE KEY"), std::string::npos) << run.log;
  EXPECT_EQ(DestRows().size(), 2u);
}

TEST_F(BadInput, DestinationTableThatDoesNotExist) {
  const RunResult run = Run(Connects() + "BatchMove1 NO_SUCH_TABLE \"\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("NO_SUCH_TABLE"), std::string::npos) << run.log;
  for (const std::string& count : ReportValues(run.log, "AppendCount  : ")) EXPECT_EQ(count, "0");
}

struct KeyCase {
  const char* name;
  const char* fieldMap;
  const char* message;
};

class KeyWithoutSource : public BadInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyWithoutSource, FailsBeforeAnyRowIsWritten) {
  const RunResult run =
      Run(Connects() + "BatchMove1 DST \"" + GetParam().fieldMap + "\" batAppendUpdate off off;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find(GetParam().message), std::string::npos) << run.log;
  EXPECT_TRUE(DestRows().empty());
}

INSTANTIATE_TEST_SUITE_P(
    FieldMaps, KeyWithoutSource,
    ::testing::Values(KeyCase{"KeyGetsNoValue", "ID=,NAME,QTY", "Ключевое поле ID не имеет пары"},
                      KeyCase{"KeySourceMissing", "ID=NO_SUCH_COLUMN,NAME,QTY",
                              "Field map entry \"ID=NO_SUCH_COLUMN\": the source has no field "
                              "\"NO_SUCH_COLUMN\" (its fields: ID, NAME, QTY)"},
                      KeyCase{"StarSwitchedOff", "*=,NAME", "Ключевое поле ID не имеет пары"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(BadInput, RejectedSourceQueryStopsTheScript) {
  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Firebird(), "dst") +
          "\";\nSelect1 \"select * from NO_SUCH_SOURCE\";\n"
          "BatchMove1 DST \"\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("no such table: NO_SUCH_SOURCE"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("AppendCount"), std::string::npos) << "the move never ran";
}

TEST_F(BadInput, MoveIntoAConnectionThatFailedToOpen) {
  const RunResult run = Run("BreakOnError off;\nConnect1 \"" + Url(Sqlite(), "src") +
                            "\";\nConnect2 \"" + Url(Sqlite(), "missing") +
                            "\";\nSelect1 \"select * from SRC\";\n"
                            "BatchMove1 DST \"\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("Connection 2 is not connected: cannot move into table \"DST\""),
            std::string::npos)
      << run.log;
  EXPECT_EQ(run.log.find("AppendCount"), std::string::npos) << run.log;
}

TEST_F(BadInput, MoveWithoutAnyDestinationConnection) {
  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") +
          "\";\nSelect1 \"select * from SRC\";\nBatchMove1 DST \"\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("Неверный номер подключения \"2\""), std::string::npos) << run.log;
}

// Both connections on one Firebird file, so that one attachment can end the other by
// deleting it from MON$ATTACHMENTS in the middle of the move.
class LostConnection : public E2ETest {
 protected:
  void SetUp() override {
    auto db = Open(Firebird(), "one", true);
    db->Exec("create table SRC (ID integer not null primary key, NAME varchar(20))");
    db->Exec("create table DST (ID integer not null primary key, NAME varchar(20))");
    db->Connection().startTransaction();
    for (int id = 1; id <= 1000; ++id)
      db->Exec("insert into SRC values (?, ?)", {Int(id), Text("n" + std::to_string(id))});
    db->Connection().commit();
  }
  std::string Script(const std::string& select) const {
    const std::string url = Url(Firebird(), "one");
    return "Connect1 \"" + url + "\";\nConnect2 \"" + url + "\";\nSelect1 \"" + select +
           "\";\nBatchMove1 DST \"\" batAppend;\n";
  }
  int64_t DestCount() { return Open(Firebird(), "one")->Count("DST"); }
};

TEST_F(LostConnection, SourceLostMidMove) {
  // The destination's trigger ends every other attachment (the source's) at row 250.
  Open(Firebird(), "one")
      ->Exec(
          "create trigger DST_KILL for DST after insert as begin "
          "if (new.ID = 250) then delete from MON$ATTACHMENTS "
          "where MON$ATTACHMENT_ID <> current_connection; end");
  const RunResult run = Run(Script("select * from SRC order by ID"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.out.find("Work completed with ERROR"), std::string::npos) << run.out;
  // The rows applied before the loss were committed, and the report says how many: row
  // 250 and the rows of its batch read before the loss.
  const int64_t landed = DestCount();
  EXPECT_GE(landed, 250);
  EXPECT_LT(landed, 1000);
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "),
            std::vector<std::string>{std::to_string(landed)})
      << run.log;
}

TEST_F(LostConnection, DestinationLostMidMove) {
  // The source is a procedure that ends every other attachment (the destination's) when it
  // produces row 150: rows 1-100 were committed, 101-149 were in the open transaction.
  Open(Firebird(), "one")
      ->Exec(
          "create procedure GEN returns (ID integer, NAME varchar(20)) as begin "
          "for select ID, NAME from SRC order by ID into :ID, :NAME do begin "
          "if (ID = 150) then delete from MON$ATTACHMENTS "
          "where MON$ATTACHMENT_ID <> current_connection; "
          "suspend; end end");
  const RunResult run = Run(Script("select * from GEN"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  const int64_t landed = DestCount();
  EXPECT_EQ(landed, 100);
  // The transaction went with the attachment: it is forgotten, not committed (a server that
  // cut an attachment may never answer on it), the move ends with the loss, and the report
  // counts only the rows that landed.
  EXPECT_NE(run.log.find("connection shutdown"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Transaction.Commit: "), std::string::npos) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "),
            std::vector<std::string>{std::to_string(landed)})
      << run.log;
}

}  // namespace
}  // namespace tarlic::test
