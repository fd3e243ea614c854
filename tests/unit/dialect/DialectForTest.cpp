// Which dialect serves a connection, and what a server without its own dialect answers.
#include <gtest/gtest.h>

#include <vector>

#include "dataset/Errors.h"
#include "dialect/Dialect.h"

namespace tarlic {
namespace {

// Compares addresses, so DialectFor must hand out the very object each accessor returns. Both
// skUnknown and 77, a number cast to the kind, must land on the neutral dialect.
TEST(DialectForTest, EachServerKindHasItsDialect) {
  struct Case {
    TServerKind kind;
    const Dialect* expected;
  } cases[] = {
      {skInterbase, &FirebirdDialect()}, {skOracle, &OracleDialect()},
      {skMSSQL, &MssqlDialect()},        {skPostgreSQL, &PostgresDialect()},
      {skMySQL, &MysqlDialect()},        {skSQLite, &SqliteDialect()},
      {skUnknown, &NeutralDialect()},    {static_cast<TServerKind>(77), &NeutralDialect()},
  };
  for (const Case& c : cases) EXPECT_EQ(&DialectFor(c.kind), c.expected) << c.kind;
  EXPECT_EQ(FirebirdDialect().Kind(), skInterbase);
  EXPECT_EQ(OracleDialect().Kind(), skOracle);
  EXPECT_EQ(MssqlDialect().Kind(), skMSSQL);
  EXPECT_EQ(PostgresDialect().Kind(), skPostgreSQL);
  EXPECT_EQ(MysqlDialect().Kind(), skMySQL);
}

// A session that must not be asked anything: the neutral answers need no server.
class NoSession final : public CatalogSession {
 public:
  // Both overrides record a failure with the SQL and then return a value instead of stopping, so
  // one run shows every statement a dialect tried to send.
  bool OpenQuery(const std::string& sql, TDataSet*&) override {
    ADD_FAILURE() << "asked: " << sql;
    return false;
  }
  int64_t ExecSQL(const std::string& sql) override {
    ADD_FAILURE() << "ran: " << sql;
    return 0;
  }
};

TEST(DialectForTest, ServersWithoutACatalogueGiveNeutralAnswers) {
  // The SQLite dialect is held to the same answers as the neutral one, with a new session and a
  // new switched-off record on each pass.
  for (const Dialect* dialect : {&NeutralDialect(), &SqliteDialect()}) {
    NoSession session;
    SwitchedOff switched;
    std::vector<std::string> generators;
    EXPECT_EQ(dialect->CurrentSchema(session), "");
    EXPECT_FALSE(dialect->IsView(session, "", "V"));
    EXPECT_EQ(dialect->TriggerCatalogSQL({}, "T", ""), "");
    EXPECT_EQ(dialect->TriggerEnableSQL(), "");
    TTriggerDesc desc;
    EXPECT_FALSE(dialect->DecodeTriggerRow(nullptr, desc));
    // Having no generators counts as a successful listing of nothing, while reading or setting a
    // single one fails.
    EXPECT_TRUE(dialect->ListGenerators(session, generators));
    EXPECT_TRUE(generators.empty());
    EXPECT_EQ(dialect->ReadGenerator(session, "G"), std::nullopt);
    EXPECT_FALSE(dialect->SetGenerator(session, "G", 5));
    try {
      dialect->SwitchConstraint(session, switched.Slot(1), "FK", false);
      ADD_FAILURE() << "switching a constraint was not refused";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Не известный тип БД -1");
    }
    // Checked after the exception, since a refused switch must leave no constraint recorded in the
    // slot.
    EXPECT_TRUE(switched.Slot(1).Constraints.empty());
  }
}

}  // namespace
}  // namespace tarlic
