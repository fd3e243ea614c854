// What BatchMove hands to the mover reaches it: the batch mode, the field map split as a
// comma list, the extra condition, and a schema written with the table name.
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class MoveModes : public E2ETest {
 protected:
  void SetUp() override {
    auto source = Open(Sqlite(), "src", true);
    // Other column names and order than the destination: only a field map pairs them.
    source->Exec("create table SRC (SNAME varchar(20), QTY integer, SID integer)");
    for (int id = 1; id <= 8; ++id)
      source->Exec("insert into SRC values (?, ?, ?)",
                   {Text("new" + std::to_string(id)), Int(id * 100), Int(id)});
    auto dest = Open(Firebird(), "dst", true);
    dest->Exec(
        "create table T (ID integer not null primary key, NAME varchar(20), QTY integer,"
        " STATUS varchar(10))");
    for (int id = 1; id <= 5; ++id)
      dest->Exec("insert into T values (?, ?, ?, ?)",
                 {Int(id), Text("old" + std::to_string(id)), Int(id),
                  Text(id % 2 == 0 ? "locked" : "open")});
  }
  std::string Connects() const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Firebird(), "dst") +
           "\";\n";
  }
  std::vector<Row> Dest() {
    return Open(Firebird(), "dst")->Query("select ID, NAME, QTY, STATUS from T order by ID");
  }
};

TEST_F(MoveModes, AppendUpdateWithFieldMapAndExtraCondition) {
  // Locked rows are out of the update's reach, so their update finds no row and the insert
  // that follows meets the primary key: two problems, and the locked rows stay as they were.
  const RunResult run = Run(Connects() +
                            "Select1 \"select * from SRC order by SID\";\n"
                            "BatchMove1 T \"ID=SID NAME=SNAME,QTY\" batAppendUpdate off off "
                            "\"STATUS <> 'locked'\";\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_TRUE(
      HasLines(LogLines(run.log), {"AppendCount  : 3", "UpdateCount  : 3", "DeleteCount  : 0",
                                   "ProblemCount : 2", "Used Index   : ID"}))
      << run.log;
  const std::vector<Row> rows = Dest();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], (Row{Int(1), Text("new1"), Int(100), Text("open")}));
  EXPECT_EQ(rows[1], (Row{Int(2), Text("old2"), Int(2), Text("locked")}));
  EXPECT_EQ(rows[3], (Row{Int(4), Text("old4"), Int(4), Text("locked")}));
  EXPECT_EQ(rows[7], (Row{Int(8), Text("new8"), Int(800), Null()}));
}

TEST_F(MoveModes, DeleteByKey) {
  const RunResult run = Run(Connects() +
                            "Select1 \"select SID as ID from SRC where SID in (1, 3, 7)\";\n"
                            "BatchMove1 T \"\" batDelete;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  // Row 7 is not there: a delete that finds no row is skipped silently.
  EXPECT_EQ(ReportValues(run.log, "DeleteCount  : "), std::vector<std::string>{"2"});
  EXPECT_EQ(Dest().size(), 3u);
}

TEST_F(MoveModes, UpdateOnlyTouchesExistingRows) {
  const RunResult run = Run(Connects() +
                            "Select1 \"select SID, SNAME from SRC\";\n"
                            "BatchMove1 T \"ID=SID,NAME=SNAME\" BATUPDATE;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReportValues(run.log, "UpdateCount  : "), std::vector<std::string>{"5"});
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"0"});
  const std::vector<Row> rows = Dest();
  ASSERT_EQ(rows.size(), 5u);
  // QTY has no map entry and no same-named source column here: it keeps its value.
  EXPECT_EQ(rows[4], (Row{Int(5), Text("new5"), Int(5), Text("open")}));
}

TEST_F(MoveModes, ASecondMoveWithoutSelectMovesNothing) {
  const RunResult run = Run(Connects() +
                            "Select1 \"select SID, SNAME from SRC where SID > 5\";\n"
                            "BatchMove1 T \"ID=SID,NAME=SNAME\" batAppend;\n"
                            "BatchMove1 T \"ID=SID,NAME=SNAME\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), (std::vector<std::string>{"3", "0"}));
}

TEST_F(MoveModes, ASchemaWrittenWithTheTableIsKept) {
  // SQLite's attached databases are schemas: aux.T must be written, not main.T.
  {
    auto main = Open(Sqlite(), "main", true);
    main->Exec("create table T (ID integer primary key, NAME varchar(20))");
    auto aux = Open(Sqlite(), "aux", true);
    aux->Exec("create table T (ID integer primary key, NAME varchar(20))");
  }
  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Sqlite(), "main") +
          "\";\nExecute2 \"attach database '" + Path("aux.db") +
          "' as aux\";\n"
          "Select1 \"select SID, SNAME from SRC\";\n"
          "BatchMove1 aux.T \"\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(Open(Sqlite(), "aux")->Count("T"), 8);
  EXPECT_EQ(Open(Sqlite(), "main")->Count("T"), 0);
}

}  // namespace
}  // namespace tarlic::test
