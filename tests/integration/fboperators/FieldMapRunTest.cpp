// A misspelt field map through the real executable: the statement fails, nothing moves and
// the run ends with an error instead of success.
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"

namespace tarlic::test {
namespace {

class FieldMapRun : public FbOperatorsTest {
 protected:
  void SetUp() override {
    auto src = Create("src.fdb");
    src->Exec("create table S (ID integer not null primary key, NAME varchar(20))");
    src->Exec("insert into S values (1, 'one')");
    src->Exec("insert into S values (2, 'two')");
    // Both files must be closed before tarlic opens them: this temporary goes at the end of the
    // statement, src when SetUp returns.
    Create("dst.fdb")->Exec("create table D (ID integer not null primary key, NAME varchar(20))");
  }
};

TEST_F(FieldMapRun, AMisspeltFieldEndsTheRunWithAnErrorAndMovesNothing) {
  // An entry reads destination=source. NAME=NOPE fails on the source side; in FOO=BAR neither name
  // exists, and the message expected is the one about table D.
  const struct {
    const char* map;
    const char* message;
  } cases[] = {
      {"ID=ID,NAME=NOPE",
       "Field map entry \"NAME=NOPE\": the source has no field \"NOPE\" (its fields: ID, NAME)"},
      {"ID=ID,FOO=BAR",
       "Field map entry \"FOO=BAR\": table D has no field \"FOO\" (its fields: ID, NAME)"},
  };
  // The cases share one database, which works because a failed run must leave D empty for the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const RunResult run = Run(ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb") +
                              "Select1 \"select ID, NAME from S\";\n"
                              "BatchMove1 D \"" +
                              c.map + "\" batAppend;\n");
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
    EXPECT_NE(run.out.find("Work completed with ERROR"), std::string::npos) << run.out;
    // The temporary connection closes with this statement and frees the file for the next run.
    EXPECT_TRUE(Open("dst.fdb")->Rows("D").empty());
  }
  // The same map spelt right moves both rows.
  const RunResult run = Run(ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb") +
                            "Select1 \"select ID, NAME from S\";\n"
                            "BatchMove1 D \"id=ID,NAME=name\" batAppend;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  // The map spells id and name in lower case on purpose or not, the rows arrive only if field
  // names match regardless of case.
  EXPECT_EQ(Open("dst.fdb")->Rows("D"), (std::vector<std::string>{"1|one|", "2|two|"}));
}

}  // namespace
}  // namespace tarlic::test
