// Slots on embedded Firebird databases: connecting, the general operations, and the key of
// a destination table as the index catalogue gives it.
#include <algorithm>

#include "SlotFixture.h"
#include "access/AccessClass.h"
#include "dataset/Errors.h"
#include "move/AccessMover.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

// Runs one slot of the data module against an embedded Firebird database and checks what its
// callers depend on: recorded SQL, rows, transaction results, key columns and the datasets a mover
// is wired to. Slot 2 is connected before each test, and slots 1 and 3 are opened only by tests
// that need a second database or attachment. Tables are made through ExecSQL, and the slot is then
// asked for rows, keys or a mover. fb_ only borrows the slot from db_, and it stays valid when the
// same number is connected again.
class FirebirdSlotTest : public SlotTest {
 protected:
  void SetUp() override { fb_ = &db_.Connect(2, FirebirdUrl()); }
  TMoveUnit* fb_ = nullptr;
};

TEST_F(FirebirdSlotTest, StatementsQueriesAndTransactions) {
  EXPECT_EQ(fb_->ServerKind(), skInterbase);
  // Only number 2 was connected, yet the count is 2 and slot 1 is null, so code that walks the
  // slots by count has to expect gaps.
  EXPECT_EQ(db_.MoveUnitCount(), 2);
  EXPECT_EQ(db_.FindMoveUnit(1), nullptr);

  fb_->ExecSQL("create table T (ID integer not null, NAME varchar(10))");
  EXPECT_EQ(fb_->ExecSQL("insert into T values (1, 'a')"), 1);
  EXPECT_EQ(fb_->LastSQL, "insert into T values (1, 'a')");

  ASSERT_TRUE(fb_->StartTransaction());
  fb_->ExecSQL("insert into T values (2, 'b')");
  // False rolls back and true commits: row 2 disappears, row 3 stays, and the query below gives 1
  // and 3.
  ASSERT_TRUE(fb_->EndTransaction(false));
  ASSERT_TRUE(fb_->StartTransaction());
  fb_->ExecSQL("insert into T values (3, 'c')");
  ASSERT_TRUE(fb_->EndTransaction(true));
  EXPECT_EQ(Column(*fb_, "select ID from T order by ID"), (std::vector<std::string>{"1", "3"}));

  fb_->SetSelect("select NAME from T order by ID");
  ASSERT_TRUE(fb_->SourceData->Active());
  EXPECT_EQ(fb_->SourceData->Fields(0).AsString(), "a");

  std::unique_ptr<TDataSet> query = fb_->PrepareQuery("select NAME from T where ID = :ID");
  ASSERT_NE(query, nullptr);
  Value three;
  three.setInt(3);
  // The parameter is found as "id" although the statement spells it :ID, so names match in any
  // case. Values are bound before Open.
  db_.SetParams(query.get(), {"id"}, {three});
  query->Open();
  EXPECT_EQ(query->Fields(0).AsString(), "c");
  query->Close();
}

TEST_F(FirebirdSlotTest, RejectedStatementCarriesTheServerTextAndIsStillRecorded) {
  try {
    fb_->ExecSQL("drop table NO_SUCH_TABLE");
    FAIL() << "dropped a table that does not exist";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("NO_SUCH_TABLE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(fb_->LastSQL, "drop table NO_SUCH_TABLE");
}

TEST_F(FirebirdSlotTest, UniqueKeyIsTheIndexWithTheLowestName) {
  fb_->ExecSQL("create table GOODS (ID integer not null primary key, CODE varchar(10))");
  fb_->ExecSQL(
      "create table PAIRS (B integer not null, A integer not null, NOTE varchar(5), "
      "constraint PK_PAIRS primary key (B, A))");
  fb_->ExecSQL("create table SHOPS (ID integer not null primary key, CODE integer not null)");
  fb_->ExecSQL("create unique index A_SHOPS_CODE on SHOPS (CODE)");
  fb_->ExecSQL("create table NOTES (TXT varchar(10))");
  fb_->ExecSQL("create index NOTES_TXT on NOTES (TXT)");  // not unique: no key
  fb_->ExecSQL("create table OFFS (ID integer not null, constraint PK_OFFS primary key (ID))");
  fb_->ExecSQL("create unique index B_OFFS on OFFS (ID)");
  fb_->ExecSQL("alter index B_OFFS inactive");

  struct Case {
    const char* table;
    std::vector<std::string> key;
  } cases[] = {
      {"goods", {"ID"}},      // the name is upper-cased, the padding of CHAR trimmed
      {"PAIRS", {"A", "B"}},  // both columns of the key, in the server's row order
      {"SHOPS", {"CODE"}},    // A_SHOPS_CODE sorts before RDB$PRIMARY...
      {"NOTES", {}},         {"OFFS", {"ID"}},  // an inactive index does not count
      {"NO_SUCH_TABLE", {}},
  };
  for (const Case& c : cases) {
    const std::string keys = fb_->GetUniqueKeyFields(c.table);
    // An empty text means no key. It is mapped to an empty list here, so the comparison does not
    // depend on how Split treats an empty string.
    std::vector<std::string> got = keys.empty() ? std::vector<std::string>{} : Split(keys, ',');
    // Sorting removes the server's column order, so the expected lists must be alphabetical: PAIRS
    // declares (B, A) but is expected as A, B.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.key) << c.table << ": " << keys;
  }
}

TEST_F(FirebirdSlotTest, PrepareMoveGivesTheDestinationTablesColumnsAndKey) {
  TMoveUnit& source = db_.Connect(1, SqliteUrl());
  fb_->ExecSQL("create table GOODS (ID integer not null primary key, CODE varchar(10))");

  // The arguments are the source slot, the destination slot and the destination table. The mover
  // belongs to the source slot, while the key comes from the destination, so GOODS need not exist
  // in the SQLite database.
  TDBMove* mover = db_.PrepareMove(1, 2, "GOODS");
  ASSERT_EQ(mover, source.Mover.get());
  EXPECT_EQ(mover->KeyFields(), std::vector<std::string>{"ID"});
  EXPECT_EQ(mover->Source(), source.SourceData.get());
  ASSERT_EQ(mover->Destination(), fb_->DestData.get());
  EXPECT_FALSE(mover->Destination()->Active());

  fb_->ExecSQL("insert into GOODS values (1, 'x')");
  mover->Destination()->Open();
  ASSERT_EQ(mover->Destination()->FieldCount(), 2);
  EXPECT_EQ(mover->Destination()->Fields(1).FieldName(), "CODE");
  // The table holds one row by now, yet the dataset is at its end: it supplies the destination's
  // columns without fetching rows.
  EXPECT_TRUE(mover->Destination()->Eof());
  mover->Destination()->Close();

  // The other way round: into SQLite, with the key read from SQLite's own catalogue.
  source.ExecSQL("create table LOG (N integer primary key, T text)");
  TDBMove* back = db_.PrepareMove(2, 1, "LOG");
  ASSERT_EQ(back, fb_->Mover.get());
  EXPECT_EQ(back->KeyFields(), std::vector<std::string>{"N"});
  EXPECT_EQ(back->Destination(), source.DestData.get());
}

TEST_F(FirebirdSlotTest, ReconnectKeepsWhatLivesWithTheSlot) {
  fb_->ExecSQL("create table T (ID integer)");
  fb_->Mover->SetCommitCount(7);
  TDBAMove* mover = fb_->Mover.get();
  // Kept only to compare addresses after the reconnect; it must not be dereferenced then, because
  // the slot has a new dataset.
  const TDataSet* oldSource = fb_->SourceData.get();
  // Leaves a dataset open on T, so the reconnect has something to close and release.
  fb_->SetSelect("select ID from T");

  // The same number on another database, of another server kind.
  TMoveUnit& again = db_.Connect(2, SqliteUrl());
  ASSERT_EQ(&again, fb_);
  EXPECT_EQ(fb_->ServerKind(), skSQLite);
  EXPECT_NE(fb_->SourceData.get(), oldSource);
  EXPECT_FALSE(fb_->SourceData->Active());
  EXPECT_EQ(fb_->Mover.get(), mover);
  EXPECT_EQ(fb_->Mover->CommitCount(), 7);
  // The mover survives but must point at the new dataset, since the old one went with the former
  // connection.
  EXPECT_EQ(fb_->Mover->Source(), fb_->SourceData.get());
  // Still the create statement: neither SetSelect nor the reconnect replaces the recorded text.
  EXPECT_EQ(fb_->LastSQL, "create table T (ID integer)");
  EXPECT_TRUE(Column(*fb_, "select name from sqlite_master where name = 'T'").empty());

  // The Firebird database is free again: a new attachment can drop what the old one read.
  TMoveUnit& other = db_.Connect(3, FirebirdUrl());
  EXPECT_NO_THROW(other.ExecSQL("drop table T"));
}

}  // namespace
}  // namespace tarlic::test
