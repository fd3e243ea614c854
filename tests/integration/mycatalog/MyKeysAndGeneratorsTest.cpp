// The catalogue questions a move and SyncGenerators ask MariaDB: the unique key of a table
// (primary key first, then the unique index with the lowest name), the current database as
// the schema, and generators that are sequences or a table's AUTO_INCREMENT counter.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "MyCatalogFixture.h"
#include "slots/DataModule.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class MyKeys : public MyCatalogTest {};

TEST_F(MyKeys, TheKeyIsThePrimaryKeyElseTheUniqueIndexWithTheLowestName) {
  MyScratchDatabase other(server_);
  MyClient(server_, other.name()).Exec("create table far (x int, y int, unique key u (y, x))");
  my_->Exec(
      "create table pk_last (id int not null, a int not null, unique key a_first (a), primary "
      "key (id));"
      "create table two_unique (a int not null, b int not null, c int, unique key `b_idx` (b), "
      "unique key `a_idx` (c, a));"
      "create table upper_wins (a int, b int, unique key `lower` (a), unique key `UPPER` (b));"
      "create table plain (x int, key k (x));"
      "create table MixedCase (id int primary key);"
      "create view v as select * from plain");
  TmDB db;
  TMoveUnit& slot = db.Connect(2, db_->Url());
  EXPECT_EQ(slot.GetCurrentSchema(), "`" + db_->name() + "`");
  struct Case {
    std::string table;
    std::string key;
  } cases[] = {
      {"pk_last", "id"},
      {"two_unique", "c,a"},  // in key order
      {"upper_wins", "b"},    // the lowest name byte for byte
      {"plain", ""},          // an index that is not unique
      {"v", ""},              // a view has no key
      {"mixedcase", "id"},    // any case
      {db_->name() + ".PK_LAST", "id"},
      {UpperCase(other.name()) + ".far", "y,x"},
      {"no_such_table", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(slot.GetUniqueKeyFields(c.table), c.key) << c.table;
  EXPECT_TRUE(slot.IsView("", "V"));
  EXPECT_FALSE(slot.IsView("", "plain"));
}

class MyGenerators : public MyCatalogTest {
 protected:
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    src_ = std::make_unique<MyScratchDatabase>(server_);
    srcMy_ = std::make_unique<MyClient>(server_, src_->name());
    const std::string ddl =
        "create sequence s_ids start with 1 increment by 1 nocache;"
        "create sequence s_big start with 1000 increment by 10 nocache;"
        "create table counted (id int auto_increment primary key, v int);"
        "create table uncounted (id int primary key);";
    srcMy_->Exec(ddl);
    my_->Exec(ddl);
    srcMy_->Exec(
        "select nextval(s_ids), nextval(s_ids), nextval(s_ids);"
        "select nextval(s_big);"
        "insert into counted (v) values (1), (2), (3), (4), (5)");
  }

  RunResult RunFromSource(const std::string& body) {
    return RunScriptIn(TARLIC_BINARY, dir_, ConnectLine(1, *src_) + ConnectLine(2, *db_) + body);
  }

  std::string NextValue(const std::string& sequence) {
    return my_->Scalar("select nextval(" + sequence + ")");
  }
  std::string NextAutoIncrement() {
    return my_->Scalar(
        "select AUTO_INCREMENT from information_schema.TABLES where TABLE_SCHEMA = database() "
        "and TABLE_NAME = 'counted'");
  }

  std::unique_ptr<MyScratchDatabase> src_;
  std::unique_ptr<MyClient> srcMy_;
};

TEST_F(MyGenerators, EverySequenceAndCounterOfTheSourceIsBroughtOver) {
  const RunResult run = RunFromSource("SyncGenerators1 \"*\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Sequences first, then the tables with a counter; each at the last value handed out.
  EXPECT_TRUE(
      HasLines(run.lines, {"Syncronize 3 generators:", "s_big(1000), s_ids(3), counted(5)"}))
      << run.log;
  EXPECT_EQ(NextValue("s_ids"), "4");
  EXPECT_EQ(NextValue("s_big"), "1010");
  EXPECT_EQ(NextAutoIncrement(), "6");
}

TEST_F(MyGenerators, OffsetsMaxAndCountersThatCannotGoBelowTheirRows) {
  my_->Exec("select setval(s_big, 5000)");
  const RunResult run = RunFromSource("SyncGenerators1 \"S_IDS, s_big, COUNTED\" 100 max;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // s_big stands above the source and is left alone; s_ids and the counter go to the source's
  // value plus 100.
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 2 generators:", "S_IDS(103), COUNTED(105)"}))
      << run.log;
  EXPECT_EQ(NextValue("s_ids"), "104");
  EXPECT_EQ(NextValue("s_big"), "5010");
  EXPECT_EQ(NextAutoIncrement(), "106");

  // A counter is not set below the rows its table holds (the server would not hand out a
  // value that is there anyway): it is left as it is and not reported as set.
  my_->Exec("insert into counted (id, v) values (200, 1)");
  const RunResult down = RunFromSource("SyncGenerators1 counted;\n");
  ASSERT_EQ(down.exitCode, 0) << down.log;
  EXPECT_TRUE(HasLines(down.lines, {"Syncronize 0 generators:", ""})) << down.log;
  EXPECT_EQ(NextAutoIncrement(), "201");
}

}  // namespace
}  // namespace tarlic::test
