// Foreign keys switched off (dropped) and on (re-created) on a real Firebird database: the key
// that comes back must be the key that went, column pairs, rules and index included.
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "CatalogHooks.h"

namespace tarlic::test {
namespace {

class ConstraintSwitchTest : public FirebirdSlotTest {
 protected:
  void SetUp() override {
    FirebirdSlotTest::SetUp();
    Exec(
        "create table P (A integer not null, B integer not null, constraint P_PK primary key "
        "(A, B))");
    Exec("create table Q (ID integer not null primary key)");
    // The key's columns run in another order than the table's, so only a pairing by
    // position gives Y with A and X with B.
    Exec("create table C (ID integer not null primary key, X integer, Y integer, Q_ID integer)");
    Exec(
        "alter table C add constraint FK_C foreign key (Y, X) references P (A, B) on delete "
        "cascade on update set null");
    Exec("alter table C add constraint FK_Q foreign key (Q_ID) references Q (ID)");
  }

  // Every foreign key of the database, one row per column pair, read independently of the
  // statements under test.
  Texts Keys() { return Rows(FirebirdCatalog().ForeignKeyCatalog()); }
};

TEST_F(ConstraintSwitchTest, TwoColumnKeyComesBackAsItWas) {
  const Texts before = Keys();
  ASSERT_EQ(before.size(), 3u);  // two pairs of FK_C, one of FK_Q
  const std::string recreate =
      "ALTER TABLE C ADD CONSTRAINT FK_C FOREIGN KEY (Y,X) REFERENCES P(A,B) ON UPDATE SET NULL "
      "ON DELETE CASCADE";

  Unit().SwitchConstraint(Off(), "FK_C", false);
  EXPECT_EQ(Unit().LastSQL, "ALTER TABLE C DROP CONSTRAINT FK_C");
  EXPECT_EQ(Off().Constraints, Texts{"FK_C=" + recreate});
  const Texts off = Keys();
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0], before[2]);  // FK_Q is untouched
  // Off means off: a row without a parent goes in.
  Exec("insert into C (ID, X, Y) values (1, 20, 10)");
  Exec("delete from C");

  Unit().SwitchConstraint(Off(), "FK_C", true);
  EXPECT_EQ(Unit().LastSQL, recreate);
  EXPECT_TRUE(Off().Constraints.empty());
  EXPECT_EQ(Keys(), before);

  // And it works as before: a parent's delete cascades to its children.
  Exec("insert into P values (10, 20)");
  Exec("insert into C (ID, X, Y) values (1, 20, 10)");
  Exec("delete from P");
  EXPECT_EQ(Scalar("select count(*) from C"), "0");
  EXPECT_NE(Message([&] { Exec("insert into C (ID, X, Y) values (2, 20, 10)"); }), "(no error)");
}

TEST_F(ConstraintSwitchTest, KeyComesBackWithItsIndexAndRules) {
  struct Case {
    const char* clauses;   // of the key as created
    const char* recreate;  // what the re-create statement adds to the columns
  };
  const Case cases[] = {
      // The index the server makes by itself is named after the key and ascending.
      {"", ""},
      {" on update cascade on delete set default using desc index C_Q_IDX",
       " ON UPDATE CASCADE ON DELETE SET DEFAULT USING DESC INDEX C_Q_IDX"},
      {" on delete set null using index C_Q_IDX", " ON DELETE SET NULL USING INDEX C_Q_IDX"},
      {" on update no action using desc index FK_Q", " USING DESC INDEX FK_Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clauses);
    Exec("alter table C drop constraint FK_Q");
    Exec(std::string("alter table C add constraint FK_Q foreign key (Q_ID) references Q (ID)") +
         c.clauses);
    Texts before = Keys();
    Unit().SwitchConstraint(Off(), "FK_Q", false);
    EXPECT_EQ(Off().Constraints,
              Texts{std::string("FK_Q=ALTER TABLE C ADD CONSTRAINT FK_Q FOREIGN KEY (Q_ID) "
                                "REFERENCES Q(ID)") +
                    c.recreate});
    Unit().SwitchConstraint(Off(), "FK_Q", true);
    Texts after = Keys();
    // NO ACTION and RESTRICT are the same rule; the server writes RESTRICT for a key that
    // names neither.
    for (Texts* keys : {&before, &after})
      for (std::string& row : *keys)
        for (auto at = row.find("NO ACTION"); at != std::string::npos; at = row.find("NO ACTION"))
          row.replace(at, 9, "RESTRICT");
    EXPECT_EQ(after, before);
  }
}

TEST_F(ConstraintSwitchTest, NameKeepsTheCaseItWasWrittenIn) {
  Unit().SwitchConstraint(Off(), "fk_q", false);
  EXPECT_EQ(Unit().LastSQL, "ALTER TABLE C DROP CONSTRAINT fk_q");
  EXPECT_EQ(Off().Constraints,
            Texts{"fk_q=ALTER TABLE C ADD CONSTRAINT fk_q FOREIGN KEY (Q_ID) REFERENCES Q(ID)"});
  // Entries are found without regard to case.
  Unit().SwitchConstraint(Off(), "FK_Q", true);
  EXPECT_TRUE(Off().Constraints.empty());
  EXPECT_EQ(Keys().size(), 3u);
}

TEST_F(ConstraintSwitchTest, Messages) {
  EXPECT_EQ(Message([&] { Unit().SwitchConstraint(Off(), "FK_C", true); }),
            "Ограничение \"FK_C\" не было отключено в этом сеансе");
  EXPECT_EQ(Message([&] { Unit().SwitchConstraint(Off(), "No_Such", false); }),
            "Ограничение \"No_Such\" не найдено в БД");
  // A primary key is no foreign key.
  EXPECT_EQ(Message([&] { Unit().SwitchConstraint(Off(), "P_PK", false); }),
            "Ограничение \"P_PK\" не найдено в БД");

  Unit().SwitchConstraint(Off(), "FK_C", false);
  // Switched off twice: the key was dropped, so the second time it is not found, and the
  // entry that can bring it back is kept.
  EXPECT_EQ(Message([&] { Unit().SwitchConstraint(Off(), "FK_C", false); }),
            "Ограничение \"FK_C\" не найдено в БД");
  ASSERT_EQ(Off().Constraints.size(), 1u);
  Unit().SwitchConstraint(Off(), "FK_C", true);
  EXPECT_EQ(Message([&] { Unit().SwitchConstraint(Off(), "FK_C", true); }),
            "Ограничение \"FK_C\" не было отключено в этом сеансе");
  EXPECT_EQ(Keys().size(), 3u);
}

TEST_F(ConstraintSwitchTest, RefusedDropIsNotRecorded) {
  const Texts before = Keys();
  {
    // A second attachment has changed the key's index in a transaction it keeps open: the
    // drop meets that uncommitted change (our transactions do not wait) and is refused.
    TmDB otherDb;
    TMoveUnit& other =
        otherDb.Connect(1, "zdbc:firebird-3.0:////" + dir_.File("catalog.fdb") + "?UID=SYSDBA");
    ASSERT_TRUE(other.StartTransaction());
    other.ExecSQL("comment on index FK_C is 'held'");

    const std::string message = Message([&] { Unit().SwitchConstraint(Off(), "FK_C", false); });
    EXPECT_NE(message.find("update conflicts with concurrent update"), std::string::npos)
        << message;
    EXPECT_EQ(Unit().LastSQL, "ALTER TABLE C DROP CONSTRAINT FK_C");
    // The key is still there: an entry would make the end-of-run restore add it a second
    // time.
    EXPECT_TRUE(Off().Constraints.empty()) << message;
    EXPECT_EQ(Keys(), before);
    other.EndTransaction(false);
  }
  // With the other attachment gone the same drop goes through and is recorded.
  Unit().SwitchConstraint(Off(), "FK_C", false);
  EXPECT_EQ(Off().Constraints.size(), 1u);
  Unit().SwitchConstraint(Off(), "FK_C", true);
  EXPECT_EQ(Keys(), before);
}

TEST_F(ConstraintSwitchTest, RefusedReCreateKeepsTheDefinition) {
  const Texts before = Keys();
  Unit().SwitchConstraint(Off(), "FK_C", false);
  const Texts switched = Off().Constraints;
  Exec("insert into C (ID, X, Y) values (1, 20, 10)");  // an orphan the key will not take

  EXPECT_NE(Message([&] { Unit().SwitchConstraint(Off(), "FK_C", true); }), "(no error)");
  // The only copy of the dropped key's definition is still there for another try.
  EXPECT_EQ(Off().Constraints, switched);
  EXPECT_EQ(Keys().size(), 1u);

  Exec("delete from C");
  Unit().SwitchConstraint(Off(), "FK_C", true);
  EXPECT_TRUE(Off().Constraints.empty());
  EXPECT_EQ(Keys(), before);
}

}  // namespace
}  // namespace tarlic::test
