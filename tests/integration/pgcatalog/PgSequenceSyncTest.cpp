// SyncGenerators between two PostgreSQL databases: sequences listed, read (a sequence that
// has handed out nothing yet as well) and set at their full 64-bit width, with max and an
// offset, so that the destination hands out the next value after the source's.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "PgCatalogFixture.h"

namespace tarlic::test {
namespace {

class PgSequenceSync : public PgSourceTest {
 protected:
  void SetUp() override {
    PgSourceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    srcPg_->Exec(
        "create sequence seq_a; select setval('seq_a', 120);"
        "create sequence seq_big as bigint; select setval('seq_big', 5000000000);"
        "create sequence seq_new;"  // never drawn from: its value is the one before 1
        "create sequence seq_only_src; select setval('seq_only_src', 3);"
        "create schema elsewhere; create sequence elsewhere.seq_a;");
    pg_->Exec(
        "create sequence seq_a; select setval('seq_a', 5);"
        "create sequence seq_big as bigint; select setval('seq_big', 6000000000);"
        "create sequence seq_new; select setval('seq_new', 40);"
        "create sequence seq_only_dst;");
  }

  RunResult Sync(const std::string& arguments) {
    return RunFromSource("SyncGenerators1 " + arguments + ";\n");
  }

  // The value each destination sequence hands out next, drawn once.
  Texts NextValues() {
    return pg_->Rows(
        "select nextval('seq_a'), nextval('seq_big'), nextval('seq_new'), "
        "nextval('seq_only_dst')");
  }
};

TEST_F(PgSequenceSync, EverySequenceOfTheCurrentSchemaIsSetToTheSourceValue) {
  const RunResult run = Sync("\"*\"");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // seq_only_src is read but cannot be set on the destination.
  EXPECT_TRUE(HasLines(run.lines,
                       {"Syncronize 3 generators:", "seq_a(120), seq_big(5000000000), seq_new(0)"}))
      << run.log;
  EXPECT_EQ(NextValues(), (Texts{"121|5000000001|1|1"}));
  // Reading the source drew nothing from it.
  EXPECT_EQ(srcPg_->Rows("select nextval('seq_a'), nextval('seq_new')"), (Texts{"121|1"}));
}

TEST_F(PgSequenceSync, MaxSetsOnlyTheSequencesBehindAndTheOffsetIsAdded) {
  const RunResult run = Sync("\"seq_a,SEQ_BIG,seq_new\" max 10");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // seq_big (6000000000) and seq_new (40) are ahead of the source already.
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 1 generators:", "seq_a(130)"})) << run.log;
  EXPECT_EQ(NextValues(), (Texts{"131|6000000001|41|1"}));
}

TEST_F(PgSequenceSync, NamesAreLookedUpAsTheServerReadsThem) {
  // Upper case as a Firebird script writes generators, and a schema-qualified name.
  const RunResult run = Sync("\"SEQ_A,public.seq_big,elsewhere.seq_a,no_such_seq\" 1");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // elsewhere.seq_a exists on the source only; no_such_seq nowhere: neither is set.
  EXPECT_TRUE(
      HasLines(run.lines, {"Syncronize 2 generators:", "SEQ_A(121), public.seq_big(5000000001)"}))
      << run.log;
  EXPECT_EQ(NextValues(), (Texts{"122|5000000002|41|1"}));
}

// Firebird keeps unquoted names in upper case, PostgreSQL in lower case: a generator and a
// sequence of the same unquoted name are the same to a script, both ways, at 64 bits.
TEST_F(PgSequenceSync, FirebirdGeneratorsAndSequencesMeetByName) {
  const std::string firebird =
      "Connect1 \"zdbc:firebird-3.0:////" + dir_.File("gens.fdb") + "?UID=SYSDBA;create=true\";\n";
  const RunResult run =
      RunScriptIn(TARLIC_BINARY, dir_,
                  firebird + ConnectLine(2, *db_) +
                      "Execute1 \"create generator SEQ_A\";\n"
                      "Execute1 \"create generator SEQ_BIG\";\n"
                      "Execute1 \"create generator SEQ_NEW\";\n"
                      "Execute1 \"set generator SEQ_A to 7000000000\";\n"
                      "SyncGenerators1 \"*\";\n"
                      "Execute2 \"select setval('seq_big', 8000000000)\";\n"
                      "SyncGenerators2 \"seq_big,seq_new\";\n"
                      "SyncGenerators1 \"SEQ_BIG,SEQ_NEW\";\n");  // what Firebird holds now
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines,
                       {"Syncronize 3 generators:", "SEQ_A(7000000000), SEQ_BIG(0), SEQ_NEW(0)"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 2 generators:", "seq_big(8000000000), seq_new(0)"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 2 generators:", "SEQ_BIG(8000000000), SEQ_NEW(0)"}))
      << run.log;
  EXPECT_EQ(NextValues(), (Texts{"7000000001|8000000001|1|1"}));
}

}  // namespace
}  // namespace tarlic::test
