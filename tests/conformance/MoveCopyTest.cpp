// A copy (batCopy) that leaves the destination holding exactly the source's rows, writing only
// what differs, and the comparison it is built on, which writes nothing.
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "MoveFixture.h"

namespace tarlic::test {
namespace {

class CopyTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    if (!Ready()) return;
    src_.Exec("create table S (ID integer not null, NAME varchar(20), QTY integer)");
    dst_.Exec("create table T (ID integer not null primary key, NAME varchar(20), QTY integer)");
  }

  std::vector<Row> Destination() { return dst_.Rows("select ID, NAME, QTY from T order by ID"); }

  TCompareResult Compare(std::string_view select, std::string_view table = "T",
                         std::vector<std::string> keys = {"ID"}) {
    Point(select, table, std::move(keys));
    return mover_.Compare(mover_.Settings, 100);
  }

  void Copy(std::string_view select, std::string_view table = "T",
            std::vector<std::string> keys = {"ID"}) {
    Point(select, table, std::move(keys));
    mover_.Settings.BatchMode = batCopy;
    mover_.Execute();
  }

  void ExpectCounts(int32_t appended, int32_t updated, int32_t deleted) {
    EXPECT_EQ(mover_.Result().AppendCount, appended);
    EXPECT_EQ(mover_.Result().UpdateCount, updated);
    EXPECT_EQ(mover_.Result().DeleteCount, deleted);
  }
};

// Source: 1 a 10, 2 b NULL, 3 c 30, 5 e 50; destination: 2 b NULL (equal), 3 x 30 (differs
// in NAME), 4 d 40 (only there), 5 e NULL (differs: a value against NULL). The source is
// read in an order other than the key's; with a small sort memory its rows wait in files.
TEST_P(CopyTest, EachKindOfRowIsFoundAndOnlyTheDifferencesAreWritten) {
  for (const size_t sortMemory : {size_t{0}, size_t{64}}) {
    SCOPED_TRACE(::testing::Message() << "sort memory " << sortMemory);
    src_.Exec("delete from S");
    dst_.Exec("delete from T");
    src_.Insert("S", {"ID", "NAME", "QTY"},
                {{Int(1), Text("a"), Int(10)},
                 {Int(2), Text("b"), Null()},
                 {Int(3), Text("c"), Int(30)},
                 {Int(5), Text("e"), Int(50)}});
    dst_.Insert("T", {"ID", "NAME", "QTY"},
                {{Int(2), Text("b"), Null()},
                 {Int(3), Text("x"), Int(30)},
                 {Int(4), Text("d"), Int(40)},
                 {Int(5), Text("e"), Null()}});
    mover_.SetSortMemory(sortMemory);
    const std::string select = "select ID, NAME, QTY from S order by NAME desc";

    const TCompareResult found = Compare(select);
    EXPECT_EQ(found.OnlySource, 1);
    EXPECT_EQ(found.OnlyDestination, 1);
    EXPECT_EQ(found.Different, 2);
    EXPECT_EQ(found.Equal, 1);
    EXPECT_EQ(found.Problems, std::vector<std::string>{});
    EXPECT_EQ(
        found.Differences,
        (std::vector<std::string>{
            "ID=1; only in the source", "ID=3; " + B().Unquoted("NAME") + ": 'c' <> 'x'",
            "ID=4; only in the destination", "ID=5; " + B().Unquoted("QTY") + ": 50 <> NULL"}));
    EXPECT_EQ(found.KeyFields, std::vector<std::string>{"ID"});
    EXPECT_EQ(dst_.Scalar("select count(*) from T"), 4) << "a comparison writes nothing";

    Copy(select);
    ExpectCounts(1, 2, 1);
    EXPECT_EQ(mover_.Result().Problems, std::vector<std::string>{});
    EXPECT_EQ(Destination(), (std::vector<Row>{{Int(1), Text("a"), Int(10)},
                                               {Int(2), Text("b"), Null()},
                                               {Int(3), Text("c"), Int(30)},
                                               {Int(5), Text("e"), Int(50)}}));

    const TCompareResult after = Compare(select);
    EXPECT_EQ(after.Equal, 4);
    EXPECT_EQ(after.DifferentRows(), 0);
  }
}

// An equal row runs no statement at all: no update, so no row version and no trigger.
TEST_P(CopyTest, AnEqualRowIsNeverWritten) {
  src_.Insert("S", {"ID", "NAME", "QTY"},
              {{Int(1), Text("a"), Int(1)}, {Int(2), Text("b"), Null()}});
  dst_.Insert("T", {"ID", "NAME", "QTY"},
              {{Int(1), Text("a"), Int(1)}, {Int(2), Text("b"), Null()}});
  int statements = 0;
  mover_.OnExecute = [&](const TUpdateRec&) { ++statements; };
  Copy("select ID, NAME, QTY from S");
  mover_.OnExecute = nullptr;
  ExpectCounts(0, 0, 0);
  EXPECT_EQ(statements, 0);
}

// The destination's own trigger sees the one differing row written, never the equal one.
TEST_P(CopyTest, ATriggerSeesOnlyTheDifferingRow) {
  dst_.Exec("create table TLOG (ID integer)");
  switch (B().Kind()) {
    case skSQLite:
      dst_.Exec("create trigger TU after update on T begin insert into TLOG values (new.ID); end");
      break;
    case skPostgreSQL:
      dst_.Exec(
          "create function tlog_f() returns trigger as $$ begin insert into TLOG values (new.ID); "
          "return new; end $$ language plpgsql");
      dst_.Exec("create trigger TU after update on T for each row execute function tlog_f()");
      break;
    case skMySQL:
      dst_.Exec(
          "create trigger TU after update on T for each row insert into TLOG values (new.ID)");
      break;
    case skInterbase:
      dst_.Exec(
          "create trigger TU for T after update as begin insert into TLOG values (new.ID); end");
      break;
    default:
      GTEST_SKIP() << "no trigger written for this server";
  }
  src_.Insert("S", {"ID", "NAME", "QTY"},
              {{Int(1), Text("a"), Int(1)}, {Int(2), Text("new"), Null()}});
  dst_.Insert("T", {"ID", "NAME", "QTY"},
              {{Int(1), Text("a"), Int(1)}, {Int(2), Text("b"), Null()}});
  Copy("select ID, NAME, QTY from S");
  ExpectCounts(0, 1, 0);
  EXPECT_EQ(dst_.Rows("select ID from TLOG"), (std::vector<Row>{{Int(2)}}));
}

// A key of two fields, and an empty text that is not NULL.
TEST_P(CopyTest, AKeyOfTwoFieldsPairsRowsByBoth) {
  src_.Exec("create table S2 (A integer not null, B varchar(10) not null, V varchar(10))");
  dst_.Exec(
      "create table T2 (A integer not null, B varchar(10) not null, V varchar(10), primary key "
      "(A, B))");
  src_.Insert("S2", {"A", "B", "V"},
              {{Int(1), Text("x"), Text("")},
               {Int(1), Text("y"), Text("1y")},
               {Int(2), Text("x"), Text("2x")}});
  dst_.Insert("T2", {"A", "B", "V"},
              {{Int(1), Text("x"), Null()},
               {Int(2), Text("y"), Text("2y")},
               {Int(2), Text("x"), Text("2x")}});
  const TCompareResult found = Compare("select A, B, V from S2", "T2", {"A", "B"});
  EXPECT_EQ(found.Differences,
            (std::vector<std::string>{"A=1;B=x; " + B().Unquoted("V") + ": '' <> NULL",
                                      "A=1;B=y; only in the source",
                                      "A=2;B=y; only in the destination"}));
  EXPECT_EQ(found.Equal, 1);

  Copy("select A, B, V from S2", "T2", {"A", "B"});
  ExpectCounts(1, 1, 1);
  EXPECT_EQ(dst_.Rows("select A, B, V from T2 order by A, B"),
            (std::vector<Row>{{Int(1), Text("x"), Text("")},
                              {Int(1), Text("y"), Text("1y")},
                              {Int(2), Text("x"), Text("2x")}}));
}

// The second row of a key is a problem, never a second write; the first is taken.
TEST_P(CopyTest, ASourceKeySeenTwiceIsAProblemForItsSecondRow) {
  src_.Insert("S", {"ID", "NAME", "QTY"},
              {{Int(1), Text("first"), Int(1)},
               {Int(2), Text("b"), Int(2)},
               {Int(1), Text("second"), Int(1)}});
  mover_.Settings.AbortOnProblem = false;
  Copy("select ID, NAME, QTY from S");
  ExpectCounts(2, 0, 0);
  ASSERT_EQ(mover_.Result().Problems.size(), 1u);
  EXPECT_EQ(mover_.Result().Problems[0].rfind("ID=1; The source holds this key more than once", 0),
            0u)
      << mover_.Result().Problems[0];
  EXPECT_EQ(Destination(),
            (std::vector<Row>{{Int(1), Text("first"), Int(1)}, {Int(2), Text("b"), Int(2)}}));

  const TCompareResult found = Compare("select ID, NAME, QTY from S");
  EXPECT_EQ(found.Equal, 2);
  EXPECT_EQ(found.Problems.size(), 1u);

  // A move that stops at its first problem stops there.
  mover_.Settings.AbortOnProblem = true;
  mover_.Settings.BatchMode = batCopy;
  Point("select ID, NAME, QTY from S", "T");
  EXPECT_NE(ExecuteError().find("more than once"), std::string::npos);
}

// The extra condition bounds the destination rows the copy sees: a row outside it is
// neither compared nor deleted.
TEST_P(CopyTest, TheExtraConditionLimitsWhatIsDeleted) {
  src_.Insert("S", {"ID", "NAME", "QTY"}, {{Int(1), Text("a"), Int(1)}});
  dst_.Insert(
      "T", {"ID", "NAME", "QTY"},
      {{Int(1), Text("old"), Int(1)}, {Int(2), Text("b"), Int(0)}, {Int(3), Text("c"), Int(1)}});
  mover_.Settings.ExtraCondition = "QTY = 1";
  const TCompareResult found = Compare("select ID, NAME, QTY from S");
  EXPECT_EQ(found.Different, 1);
  EXPECT_EQ(found.OnlyDestination, 1);
  Copy("select ID, NAME, QTY from S");
  ExpectCounts(0, 1, 1);
  EXPECT_EQ(Destination(),
            (std::vector<Row>{{Int(1), Text("a"), Int(1)}, {Int(2), Text("b"), Int(0)}}));
}

// The copy commits as every move does: CommitCount rows a transaction, the deletes too.
TEST_P(CopyTest, CommitsEveryCommitCountRowsWritten) {
  std::vector<Row> rows;
  for (int i = 1; i <= 7; ++i) rows.push_back({Int(i), Text("n"), Int(i)});
  src_.Insert("S", {"ID", "NAME", "QTY"}, rows);
  dst_.Insert("T", {"ID", "NAME", "QTY"}, {{Int(20), Text("gone"), Null()}});
  mover_.SetCommitCount(3);
  Copy("select ID, NAME, QTY from S");
  ExpectCounts(7, 0, 1);
  EXPECT_GE(mover_.Commits, 3);
  EXPECT_EQ(dst_.Scalar("select count(*) from T", dst_.Open().get()), 7);
}

// A source that an earlier move read to its end is refused: taken as empty, it would delete
// every row of the table. One empty from the start mirrors as empty.
TEST_P(CopyTest, ASourceReadToItsEndIsRefusedAnEmptyOneEmptiesTheTable) {
  src_.Insert("S", {"ID", "NAME", "QTY"}, {{Int(1), Text("a"), Int(1)}});
  Point("select ID, NAME, QTY from S", "T");
  source_->Open();
  mover_.Settings.BatchMode = batCopy;
  mover_.Execute();
  ExpectCounts(1, 0, 0);
  EXPECT_NE(ExecuteError().find("read to its end by an earlier statement"), std::string::npos);
  EXPECT_NE(ErrorOf([&] {
              mover_.Compare(mover_.Settings, 100);
            }).find("read to its end by an earlier statement"),
            std::string::npos);
  EXPECT_EQ(Destination().size(), 1u);

  Point("select ID, NAME, QTY from S where ID < 0", "T");
  source_->Open();
  mover_.Execute();
  ExpectCounts(0, 0, 1);
  EXPECT_EQ(Destination().size(), 0u);
}

// Rows are paired by key: a table without one is refused before anything is read, as the
// keyed modes refuse it.
TEST_P(CopyTest, ATableWithoutAKeyIsRefused) {
  dst_.Exec("create table NOKEY (ID integer, NAME varchar(20), QTY integer)");
  Point("select ID, NAME, QTY from S", "NOKEY", {});
  EXPECT_EQ(ErrorOf([&] { mover_.Compare(mover_.Settings, 100); }),
            "Ключевые поля для набора-приемника не заданы");
  mover_.Settings.BatchMode = batCopy;
  EXPECT_EQ(ExecuteError(), "Ключевые поля для набора-приемника не заданы");
}

INSTANTIATE_TEST_SUITE_P(Backends, CopyTest, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
