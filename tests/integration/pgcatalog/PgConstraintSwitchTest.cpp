// Constraint off/on on PostgreSQL: a foreign key is dropped and re-created with exactly the
// definition it had (columns in order, referential actions, match type, deferrability,
// validation), by the operator and by the end-of-run restore.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "PgCatalogFixture.h"

namespace tarlic::test {
namespace {

class PgConstraintSwitch : public PgCatalogTest {
 protected:
  void SetUp() override {
    PgCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    pg_->Exec(
        "create table parent (x int, y int, primary key (x, y));"
        "create table child (id int primary key, a int, b int,"
        " constraint fk_multi foreign key (b, a) references parent (y, x)"
        "  on update set null on delete cascade deferrable initially deferred,"
        " constraint fk_full foreign key (a, b) references parent (x, y) match full"
        "  on delete set default deferrable);"
        "create schema other;"
        "create table other.orders (id int, pid int, pid2 int);"
        "alter table other.orders add constraint fk_unchecked foreign key (pid, pid2)"
        " references public.parent (x, y) not valid;");
    before_ = ForeignKeys();
    ASSERT_EQ(before_.size(), 3u);
  }

  Texts before_;
};

TEST_F(PgConstraintSwitch, OffDropsTheKeyAndOnBringsBackItsExactDefinition) {
  const RunResult run =
      Run("Result on;\n"
          "Constraint2 fk_multi off;\n"
          "Constraint2 FK_FULL off;\n"
          "Constraint2 other.fk_unchecked off;\n"
          "Execute2 \"insert into child values (1, 7, 8)\";\n"  // no parent row: no key refuses it
          "Execute2 \"delete from child\";\n"
          "Constraint2 other.fk_unchecked on;\n"
          "Constraint2 FK_FULL on;\n"
          "Constraint2 fk_multi on;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // The log shows each statement, with the names as the catalogue keeps them: plain names as
  // they are, the schema of the referenced table too.
  EXPECT_TRUE(HasLines(run.lines, {"ALTER TABLE public.child DROP CONSTRAINT fk_multi"}))
      << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"ALTER TABLE public.child ADD CONSTRAINT fk_multi "
                                   "FOREIGN KEY (b, a) REFERENCES public.parent(y, x) ON UPDATE "
                                   "SET NULL ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED"}))
      << run.log;
  EXPECT_EQ(ForeignKeys(), before_);
}

// The server's text of a key names the referenced table only as far as the search path
// needs; the key must come back onto the same table when the path has changed meanwhile.
TEST_F(PgConstraintSwitch, TheReferencedTableIsTheSameWhateverTheSearchPath) {
  pg_->Exec("create table other.parent (x int, y int, primary key (x, y));");
  const Texts keys = ForeignKeys();
  const RunResult run =
      Run("Constraint2 fk_multi off;\n"
          "Execute2 \"set search_path = other, public\";\n"
          "Constraint2 fk_multi on;\n"
          "Constraint2 public.fk_full off;\n");  // left to the restore, under the same path
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ForeignKeys(), keys);
  EXPECT_EQ(pg_->Scalar("select count(*) from pg_constraint where contype = 'f' and confrelid = "
                        "'other.parent'::regclass"),
            "0");
}

TEST_F(PgConstraintSwitch, TheEndOfRunRestoreBringsBackEveryKeyLeftOff) {
  const RunResult run =
      Run("Constraint2 fk_multi off;\n"
          "Constraint2 fk_full off;\n"
          "Constraint2 other.fk_unchecked off;\n"
          "Execute2 \"insert into child values (1, 7, 8)\";\n"  // refused by no key now
          "Execute2 \"delete from child\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ForeignKeys(), before_);
}

TEST_F(PgConstraintSwitch, AKeyTheRestoreCannotRecreateFailsTheRun) {
  const RunResult run =
      Run("Constraint2 fk_multi off;\n"
          "Constraint2 fk_full off;\n"
          "Constraint2 other.fk_unchecked off;\n"
          "Execute2 \"insert into child values (1, 7, 8)\";\n");
  // The orphan row stays: re-creating the two checked keys fails on it, and that failure is
  // the run's error; the unchecked key comes back all the same.
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.out.find("violates foreign key constraint"), std::string::npos) << run.out;
  EXPECT_EQ(ForeignKeys(), (Texts{before_[2]})) << run.log;
}

TEST_F(PgConstraintSwitch, AKeyWhoseDropWasRolledBackIsNotAddedTwice) {
  // The drop runs in the script's transaction, which the end of the run rolls back: the key
  // is back already when the restore comes to it.
  const RunResult run =
      Run("StartTransaction2;\n"
          "Constraint2 fk_multi off;\n");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ForeignKeys(), before_);
}

TEST_F(PgConstraintSwitch, UnknownAmbiguousAndNotSwitchedOffNamesAreRefused) {
  pg_->Exec(
      "create table c1 (p int, q int, constraint fk_dup foreign key (p, q) references parent);"
      "create table c2 (p int, q int, constraint fk_dup foreign key (p, q) references parent);");
  const Texts keys = ForeignKeys();
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"Constraint2 fk_multi off;\nConstraint2 fk_multi off;\n",
       "Ограничение \"fk_multi\" не найдено в БД"},
      {"Constraint2 fk_multi on;\n", "Ограничение \"fk_multi\" не было отключено в этом сеансе"},
      {"Constraint2 no_such_key off;\n", "Ограничение \"no_such_key\" не найдено в БД"},
      // The key of another schema is not found without its schema.
      {"Constraint2 fk_unchecked off;\n", "Ограничение \"fk_unchecked\" не найдено в БД"},
      {"Constraint2 fk_dup off;\n",
       "Constraint \"fk_dup\" names foreign keys of several tables (public.c1, public.c2): "
       "write it as schema.table.constraint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const RunResult run = Run(c.script);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(HasLines(run.lines, {c.message})) << run.log;
    EXPECT_EQ(ForeignKeys(), keys);
  }
  const RunResult qualified = Run("Result on;\nConstraint2 public.c2.fk_dup off;\n");
  ASSERT_EQ(qualified.exitCode, 0) << qualified.log;
  EXPECT_TRUE(HasLines(qualified.lines, {"ALTER TABLE public.c2 DROP CONSTRAINT fk_dup"}))
      << qualified.log;
  EXPECT_EQ(ForeignKeys(), keys);
}

}  // namespace
}  // namespace tarlic::test
