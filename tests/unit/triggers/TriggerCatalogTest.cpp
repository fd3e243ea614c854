// The trigger catalogue texts of each server, the reading of catalogue rows and the
// switching statements.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ScratchDir.h"
#include "access/ZeosAccess.h"
#include "dataset/ZDataSets.h"
#include "dialect/Dialect.h"
#include "move/MoveStatements.h"

namespace tarlic {
namespace {

// Collects kind codes into a set. The codes are plain ints, so a test can mix the tk constants
// with bare numbers.
TTriggerKinds Kinds(std::initializer_list<int> codes) {
  TTriggerKinds kinds;
  for (int code : codes) kinds.Include(code);
  return kinds;
}

// Codes 0 to 8, the nine kinds. The InterbaseAll case turns them into the type list 1 to 9, so a
// catalogue type there is the code plus one.
const TTriggerKinds kAll = Kinds({0, 1, 2, 3, 4, 5, 6, 7, 8});

// Owner and name are joined with a dot in the select list, so the rows carry qualified names. The
// three blanks after TRIGGER_TYPE belong to the expected text, since the comparison is exact. The
// text ends on an open condition list, which lets a kinds filter be appended as " and (...)".
const std::string kOracleBase =
    "select OWNER || '.' || TABLE_NAME, OWNER || '.' || TRIGGER_NAME, TRIGGER_TYPE,   "
    "TRIGGERING_EVENT from SYS.ALL_TRIGGERS where TABLE_OWNER = 'SCOTT' and TABLE_NAME = "
    "'ORDERS' and STATUS = 'ENABLED'";
// The owner "SCOTT" is handed in for this server too but leaves no trace in the text.
const std::string kInterbaseBase =
    "select RDB$RELATION_NAME, RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE from RDB$TRIGGERS where "
    "RDB$RELATION_NAME = 'ORDERS' and RDB$TRIGGER_INACTIVE <> 1";
// The table name is compared in upper case on both sides, so its case does not matter.
// sys.trigger_events holds a row per event, so a trigger on insert and update comes back as two
// rows, one for each te.type.
const std::string kMSSQLBase =
    "select t.name, tr.name, te.type, tr.is_instead_of_trigger from sys.triggers tr, "
    "sys.trigger_events te, sys.tables t where (tr.object_id = te.object_id) and (tr.parent_id "
    "= t.object_id) and (tr.is_disabled = 0) and (Upper(t.name) = Upper('ORDERS'))";

// One server and kind set with the statement they must give. The name becomes the suffix of the
// generated test, so it must be unique in the list and hold nothing but letters, digits and
// underscores.
struct CatalogCase {
  const char* name;
  TServerKind server;
  TTriggerKinds kinds;
  std::string expected;
};

class CatalogSQLTest : public ::testing::TestWithParam<CatalogCase> {};

// Table and owner are fixed here because the base texts above already spell ORDERS and SCOTT.
// Changing either one means changing the bases as well.
TEST_P(CatalogSQLTest, GivesTheExactText) {
  const CatalogCase& c = GetParam();
  EXPECT_EQ(DialectFor(c.server).TriggerCatalogSQL(c.kinds, "ORDERS", "SCOTT"), c.expected);
}

// A filter is one parenthesised group behind the base. The outer parentheses matter: "and" binds
// tighter than "or", so without them a second alternative would select triggers of other tables.
// On MSSQL an ordinary kind alone asks for is_instead_of_trigger = 0 and an instead-of kind alone
// for 1. With both present the flag is left out, so before delete plus instead of delete gives
// just te.type = 3. If no kind yields a condition, as with the after kinds there, the bare base
// remains, the same text as for an empty set.
INSTANTIATE_TEST_SUITE_P(
    Servers, CatalogSQLTest,
    ::testing::Values(
        // No kinds: every enabled trigger of the table, on every server.
        CatalogCase{"OracleNoKinds", skOracle, {}, kOracleBase},
        CatalogCase{"InterbaseNoKinds", skInterbase, {}, kInterbaseBase},
        CatalogCase{"MSSQLNoKinds", skMSSQL, {}, kMSSQLBase},
        CatalogCase{"OracleBiAu", skOracle, Kinds({tkBeforeInsert, tkAfterUpdate}),
                    kOracleBase +
                        " and ((TRIGGER_TYPE Like 'BEFORE%') and (TRIGGERING_EVENT Like "
                        "'%INSERT%') or (TRIGGER_TYPE Like 'AFTER%') and (TRIGGERING_EVENT "
                        "Like '%UPDATE%'))"},
        CatalogCase{"OracleBdAd", skOracle, Kinds({tkBeforeDelete, tkAfterDelete}),
                    kOracleBase +
                        " and ((TRIGGER_TYPE Like 'BEFORE%') and (TRIGGERING_EVENT Like "
                        "'%DELETE%') or (TRIGGER_TYPE Like 'AFTER%') and (TRIGGERING_EVENT "
                        "Like '%DELETE%'))"},
        // The instead-of kinds alone still give a filter that selects something.
        CatalogCase{"OracleInsteadOnly", skOracle,
                    Kinds({tkInsteadInsert, tkInsteadUpdate, tkInsteadDelete}),
                    kOracleBase +
                        " and ((TRIGGER_TYPE Like 'INSTEAD OF%') and (TRIGGERING_EVENT Like "
                        "'%INSERT%') or (TRIGGER_TYPE Like 'INSTEAD OF%') and "
                        "(TRIGGERING_EVENT Like '%UPDATE%') or (TRIGGER_TYPE Like 'INSTEAD "
                        "OF%') and (TRIGGERING_EVENT Like '%DELETE%'))"},
        CatalogCase{"InterbaseBiBuBd", skInterbase,
                    Kinds({tkBeforeInsert, tkBeforeUpdate, tkBeforeDelete}),
                    kInterbaseBase + " and RDB$TRIGGER_TYPE in (1,3,5)"},
        CatalogCase{"InterbaseAll", skInterbase, kAll,
                    kInterbaseBase + " and RDB$TRIGGER_TYPE in (1,2,3,4,5,6,7,8,9)"},
        CatalogCase{"MSSQLBiIu", skMSSQL, Kinds({tkBeforeInsert, tkInsteadUpdate}),
                    kMSSQLBase +
                        " and (((te.type = 1) and (tr.is_instead_of_trigger = 0)) or ((te.type "
                        "= 2) and (tr.is_instead_of_trigger = 1)))"},
        // Both an ordinary and the instead-of kind of an event: no instead-of condition.
        CatalogCase{"MSSQLAll", skMSSQL, kAll,
                    kMSSQLBase + " and (((te.type = 1)) or ((te.type = 2)) or ((te.type = 3)))"},
        // The after kinds have no triggers of their own on this server.
        CatalogCase{"MSSQLAfterOnly", skMSSQL, Kinds({tkAfterInsert, tkAfterUpdate, tkAfterDelete}),
                    kMSSQLBase},
        CatalogCase{"MSSQLDeleteBoth", skMSSQL, Kinds({tkBeforeDelete, tkInsteadDelete}),
                    kMSSQLBase + " and (((te.type = 3)))"},
        CatalogCase{"UnknownServer", skUnknown, kAll, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A quote is doubled, so O'BRIEN becomes 'O''BRIEN' and cannot end the literal early. The empty
// kind set keeps the filter out of the expected text.
TEST(CatalogSQL, QuoteInANameStaysInsideItsLiteral) {
  EXPECT_EQ(DialectFor(skInterbase).TriggerCatalogSQL({}, "O'BRIEN", ""),
            "select RDB$RELATION_NAME, RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE from RDB$TRIGGERS "
            "where RDB$RELATION_NAME = 'O''BRIEN' and RDB$TRIGGER_INACTIVE <> 1");
  // The owner is a second literal in the Oracle text and needs the same doubling as the table
  // name. A search for the fragment is enough, as the full text is compared in the cases above.
  const std::string oracle = DialectFor(skOracle).TriggerCatalogSQL({}, "T", "O'NEIL");
  EXPECT_NE(oracle.find("TABLE_OWNER = 'O''NEIL' and TABLE_NAME = 'T'"), std::string::npos);
}

// FormatTriggerSQL takes the trigger as argument 0 and the table as argument 1. A plain "%s"
// therefore picks the trigger, and a template without a second item ignores the table. The MSSQL
// statement names the table first, so it needs the indexed items %1:s and %0:s to swap the two.
TEST(SwitchingSQL, TemplatesAndFilledStatements) {
  struct Case {
    TServerKind server;
    const char* enable;
    const char* disable;
    const char* filledDisable;  // trigger "TR", table "T"
  };
  const Case cases[] = {
      {skInterbase, "alter trigger %s active", "alter trigger %s inactive",
       "alter trigger TR inactive"},
      {skOracle, "alter trigger %s enable", "alter trigger %s disable", "alter trigger TR disable"},
      {skMSSQL, "ALTER TABLE %1:s ENABLE TRIGGER %0:s", "ALTER TABLE %1:s DISABLE TRIGGER %0:s",
       "ALTER TABLE T DISABLE TRIGGER TR"},
      {skUnknown, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.server));
    EXPECT_EQ(DialectFor(c.server).TriggerEnableSQL(), c.enable);
    EXPECT_EQ(DialectFor(c.server).TriggerDisableSQL(), c.disable);
    // For the unknown server an empty template has to stay an empty statement, even though names
    // are supplied.
    EXPECT_EQ(FormatTriggerSQL(DialectFor(c.server).TriggerDisableSQL(), "TR", "T"),
              c.filledDisable);
  }
  // Qualified names, in the form the Oracle catalogue rows deliver them, go into the statement
  // unchanged and without quoting.
  EXPECT_EQ(
      FormatTriggerSQL(DialectFor(skOracle).TriggerEnableSQL(), "SCOTT.TR_ORD", "SCOTT.ORDERS"),
      "alter trigger SCOTT.TR_ORD enable");
}

// The last template traces the argument position with A and B. "%1:s" gives B and moves the
// position to 2, where the next "%s" finds no argument and stays as written. "%0:s" gives A and
// sets the position to 1, so the following "%s" gives B. Inserted names must not be scanned again,
// or the "%1:s" in the trigger name would be replaced too.
TEST(SwitchingSQL, FormatTakesNamesLiterally) {
  // A "%" inside a name is not read as a format item.
  EXPECT_EQ(FormatTriggerSQL("ALTER TABLE %1:s ENABLE TRIGGER %0:s", "TR%1:s", "T%s"),
            "ALTER TABLE T%s ENABLE TRIGGER TR%1:s");
  // An indexed item moves the argument that the next "%s" takes; "%%" is a percent sign.
  EXPECT_EQ(FormatTriggerSQL("%1:s %s %0:s %s 100%%", "A", "B"), "B %s A B 100%");
}

// Catalogue rows as a server gives them, read from a query on a scratch SQLite database.
class DecodeRowTest : public ::testing::Test {
 protected:
  // The rows come from selects of constants, so the database needs no tables. A failed assertion
  // here keeps the test body from running with a null connection.
  void SetUp() override {
    connection_ = TZAccess::Class()->CreateConnection("zdbc:sqlite-3:///" + dir_.File("rows.db") +
                                                      "?create=true");
    ASSERT_TRUE(connection_);
  }

  // Decodes the one row of `select`.
  bool Decode(TServerKind server, const std::string& select, TTriggerDesc& desc) {
    // Assigning to the member destroys the dataset of the previous call, so one test can decode
    // many rows in turn. Nothing moves the cursor after Open; the decoder reads the row on which
    // Open leaves the query.
    query_ = TZAccess::Class()->CreateDataSet(connection_.get(), dkQuery);
    query_->SetCommandText(select);
    query_->Open();
    return DialectFor(server).DecodeTriggerRow(query_.get(), desc);
  }

  // Type and event are pasted in as SQL expressions, so text must bring its own quotes while
  // numbers and null go in bare. The fourth column is the event for Oracle, the instead-of flag
  // for MSSQL and a mere filler for Interbase.
  int Kind(TServerKind server, const std::string& type, const std::string& event) {
    TTriggerDesc desc;
    // A fatal ASSERT cannot be used in a function that returns a value. After a failure the kind
    // is still returned and compared.
    EXPECT_TRUE(Decode(server, "select 'T', 'TR', " + type + ", " + event, desc));
    return desc.Kind;
  }

  // The order of these members matters. They are destroyed from the last to the first: the query
  // goes before the connection it was created on, and the connection before the directory that
  // holds its database file.
  test::ScratchDir dir_;
  std::unique_ptr<TCustomConnection> connection_;
  std::unique_ptr<TDataSet> query_;
};

TEST_F(DecodeRowTest, NamesAreTrimmedAsTheCatalogueGivesThem) {
  TTriggerDesc desc;
  // The padding imitates fixed-width CHAR columns. Three columns are enough for Interbase, whose
  // statement selects no fourth.
  ASSERT_TRUE(Decode(skInterbase, "select 'ORDERS      ', 'ORDERS_BI   ', 1", desc));
  EXPECT_EQ(desc.TableName, "ORDERS");
  EXPECT_EQ(desc.TriggerName, "ORDERS_BI");
  EXPECT_EQ(desc.Kind, tkBeforeInsert);

  // The owner prefix stays part of both names.
  ASSERT_TRUE(
      Decode(skOracle, "select 'SCOTT.ORDERS', 'SCOTT.ORD_AU', 'AFTER EACH ROW', 'UPDATE'", desc));
  EXPECT_EQ(desc.TableName, "SCOTT.ORDERS");
  EXPECT_EQ(desc.TriggerName, "SCOTT.ORD_AU");
  EXPECT_EQ(desc.Kind, tkAfterUpdate);
}

// Whether a trigger fires per row or per statement plays no part in its kind. In 'UPDATE OR
// DELETE' insert is not found and update is, so the result is the update kind although delete is
// named as well.
TEST_F(DecodeRowTest, OracleKinds) {
  struct Case {
    const char* type;
    const char* event;
    int kind;
  };
  const Case cases[] = {
      {"'BEFORE EACH ROW'", "'INSERT'", tkBeforeInsert},
      {"'AFTER STATEMENT'", "'INSERT'", tkAfterInsert},
      {"'BEFORE STATEMENT'", "'UPDATE'", tkBeforeUpdate},
      {"'AFTER EACH ROW'", "'DELETE'", tkAfterDelete},
      // Several events: the first of insert, update, delete that the trigger names.
      {"'AFTER EACH ROW'", "'UPDATE OR DELETE'", tkAfterUpdate},
      {"'BEFORE EACH ROW'", "'INSERT OR UPDATE OR DELETE'", tkBeforeInsert},
      // Case-sensitive tests: an unknown event counts as delete, anything not after as
      // before.
      {"'after each row'", "'insert'", tkBeforeDelete},
      {"'COMPOUND'", "'UPDATE'", tkBeforeUpdate},
      {"'INSTEAD OF'", "'INSERT'", tkInsteadInsert},
      {"'INSTEAD OF'", "'UPDATE'", tkInsteadUpdate},
      {"'INSTEAD OF'", "'DELETE'", tkInsteadDelete},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.event);
    EXPECT_EQ(Kind(skOracle, c.type, c.event), c.kind);
  }
}

// Rows of the table are the event types 1 to 3, columns the instead-of flag. An ordinary trigger
// is reported as a before kind, which matches the catalogue filter, where the before kinds stand
// for ordinary triggers.
TEST_F(DecodeRowTest, MSSQLKinds) {
  const int expected[3][2] = {{tkBeforeInsert, tkInsteadInsert},
                              {tkBeforeUpdate, tkInsteadUpdate},
                              {tkBeforeDelete, tkInsteadDelete}};
  for (int type = 1; type <= 3; ++type) {
    for (int instead = 0; instead <= 1; ++instead) {
      SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(instead));
      EXPECT_EQ(Kind(skMSSQL, std::to_string(type), std::to_string(instead)),
                expected[type - 1][instead]);
    }
  }
  // A type outside 1 to 3 still decodes, but into no kind.
  EXPECT_EQ(Kind(skMSSQL, "4", "0"), kNoTriggerKind);
}

// The kind is the catalogue type less one, the reverse of the step that builds the type list of
// the filter.
TEST_F(DecodeRowTest, InterbaseKinds) {
  for (int type = 1; type <= 9; ++type)
    EXPECT_EQ(Kind(skInterbase, std::to_string(type), "0"), type - 1);
  // A trigger on several events (before insert or update is 17) has no kind of the nine; a
  // type past a byte must not wrap round into one.
  EXPECT_EQ(Kind(skInterbase, "17", "0"), 16);
  // Code 16 is kept as a number, yet it belongs to no set of the nine kinds, so a trigger on
  // several events is not mistaken for one of them.
  EXPECT_FALSE(Kinds({0, 1, 2, 3, 4, 5, 6, 7, 8}).Contains(16));
  // 257 less one is 256, whose low byte is 0. Cut to a byte it would pass for tkBeforeInsert.
  EXPECT_EQ(Kind(skInterbase, "257", "0"), kNoTriggerKind);
  // A null type must not be read as a number; the row itself is still accepted.
  EXPECT_EQ(Kind(skInterbase, "null", "0"), kNoTriggerKind);
}

// The two refusals have separate causes: a missing dataset for a server that has a catalogue, and
// a complete row for a server that has none.
TEST_F(DecodeRowTest, RefusedWithoutRowOrCatalogue) {
  TTriggerDesc desc;
  EXPECT_FALSE(DialectFor(skOracle).DecodeTriggerRow(nullptr, desc));
  EXPECT_FALSE(Decode(skUnknown, "select 'T', 'TR', 1, 0", desc));
}

}  // namespace
}  // namespace tarlic
