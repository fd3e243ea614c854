// A whole migration between two Firebird databases as a script runs it: the destination's
// triggers and foreign keys switched off, the tables moved in packets (children before their
// parents, which only works with the keys off), the generators brought into line, and
// everything switched on again. Then the same run broken off in the middle: the end-of-run
// restore must leave the schema as it was.
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"

namespace tarlic::test {
namespace {

const std::vector<std::string> kTables = {
    "create table CUSTOMERS (ID integer not null primary key, NAME varchar(40))",
    "create table ORDERS (ID integer not null primary key, CUSTOMER_ID integer not null, "
    "AMOUNT numeric(12,2), constraint UQ_ORDERS unique (ID, CUSTOMER_ID))",
    "create table ITEMS (ID integer not null primary key, ORDER_ID integer, "
    "CUSTOMER_ID integer, QTY integer)",
    "create generator GEN_CUSTOMERS",
    "create generator GEN_ORDERS",
    "create generator GEN_ITEMS",
};

// What only the destination has: its keys, an audit table and triggers that would write to
// it (and number new orders) if they fired during the move.
const std::vector<std::string> kDestinationOnly = {
    "create table AUDIT_LOG (TABLE_NAME varchar(20), ID integer)",
    "alter table ORDERS add constraint FK_ORDERS_CUSTOMERS foreign key (CUSTOMER_ID) "
    "references CUSTOMERS (ID) on delete cascade",
    "alter table ITEMS add constraint FK_ITEMS_ORDERS foreign key (ORDER_ID, CUSTOMER_ID) "
    "references ORDERS (ID, CUSTOMER_ID) on update cascade on delete set null",
    "create trigger ORDERS_BI for ORDERS active before insert as begin "
    "if (new.ID is null) then new.ID = gen_id(GEN_ORDERS, 1); end",
    "create trigger ORDERS_AI for ORDERS active after insert as begin "
    "insert into AUDIT_LOG values ('ORDERS', new.ID); end",
    "create trigger ORDERS_BU for ORDERS active before update as begin end",
    "create trigger ITEMS_AI for ITEMS active after insert as begin "
    "insert into AUDIT_LOG values ('ITEMS', new.ID); end",
    "create trigger ITEMS_BD for ITEMS active before delete as begin end",
};

constexpr int kCustomers = 23;
constexpr int kOrders = 101;
constexpr int kItems = 257;

class MigrationScenario : public FbOperatorsTest {
 protected:
  void SetUp() override {
    auto src = Create("src.fdb");
    src->ExecAll(kTables);
    src->Connection().startTransaction();
    for (int i = 1; i <= kCustomers; ++i) {
      Value name;
      name.setText("customer " + std::to_string(i));
      src->Exec("insert into CUSTOMERS values (?, ?)", {Int(i), name});
    }
    for (int i = 1; i <= kOrders; ++i) {
      Value amount;
      amount.setDecimal(Decimal::parse(std::to_string(i) + ".25"));
      src->Exec("insert into ORDERS values (?, ?, ?)", {Int(i), Int(i % kCustomers + 1), amount});
    }
    for (int i = 1; i <= kItems; ++i) {
      const int order = i % kOrders + 1;
      src->Exec("insert into ITEMS values (?, ?, ?, ?)",
                {Int(i), Int(order), Int(order % kCustomers + 1), Int(i % 7)});
    }
    src->Connection().commit();
    src->ExecAll({"set generator GEN_CUSTOMERS to 23", "set generator GEN_ORDERS to 101",
                  "set generator GEN_ITEMS to 257"});

    auto dst = Create("dst.fdb");
    dst->ExecAll(kTables);
    dst->ExecAll(kDestinationOnly);
    keysBefore_ = dst->ForeignKeys();
    ordersTriggersBefore_ = dst->TriggerStates("ORDERS");
    itemsTriggersBefore_ = dst->TriggerStates("ITEMS");
    ASSERT_EQ(keysBefore_.size(), 2u);
  }

  std::string Script(const std::string& middle, const std::string& end) const {
    return ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb") +
           "Unactivate2 ORDERS;\n"
           "Unactivate2 ai bd ITEMS;\n"
           "Constraint2 FK_ITEMS_ORDERS off;\n"
           "Constraint2 FK_ORDERS_CUSTOMERS off;\n"
           "PrepareSelect1 QI \"select * from ITEMS where ID > :Key1 and ID <= :Key2\";\n"
           "PrepareSelect1 QO \"select * from ORDERS where ID > :Key1 and ID <= :Key2\";\n"
           "PrepareSelect1 QC \"select * from CUSTOMERS where ID > :Key1 and ID <= :Key2\";\n" +
           middle + "PacketBM1 QI ITEMS ID 40 ITEMS \"\" batAppend on on;\n" +
           "PacketBM1 QO ORDERS ID 20 ORDERS \"\" batAppend on on;\n"
           "PacketBM1 QC CUSTOMERS ID 10 CUSTOMERS \"\" batAppend on on;\n"
           "UnprepareSelect \"QI,QO,QC\";\n"
           "SyncGenerators1 *;\n" +
           end;
  }

  void ExpectSchemaAsBefore(FbDb& dst) {
    EXPECT_EQ(dst.ForeignKeys(), keysBefore_);
    EXPECT_EQ(dst.TriggerStates("ORDERS"), ordersTriggersBefore_);
    EXPECT_EQ(dst.TriggerStates("ITEMS"), itemsTriggersBefore_);
  }

  std::vector<std::string> keysBefore_;
  std::vector<std::string> ordersTriggersBefore_;
  std::vector<std::string> itemsTriggersBefore_;
};

TEST_F(MigrationScenario, MovesEverythingAndLeavesTheSchemaAsItWas) {
  const RunResult run = Run(Script("",
                                   "Constraint2 FK_ORDERS_CUSTOMERS on;\n"
                                   "Constraint2 FK_ITEMS_ORDERS on;\n"
                                   "Activate2 ai bd ITEMS;\n"
                                   "Activate2 ORDERS;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 3 generators:",
                                   "GEN_CUSTOMERS(23), GEN_ORDERS(101), GEN_ITEMS(257)"}))
      << run.log;
  EXPECT_EQ(LinesStartingWith(run.lines, "BatchMove ").size(), 7u + 6u + 3u) << run.log;
  // Everything was switched on by the script: nothing is left for the end of the run.
  EXPECT_TRUE(LinesStartingWith(run.lines, "Activate ").empty()) << run.log;

  auto dst = Open("dst.fdb");
  auto src = Open("src.fdb");
  ExpectSchemaAsBefore(*dst);
  for (const char* table : {"CUSTOMERS", "ORDERS", "ITEMS"})
    EXPECT_EQ(dst->Rows(table), src->Rows(table)) << table;
  // No trigger fired during the move.
  EXPECT_EQ(dst->Scalar("select count(*) from AUDIT_LOG"), 0);
  for (const char* generator : {"GEN_CUSTOMERS", "GEN_ORDERS", "GEN_ITEMS"})
    EXPECT_EQ(dst->Generator(generator), src->Generator(generator)) << generator;

  // The triggers fire again, numbering from the synchronised generator, and the keys hold.
  dst->Exec("insert into ORDERS (CUSTOMER_ID, AMOUNT) values (1, 1)");
  EXPECT_EQ(dst->Scalar("select max(ID) from ORDERS"), kOrders + 1);
  EXPECT_EQ(dst->Scalar("select count(*) from AUDIT_LOG"), 1);
  EXPECT_ANY_THROW(dst->Exec("insert into ORDERS (ID, CUSTOMER_ID) values (999, 999)"));
  EXPECT_ANY_THROW(dst->Exec("insert into ITEMS values (999, 1, 999, 1)"));
  // The cascade came back with the key.
  dst->Exec("delete from CUSTOMERS where ID = 2");
  EXPECT_EQ(dst->Scalar("select count(*) from ORDERS where CUSTOMER_ID = 2"), 0);
}

// The orders move stops at a key the destination already has; BreakOnError (on by default)
// ends the script there. The end-of-run restore switches the triggers on and re-creates the
// keys over what did arrive.
TEST_F(MigrationScenario, BrokenOffRunIsRestoredAtTheEnd) {
  {
    auto dst = Open("dst.fdb");
    dst->Exec("insert into CUSTOMERS values (15, 'customer 15')");
  }
  // Parents first this time, so that what arrives before the break satisfies the keys.
  const std::string script =
      ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb") +
      "Unactivate2 ORDERS;\n"
      "Unactivate2 ai bd ITEMS;\n"
      "Constraint2 FK_ITEMS_ORDERS off;\n"
      "Constraint2 FK_ORDERS_CUSTOMERS off;\n"
      "PrepareSelect1 QC \"select * from CUSTOMERS where ID > :Key1 and ID <= :Key2\";\n"
      "PrepareSelect1 QO \"select * from ORDERS where ID > :Key1 and ID <= :Key2\";\n"
      "PacketBM1 QC CUSTOMERS ID 10 CUSTOMERS \"\" batAppend on on;\n"
      "PacketBM1 QO ORDERS ID 20 ORDERS \"\" batAppend on on;\n"
      "SyncGenerators1 *;\n"
      "Constraint2 FK_ORDERS_CUSTOMERS on;\n"
      "Activate2 ORDERS;\n";
  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 1) << run.log;
  // The customers stop in their second packet.
  EXPECT_EQ(LinesStartingWith(run.lines, "BatchMove "),
            (std::vector<std::string>{"BatchMove 1 (-2147483648, 10)", "BatchMove 2 (10, 20)"}))
      << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Syncronize").empty()) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 5 triggers from 5 (on DB2)"})) << run.log;

  auto dst = Open("dst.fdb");
  ExpectSchemaAsBefore(*dst);
  EXPECT_EQ(dst->Scalar("select count(*) from CUSTOMERS"), 15);
  EXPECT_EQ(dst->Scalar("select count(*) from AUDIT_LOG"), 0);
}

// The same break inside an explicit transaction opened after the switching: the moved rows
// go with the transaction, and the restore must not go with them.
TEST_F(MigrationScenario, BrokenOffRunInsideATransactionIsRestoredToo) {
  {
    auto dst = Open("dst.fdb");
    dst->Exec("insert into ITEMS values (50, null, null, 0)");
  }
  const RunResult run = Run(Script("StartTransaction2;\n", "Commit2;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(LinesStartingWith(run.lines, "BatchMove "),
            (std::vector<std::string>{"BatchMove 1 (-2147483648, 40)", "BatchMove 2 (40, 80)"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"", "Activate 5 triggers from 5 (on DB2)"})) << run.log;

  auto dst = Open("dst.fdb");
  ExpectSchemaAsBefore(*dst);
  // Only the row that was there before the run, and its audit row.
  EXPECT_EQ(dst->Rows("ITEMS"), std::vector<std::string>{"50|<null>|<null>|0|"});
  EXPECT_EQ(dst->Rows("AUDIT_LOG"), std::vector<std::string>{"ITEMS|50|"}) << run.log;
}

}  // namespace
}  // namespace tarlic::test
