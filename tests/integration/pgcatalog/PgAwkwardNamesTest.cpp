// Names the server reads only in double quotes (mixed case, blanks, reserved words, a double
// quote inside, letters beyond ASCII) reach exactly their objects when triggers are switched,
// foreign keys dropped and re-created and sequences synchronised; the statements the log
// shows quote exactly those names and leave plain ones as they are.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "PgCatalogFixture.h"

namespace tarlic::test {
namespace {

// Objects of awkward names beside plain ones, on the test's database.
constexpr const char* kObjects =
    "create function pass() returns trigger language plpgsql as $$begin return new; end$$;"
    "create schema \"Sales Dept\";"
    "create table \"Sales Dept\".\"Order Lines\" (id int primary key, \"user\" int);"
    "create table \"MixedCase\" (\"Id\" int primary key, \"Order Ref\" int, \"ü\" int);"
    "create table plain (id int primary key);"
    "create trigger \"Audit \"\"Q\"\" ü\" before insert on \"Sales Dept\".\"Order Lines\" for "
    "each row execute function pass();"
    "alter table \"Sales Dept\".\"Order Lines\" enable always trigger \"Audit \"\"Q\"\" ü\";"
    "create trigger \"user\" before update on \"Sales Dept\".\"Order Lines\" for each row "
    "execute function pass();"
    "create trigger \"MixedTrig\" before insert on \"MixedCase\" for each row execute function "
    "pass();"
    "alter table \"MixedCase\" add constraint \"Fk Order Lines\" foreign key (\"Order Ref\") "
    "references \"Sales Dept\".\"Order Lines\" (id) deferrable initially deferred;"
    "alter table \"MixedCase\" add constraint \"user\" foreign key (\"Id\") references plain "
    "(id) not valid;"
    "alter table \"MixedCase\" add constraint \"Fk\"\"Q\" foreign key (\"ü\") references "
    "\"Sales Dept\".\"Order Lines\" (id);"
    "alter table \"MixedCase\" add constraint \"Schlüssel\" foreign key (\"Id\") references "
    "\"Sales Dept\".\"Order Lines\" (id) on delete cascade;";

class PgAwkwardNames : public PgSourceTest {
 protected:
  void SetUp() override {
    PgSourceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pg_->Exec(kObjects);
    triggers_ = Triggers();
    keys_ = ForeignKeys();
    ASSERT_EQ(keys_.size(), 4u);
  }

  Texts Triggers() {
    return pg_->Rows(
        "select tgrelid::regclass || '.' || tgname || '=' || tgenabled::text from pg_trigger "
        "where not tgisinternal order by tgname collate \"C\"");
  }

  Texts triggers_;
  Texts keys_;
};

TEST_F(PgAwkwardNames, TriggersAreSwitchedOffAndBackInTheirModes) {
  const RunResult run =
      Run("Unactivate2 \"Sales Dept.Order Lines\";\n"
          "Unactivate2 bi MixedCase;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Unactivated 2 triggers  on table SALES DEPT.ORDER LINES in DB2",
                                   "Audit \"Q\" ü,user"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines,
                       {"Unactivated 1 triggers bi on table public.MIXEDCASE in DB2", "MixedTrig"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Activate 3 triggers from 3 (on DB2)"})) << run.log;
  EXPECT_EQ(Triggers(), triggers_);

  const RunResult within =
      Run("Result on;\n"
          "Unactivate2 \"Sales Dept.Order Lines\";\n"
          "Execute2 \"select 1\";\n"
          "Activate2 bi bu \"Sales Dept.Order Lines\";\n");
  ASSERT_EQ(within.exitCode, 0) << within.log;
  EXPECT_TRUE(HasLines(within.lines, {"Activated 2 triggers bi,bu on table SALES DEPT.ORDER LINES "
                                      "in DB2",
                                      "user,Audit \"Q\" ü"}))
      << within.log;
  EXPECT_EQ(Triggers(), triggers_);
}

TEST_F(PgAwkwardNames, ForeignKeysComeBackAsTheyWere) {
  // A token holding a double quote cannot be a quoted token of the script: it goes unquoted,
  // with the name in the server's quotes.
  const RunResult run =
      Run("Result on;\n"
          "Constraint2 \"Fk Order Lines\" off;\n"
          "Constraint2 public.mixedcase.user off;\n"
          "Constraint2 public.\"Fk\"\"Q\" off;\n"
          "Constraint2 Schlüssel off;\n"
          "Constraint2 \"Fk Order Lines\" on;\n"
          "Constraint2 public.\"Fk\"\"Q\" on;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // Each name quoted as the server must read it, the plain schema as it is.
  for (const char* line : {
           "ALTER TABLE public.\"MixedCase\" DROP CONSTRAINT \"Fk Order Lines\"",
           "ALTER TABLE public.\"MixedCase\" DROP CONSTRAINT \"user\"",
           "ALTER TABLE public.\"MixedCase\" DROP CONSTRAINT \"Fk\"\"Q\"",
           "ALTER TABLE public.\"MixedCase\" DROP CONSTRAINT \"Schlüssel\"",
           "ALTER TABLE public.\"MixedCase\" ADD CONSTRAINT \"Fk Order Lines\" FOREIGN KEY "
           "(\"Order Ref\") REFERENCES \"Sales Dept\".\"Order Lines\"(id) DEFERRABLE INITIALLY "
           "DEFERRED",
           "ALTER TABLE public.\"MixedCase\" ADD CONSTRAINT \"Fk\"\"Q\" FOREIGN KEY (\"ü\") "
           "REFERENCES \"Sales Dept\".\"Order Lines\"(id)",
       })
    EXPECT_TRUE(HasLines(run.lines, {line})) << line << "\n" << run.log;
  // The other two came back at the end of the run.
  EXPECT_EQ(ForeignKeys(), keys_);
}

TEST_F(PgAwkwardNames, SequencesAreListedReadAndSet) {
  const char* sequences =
      "create sequence \"Order Seq\"; create sequence \"user\"; create sequence \"MixedSeq\";"
      "create sequence \"Seq\"\"Q\"; create sequence \"Zähler\"; create sequence plain_seq;"
      "create schema \"Sales Dept\"; create sequence \"Sales Dept\".\"Order Seq\";";
  srcPg_->Exec(sequences);
  pg_->Exec(
      "create sequence \"Order Seq\"; create sequence \"user\"; create sequence \"MixedSeq\";"
      "create sequence \"Seq\"\"Q\"; create sequence \"Zähler\"; create sequence plain_seq;"
      "create sequence \"Sales Dept\".\"Order Seq\";");
  srcPg_->Exec(
      "select setval('\"Order Seq\"', 11), setval('\"user\"', 12), setval('\"MixedSeq\"', 13),"
      " setval('\"Seq\"\"Q\"', 14), setval('\"Zähler\"', 15), setval('plain_seq', 16),"
      " setval('\"Sales Dept\".\"Order Seq\"', 17)");
  const RunResult all = RunFromSource("SyncGenerators1 \"*\";\n");
  ASSERT_EQ(all.exitCode, 0) << all.log;
  // Each named as the server reads it back, so that the other side finds it.
  EXPECT_TRUE(HasLines(all.lines, {"Syncronize 6 generators:",
                                   "\"MixedSeq\"(13), \"Order Seq\"(11), \"Seq\"\"Q\"(14), "
                                   "\"Zähler\"(15), plain_seq(16), ",
                                   "\"user\"(12)"}))
      << all.log;
  // Names of a script's list, found in any case, the reserved word too.
  const RunResult listed = RunFromSource("SyncGenerators1 \"mixedseq,USER,Zähler\" 1;\n");
  ASSERT_EQ(listed.exitCode, 0) << listed.log;
  EXPECT_TRUE(
      HasLines(listed.lines, {"Syncronize 3 generators:", "mixedseq(14), USER(13), Zähler(16)"}))
      << listed.log;
  EXPECT_EQ(pg_->Rows("select last_value from \"Order Seq\" union all select last_value from "
                      "\"user\" union all select last_value from \"MixedSeq\" union all select "
                      "last_value from \"Seq\"\"Q\" union all select last_value from \"Zähler\" "
                      "union all select last_value from plain_seq union all select last_value "
                      "from \"Sales Dept\".\"Order Seq\""),
            // The sequence of another schema than the current one is none of "*".
            (Texts{"11", "13", "14", "14", "16", "16", "1"}));
}

}  // namespace
}  // namespace tarlic::test
