// The unique key of SQLite tables whose names the server reads only quoted (blanks, reserved
// words, quotes, dots, letters outside ASCII), read through the pragma table functions of a
// real database file, which take the names as string constants.
#include <gtest/gtest.h>

#include <string>

#include "ScratchDir.h"
#include "slots/DataModule.h"

namespace tarlic::test {
namespace {

class SqliteAwkwardNames : public ::testing::Test {
 protected:
  void SetUp() override {
    lite_ = &db_.Connect(1, "zdbc:sqlite-3:///" + dir_.File("names.db") + "?create=true");
  }
  ScratchDir dir_;
  TmDB db_;
  TMoveUnit* lite_ = nullptr;
};

TEST_F(SqliteAwkwardNames, UniqueKeysOfAwkwardTablesAndColumns) {
  const char* ddl[] = {
      "create table \"Order Details\" (\"Order ID\" integer, \"Line\" integer, primary key "
      "(\"Order ID\", \"Line\"))",
      "create table \"order\" (\"key\" text primary key, \"group\" text)",
      "create table \"a\"\"b\" (\"c\"\"d\" integer primary key)",
      "create table \"o'k\" (\"it's\" text unique)",
      "create table \"my.table\" (\"x.y\" integer primary key)",
      "create table \"Заказы\" (\"Код\" integer, \"Склад\" integer)",
      "create unique index \"индекс 'один'\" on \"Заказы\" (\"Склад\", \"Код\")",
      "create table \"[br]\" (\"]\" integer primary key)",
  };
  for (const char* statement : ddl) lite_->ExecSQL(statement);
  // A schema whose name has a blank, holding a table whose name is also the tail of a
  // dotted table name of main: the schema's wins, as the server reads the name.
  lite_->ExecSQL("attach database '" + dir_.File("other.db") + "' as \"my db\"");
  lite_->ExecSQL("create table \"my db\".\"t\" (\"k\" integer primary key)");
  lite_->ExecSQL("create table \"my db.t\" (\"not this\" integer primary key)");

  const struct {
    const char* table;
    const char* key;
  } cases[] = {
      {"Order Details", "Order ID,Line"},
      {"order details", "Order ID,Line"},  // SQLite tells ASCII letters apart by nothing
      {"main.Order Details", "Order ID,Line"},
      {"order", "key"},
      {"a\"b", "c\"d"},
      {"o'k", "it's"},
      {"my.table", "x.y"},  // no schema "my": the dot is the table's own
      {"main.my.table", "x.y"},
      {"Заказы", "Склад,Код"},
      {"[br]", "]"},
      {"my db.t", "k"},
      {"MY DB.t", "k"},
      {"no such.table", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lite_->GetUniqueKeyFields(c.table), c.key) << c.table;
}

}  // namespace
}  // namespace tarlic::test
