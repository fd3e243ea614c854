// Compare and batCopy through the real tarlic executable, from SQLite into every backend:
// the report, the exit codes (2 for a difference, 0 for equal tables) and a packet copy
// that mirrors each packet's key range alone.
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class CompareIntoBackend : public BackendE2ETest {
 protected:
  // Source 1..6, destination 2..7 with row 3 changed: 1 only in the source, 7 only in the
  // destination, 3 different, 2, 4, 5, 6 equal.
  void MakeTables() {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(20))");
    for (int id = 1; id <= 6; ++id)
      source->Exec("insert into SRC values (?,?)", {Int(id), Text("n" + std::to_string(id))});
    auto dest = Open(*GetParam(), "dst", true);
    dest->Exec("create table T (ID integer not null primary key, NAME varchar(20))");
    for (int id = 2; id <= 7; ++id)
      dest->Exec("insert into T values (?,?)",
                 {Int(id), Text(id == 3 ? "changed" : "n" + std::to_string(id))});
  }

  std::string Connects() const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(*GetParam(), "dst") +
           "\";\n";
  }
};

TEST_P(CompareIntoBackend, ReportsEachKindAndExitsTwoUntilACopyMakesTheTablesEqual) {
  MakeTables();
  const std::string select = "Select1 \"select ID, NAME from SRC order by NAME desc\";\n";
  RunResult run = Run(Connects() + select + "Compare1 T;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "SourceOnly   : "), std::vector<std::string>{"1"}) << run.log;
  EXPECT_EQ(ReportValues(run.log, "DestOnly     : "), std::vector<std::string>{"1"});
  EXPECT_EQ(ReportValues(run.log, "DiffCount    : "), std::vector<std::string>{"1"});
  EXPECT_EQ(ReportValues(run.log, "EqualCount   : "), std::vector<std::string>{"4"});
  EXPECT_EQ(ReportValues(run.log, "Used Index   : "),
            std::vector<std::string>{GetParam()->Unquoted("ID")});
  EXPECT_NE(run.log.find(GetParam()->Unquoted("ID") + "=3; " + GetParam()->Unquoted("NAME") +
                         ": 'n3' <> 'changed'"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find(GetParam()->Unquoted("ID") + "=1; only in the source"), std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find(GetParam()->Unquoted("ID") + "=7; only in the destination"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T"), 6) << "a compare writes nothing";

  run =
      Run(Connects() + select + "BatchMove1 T \"\" batCopy off off;\n" + select + "Compare1 T;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"1"}) << run.log;
  EXPECT_EQ(ReportValues(run.log, "UpdateCount  : "), std::vector<std::string>{"1"});
  EXPECT_EQ(ReportValues(run.log, "DeleteCount  : "), std::vector<std::string>{"1"});
  EXPECT_EQ(ReportValues(run.log, "EqualCount   : "), std::vector<std::string>{"6"});

  // The field map pairs as BatchMove's does; the condition bounds the destination's rows.
  run = Run(Connects() + select + "Compare1 T \"ID,NAME\" \"ID < 4\";\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "SourceOnly   : "), std::vector<std::string>{"3"}) << run.log;
  EXPECT_EQ(ReportValues(run.log, "EqualCount   : "), std::vector<std::string>{"3"});
  run = Run(Connects() + select + "Compare1 T \"ID,NOSUCH=NAME\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
}

// Each packet deletes only the destination rows of its own key range: a row beyond every
// packet's range stays, one inside a range that the source lacks goes.
TEST_P(CompareIntoBackend, APacketCopyMirrorsEachPacketsRange) {
  MakeTables();
  const RunResult run =
      Run(Connects() +
          "PrepareSelect1 Q \"select ID, NAME from SRC where ID > :Key1 and ID <= :Key2\";\n"
          "PacketBM1 Q SRC ID 4 T \"\" batCopy off off;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), (std::vector<std::string>{"1", "0"}))
      << run.log;
  EXPECT_EQ(ReportValues(run.log, "UpdateCount  : "), (std::vector<std::string>{"1", "0"}));
  // Row 7 lies in the last packet's range (above 4), which the source does not hold.
  EXPECT_EQ(ReportValues(run.log, "DeleteCount  : "), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Open(*GetParam(), "dst")->Count("T"), 6);
}

INSTANTIATE_TEST_SUITE_P(Backends, CompareIntoBackend, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
