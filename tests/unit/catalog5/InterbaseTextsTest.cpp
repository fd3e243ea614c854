// The Interbase/Firebird statements word for word, and what a refused statement leaves
// behind, against a scripted server standing in for an Interbase 6 connection.
#include <gtest/gtest.h>

#include "ScriptedDriver.h"
#include "access/zvDBAccess.h"
#include "slots/dmDB.h"

namespace tarlic::test {
namespace {

using Texts = std::vector<std::string>;

// RDB$FOREIGN_KEY links the key's own index to the index it refers to. Matching the field
// positions pairs each column with its counterpart; without it a key of two columns would give
// four rows and not two. The name is searched in upper case, though the first test asks for
// "fk_orders".
const std::string kForeignKeyQuery =
    "select\r\n"
    " rcfrom.RDB$CONSTRAINT_NAME as FKName,\r\n"
    " rcfrom.RDB$INDEX_NAME as IndexName,\r\n"
    " ifrom.RDB$RELATION_NAME as FromTable,\r\n"
    " isfrom.RDB$FIELD_NAME as FromField,\r\n"
    " ito.RDB$RELATION_NAME as ToTable,\r\n"
    " isto.RDB$FIELD_NAME as ToField,\r\n"
    " refc.RDB$UPDATE_RULE as UpdateRule,\r\n"
    " refc.RDB$DELETE_RULE as DeleteRule,\r\n"
    " ifrom.RDB$INDEX_TYPE as IndexType\r\n"
    "from\r\n"
    "RDB$INDICES ifrom,\r\n"
    "RDB$INDICES ito,\r\n"
    "RDB$INDEX_SEGMENTS isfrom,\r\n"
    "RDB$INDEX_SEGMENTS isto,\r\n"
    "RDB$RELATION_CONSTRAINTS rcfrom,\r\n"
    "RDB$REF_CONSTRAINTS refc\r\n"
    "where\r\n"
    "(ifrom.RDB$FOREIGN_KEY = ito.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(ifrom.RDB$INDEX_NAME = isfrom.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(ito.RDB$INDEX_NAME = isto.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(rcfrom.RDB$INDEX_NAME = ifrom.RDB$INDEX_NAME)\r\n"
    "and\r\n"
    "(isfrom.RDB$FIELD_POSITION = isto.RDB$FIELD_POSITION)\r\n"
    "and\r\n"
    "(refc.RDB$CONSTRAINT_NAME = rcfrom.RDB$CONSTRAINT_NAME) and (rcfrom.RDB$CONSTRAINT_NAME = "
    "'FK_ORDERS')\r\n"
    "order by isfrom.RDB$FIELD_POSITION";

// The catalogue's CHAR columns come padded.
std::vector<Value> KeyRow(const char* from, const char* to) {
  // The values follow the column order of TwoColumnKey. Rows of one key differ only in the pair of
  // fields.
  return {TextValue("FK_ORDERS   "), TextValue("FK_ORDERS   "), TextValue("ORDERS   "),
          TextValue(from),           TextValue("CUSTOMERS  "),  TextValue(to),
          TextValue("RESTRICT   "),  TextValue("CASCADE    "),  NullValue()};
}

// One row for each column of the key, CUST_REGION first. Both column lists of the re-creating
// statement must keep this order, or the columns would be paired wrongly.
ScriptedAnswer TwoColumnKey() {
  return ScriptedAnswer::Rows({"FKNAME", "INDEXNAME", "FROMTABLE", "FROMFIELD", "TOTABLE",
                               "TOFIELD", "UPDATERULE", "DELETERULE", "INDEXTYPE"},
                              {KeyRow("CUST_REGION  ", "REGION   "), KeyRow("CUST_ID  ", "ID  ")});
}

// Table and field names are trimmed of their padding, and the constraint name stands as the caller
// typed it. The delete rule CASCADE becomes a clause, while the update rule RESTRICT adds none.
const std::string kRecreate =
    "ALTER TABLE ORDERS ADD CONSTRAINT fk_orders FOREIGN KEY (CUST_REGION,CUST_ID) REFERENCES "
    "CUSTOMERS(REGION,ID) ON DELETE CASCADE";

class InterbaseTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before Connect, because the protocol in the URL is what leads to this server.
    server_ = ScriptedServer::Register("interbase-6");
    unit_ = &db_.Connect(1, "zdbc:interbase-6:///db.gdb?UID=SYSDBA");
    // A fatal failure in SetUp keeps the test body from running, so no statement is compared under
    // the wrong dialect.
    ASSERT_EQ(unit_->ServerKind(), skInterbase);
  }

  std::shared_ptr<ScriptedServer> server_;
  TmDB db_;
  // Borrowed from db_ and not deleted here.
  TMoveUnit* unit_ = nullptr;
};

TEST_F(InterbaseTextsTest, ForeignKeyDroppedAndReCreated) {
  server_->Answer(TwoColumnKey());
  // Dropping the key loses its definition, so the catalogue is read first and the entry keeps the
  // complete statement that adds the key again, in the form name=statement.
  unit_->SwitchConstraint("fk_orders", false);
  EXPECT_EQ(server_->PreparedSql(),
            (Texts{kForeignKeyQuery, "ALTER TABLE ORDERS DROP CONSTRAINT fk_orders"}));
  EXPECT_EQ(unit_->SwitchedConstraints, Texts{"fk_orders=" + kRecreate});

  server_->ClearCalls();
  // The stored statement is sent without asking the catalogue again. The entry is found although
  // the name is now spelled in another letter case, and it is removed once the key is back.
  unit_->SwitchConstraint("FK_Orders", true);
  EXPECT_EQ(server_->PreparedSql(), Texts{kRecreate});
  EXPECT_EQ(unit_->LastSQL, kRecreate);
  EXPECT_TRUE(unit_->SwitchedConstraints.empty());
}

TEST_F(InterbaseTextsTest, RefusedDropIsNotRecorded) {
  // Answers are used up in the order of the statements: this one serves the catalogue query, the
  // next one refuses the drop.
  server_->Answer(TwoColumnKey());
  server_->Answer(ScriptedAnswer::Fails("lock conflict on no wait transaction"));
  EXPECT_THROW(unit_->SwitchConstraint("FK_ORDERS", false), std::exception);
  // The key is still there: an entry would make the end-of-run restore add it a second time.
  EXPECT_TRUE(unit_->SwitchedConstraints.empty());
  // LastSQL names the refused statement too, not only those that succeeded.
  EXPECT_EQ(unit_->LastSQL, "ALTER TABLE ORDERS DROP CONSTRAINT FK_ORDERS");
}

TEST_F(InterbaseTextsTest, GeneratorsAndTriggers) {
  server_->Answer(ScriptedAnswer::Rows({"RDB$GENERATOR_NAME"},
                                       {{TextValue("GEN_A     ")}, {TextValue("GEN_B     ")}}));
  // One value for each name listed above, in the same order. Gen_Id with a step of 0 reads a
  // generator without moving it.
  server_->Answer(ScriptedAnswer::Rows({"GEN_ID"}, {{IntValue(120)}}));
  server_->Answer(ScriptedAnswer::Rows({"GEN_ID"}, {{IntValue(7)}}));
  std::vector<std::string> list;
  unit_->GetGenerators(list);
  EXPECT_EQ(list, (Texts{"GEN_A=120", "GEN_B=7"}));

  // No answer is queued for this statement, and the scripted server then lets it pass. A refusal,
  // as in the next call, comes back as false and not as an exception.
  EXPECT_TRUE(unit_->SetGenerator("GEN_A", 130));
  server_->Answer(ScriptedAnswer::Fails("generator GEN_X is not defined"));
  EXPECT_FALSE(unit_->SetGenerator("GEN_X", 1));

  // The table name is passed but does not appear in the statement, since a trigger is altered by
  // its own name here.
  unit_->SwitchTrigger("ORDERS_BI", "ORDERS", false);
  unit_->SwitchTrigger("ORDERS_BI", "ORDERS", true);
  EXPECT_EQ(server_->PreparedSql(),
            (Texts{"select RDB$GENERATOR_NAME from RDB$GENERATORS WHERE (RDB$SYSTEM_FLAG is Null "
                   "or RDB$SYSTEM_FLAG = 0)",
                   "select Gen_Id(GEN_A, 0) from RDB$DATABASE",
                   "select Gen_Id(GEN_B, 0) from RDB$DATABASE", "SET GENERATOR GEN_A TO 130",
                   "SET GENERATOR GEN_X TO 1", "alter trigger ORDERS_BI inactive",
                   "alter trigger ORDERS_BI active"}));
}

}  // namespace
}  // namespace tarlic::test
