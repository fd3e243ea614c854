// SQLite has no catalogue tables like the servers' ones: the key of a destination table is
// read from its own catalogue, so that moves into SQLite can match rows.
#include "SlotFixture.h"
#include "access/AccessClass.h"

namespace tarlic::test {
namespace {

class SqliteSlotTest : public SlotTest {
 protected:
  void SetUp() override { lite_ = &db_.Connect(1, SqliteUrl()); }
  TMoveUnit* lite_ = nullptr;
};

TEST_F(SqliteSlotTest, UniqueKeyIsThePrimaryKeyOrTheFirstWholeUniqueIndex) {
  const char* ddl[] = {
      "create table ROWIDKEY (ID integer primary key, NAME text)",
      "create table PAIRS (A integer, B integer, NOTE text, primary key (B, A))",
      "create table NOROWID (K text primary key, V text) without rowid",
      "create table CODES (CODE text unique, NAME text)",
      "create table TWOIDX (X integer, Y integer)",
      "create unique index B_TWOIDX on TWOIDX (X)",
      "create unique index A_TWOIDX on TWOIDX (Y, X)",
      "create table PARTIAL (X integer)",
      "create unique index P_PARTIAL on PARTIAL (X) where X > 0",
      "create table EXPR (NAME text, Z integer)",
      "create unique index A_EXPR on EXPR (lower(NAME))",
      "create unique index B_EXPR on EXPR (Z)",
      "create table PLAIN (X integer)",
      "create index I_PLAIN on PLAIN (X)",
      "create table \"it's\" (ID integer primary key)",
  };
  for (const char* statement : ddl) lite_->ExecSQL(statement);

  struct Case {
    const char* table;
    const char* key;
  } cases[] = {
      {"ROWIDKEY", "ID"},                     // an alias of the rowid has no index of its own
      {"pairs", "B,A"},                       // in the order of the key, names in any case
      {"NOROWID", "K"},   {"CODES", "CODE"},  // an unnamed unique constraint
      {"TWOIDX", "Y,X"},                      // the lowest index name
      {"PARTIAL", ""},                        // a partial index leaves rows outside it unchecked
      {"EXPR", "Z"},                          // an index on an expression names no column
      {"PLAIN", ""},      {"main.PAIRS", "B,A"}, {"it's", "ID"}, {"NO_SUCH_TABLE", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lite_->GetUniqueKeyFields(c.table), c.key) << c.table;
  EXPECT_EQ(lite_->LastSQL, "create table \"it's\" (ID integer primary key)");
}

}  // namespace
}  // namespace tarlic::test
