// What a connection slot reads from the catalogue of every backend whose dialect knows its
// server's keys: the unique key a move matches destination rows by, and a move prepared
// within one connection. The dialect is asked; a backend whose dialect is the neutral one
// (no catalogue known) has nothing to read and is skipped.
#include <string>
#include <vector>

#include "Backend.h"
#include "dialect/Dialect.h"
#include "move/AccessMover.h"
#include "slots/DataModule.h"

namespace tarlic::test {
namespace {

class CatalogKeyTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!Ready()) return;
    if (&DialectFor(B().Kind()) == &NeutralDialect())
      GTEST_SKIP() << B().Name() << ": its dialect knows no catalogue";
    database_ = CreateDb("catalog");
    slot_ = &db_.Connect(1, database_->Url());
  }

  std::unique_ptr<TestDatabase> database_;
  TmDB db_;  // after database_: the connections close before it goes
  TMoveUnit* slot_ = nullptr;
};

TEST_P(CatalogKeyTest, TheUniqueKeyIsThePrimaryKeyOrAUniqueConstraint) {
  const std::string text = Types().text;
  const std::string ddl[] = {
      "create table ONEKEY (ID integer not null primary key, NAME " + text + ")",
      "create table PAIRS (A integer not null, B integer not null, NOTE " + text +
          ", primary key (B, A))",
      "create table CODES (CODE " + text + " not null unique, NAME " + text + ")",
      "create table PLAIN (X integer)",
  };
  for (const std::string& statement : ddl) slot_->ExecSQL(statement);

  struct Case {
    const char* table;
    const char* key;
  } cases[] = {
      {"ONEKEY", "ID"},  {"PAIRS", "B,A"},  // in the order of the key
      {"CODES", "CODE"},                    // an unnamed unique constraint
      {"PLAIN", ""},     {"NO_SUCH_TABLE", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(slot_->GetUniqueKeyFields(c.table), B().Unquoted(c.key)) << c.table;
}

TEST_P(CatalogKeyTest, PrepareMoveWithinOneConnection) {
  slot_->ExecSQL("create table SRC (ID integer not null primary key, V " + Types().text + ")");
  slot_->ExecSQL("create table DST (ID integer not null, V " + Types().text + ", unique (ID))");
  slot_->SetSelect("select ID, V from SRC");
  TDBMove* mover = db_.PrepareMove(1, 1, "DST");
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->KeyFields(), std::vector<std::string>{B().Unquoted("ID")});
  EXPECT_EQ(mover->Source(), slot_->SourceData.get());
  EXPECT_EQ(mover->Destination(), slot_->DestData.get());

  // Its own slot going away takes the destination from its own mover as well.
  slot_->Disconnect();
  EXPECT_EQ(mover->Destination(), nullptr);
  EXPECT_EQ(mover->Source(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogKeyTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
