// CopyDatabase and CreateTable from SQLite into SQLite and into PostgreSQL, through the real
// executable: a copy run again over one cut short completes it without duplicates, a table
// that exists is kept, the patterns choose the tables, and what cannot be done ends the
// statement with its reason.
#include <algorithm>
#include <string>
#include <vector>

#include "CopySchema.h"
#include "E2EFixture.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

class CopyDatabaseFlow : public E2ETest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TARLIC_REQUIRE_BACKEND(Dest());
    auto source = Open(Sqlite(), "src", true);
    MakeCopySchema(*source, Sqlite());
    Open(Dest(), "dst", true);
  }
  const Backend& Dest() const { return BackendNamed(GetParam()); }

  RunResult Copy(const std::string& statements, const std::string& dest = "dst") {
    return Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(Dest(), dest) +
               "\";\n" + statements);
  }
  std::vector<std::string> DestTables(const std::string& name) {
    CatalogReader dest(Dest(), Url(Dest(), name));
    std::vector<std::string> names;
    for (const CatalogTable& table : SchemaFor(Dest().Kind()).UserTables(dest))
      names.push_back(table.name);
    return names;
  }
  void ExpectCopied() {
    CatalogReader source(Sqlite(), Url(Sqlite(), "src"));
    CatalogReader copy(Dest(), Url(Dest(), "dst"));
    ExpectSameSchema(source, copy);
  }
  static bool Has(const RunResult& run, const std::string& text) {
    return run.log.find(text) != std::string::npos;
  }
};

TEST_P(CopyDatabaseFlow, RunAgainOverACopyCutShortCompletesIt) {
  // What a first run left when it stopped during the rows of ORDERS: two tables made, one
  // row in each, no indexes, no foreign keys, the rest not begun.
  const RunResult first = Copy(
      "CreateTable1 PARTY;\nCreateTable1 ORDERS;\n"
      "Select1 \"select * from PARTY where ID = 1\";\nBatchMove1 PARTY \"\" batAppend;\n"
      "Select1 \"select * from ORDERS where ID = 10\";\nBatchMove1 ORDERS \"\" batAppend;\n");
  ASSERT_EQ(first.exitCode, 0) << first.log;

  const RunResult again = Copy("CopyDatabase1;\n");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  EXPECT_TRUE(Has(again, "Table PARTY kept as it is: it exists on connection 2")) << again.log;
  EXPECT_TRUE(Has(again,
                  "Copied 6 tables (4 created, 2 kept as they were): 15 rows, 0 problem "
                  "rows, 1 items not copied"))
      << again.log;
  // The two rows there were updated, not added again.
  EXPECT_EQ(ReportValues(again.log, "UpdateCount  : "),
            (std::vector<std::string>{"1", "1", "0", "0", "0", "0"}));
  ExpectCopied();

  // And once more over the finished copy: nothing is created or added twice (the identities
  // are set again, to where they are).
  const RunResult third = Copy("CopyDatabase1;\n");
  ASSERT_EQ(third.exitCode, 0) << third.log;
  EXPECT_FALSE(Has(third, "Executed: create")) << third.log;
  EXPECT_FALSE(Has(third, "foreign key")) << third.log;
  CatalogReader copy(Dest(), Url(Dest(), "dst"));
  EXPECT_EQ(copy.Rows(copy.Read("PARTY")).size(), 4u);
}

TEST_P(CopyDatabaseFlow, RunAgainAfterAKilledCopyCompletesIt) {
  constexpr int kBulk = 20000;
  {
    auto source = Open(Sqlite(), "src");
    source->Exec("create table BULK (ID integer not null primary key, V varchar(20))");
    source->Exec(
        "insert into BULK with recursive n(i) as (select 1 union all select i + 1 from "
        "n where i < " +
        std::to_string(kBulk) + ") select i, 'v' || i from n");
  }
  // Killed (as by kill -9) once the last table's rows have begun: small commits, so that
  // some of them are in and the indexes and foreign keys are not.
  const std::string script = "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                             Url(Dest(), "dst") + "\";\nCommitCount 50;\nCopyDatabase1;\n";
  const ProcessResult killed = RunScriptKilledAt(TARLIC_BINARY, dir_, script, "Copy BULK into");
  if (killed.signal == 0) GTEST_LOG_(INFO) << "the copy ended before the kill: run again anyway";

  const RunResult again = Copy("CopyDatabase1;\n");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  EXPECT_TRUE(Has(again, "Copied 7 tables (0 created, 7 kept as they were)")) << again.log;
  ExpectCopied();
  auto dest = Open(Dest(), "dst");
  EXPECT_EQ(dest->Count("BULK"), kBulk);
}

TEST_P(CopyDatabaseFlow, ExistingTableIsKeptAndTakesTheRowsByItsKey) {
  {
    auto dest = Open(Dest(), "dst");
    dest->Exec(
        "create table PARTY (NAME varchar(80), ID integer not null primary key, "
        "PARENT integer, EXTRA varchar(10) default 'kept')");
    dest->Exec("insert into PARTY (ID, NAME, EXTRA) values (2, 'old', 'mine')");
  }
  const RunResult run = Copy("CopyDatabase1 PARTY;\nCreateTable1 PARTY;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(Has(run, "Copied 1 tables (0 created, 1 kept as they were): 4 rows")) << run.log;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"3"});
  EXPECT_EQ(ReportValues(run.log, "UpdateCount  : "), std::vector<std::string>{"1"});
  // CreateTable leaves it as it is, too.
  EXPECT_NE(run.log.rfind("Table PARTY kept as it is"), run.log.find("Table PARTY kept as it is"));

  auto dest = Open(Dest(), "dst");
  EXPECT_EQ(dest->Query("select ID, NAME, EXTRA from PARTY order by ID"),
            (std::vector<Row>{{Int(0), Text("Null"), Text("kept")},
                              {Int(1), Text("Root"), Text("kept")},
                              {Int(2), Text("Zweig"), Text("mine")},
                              {Int(3), Text(""), Text("kept")}}));
}

TEST_P(CopyDatabaseFlow, RefusedRowsAreWarningsAndGoToTheRejectFile) {
  {
    auto dest = Open(Dest(), "dst");
    dest->Exec(
        "create table PARTY (ID integer not null primary key, NAME varchar(40) not null "
        "check (NAME <> 'Zweig'), PARENT integer)");
  }
  const RunResult run = Copy("Rejects rejects.db;\nCommitCount 1;\nCopyDatabase1 PARTY;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log;
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"1"}) << run.log;
  EXPECT_TRUE(Has(run, "3 rows, 1 problem rows")) << run.log;
  Db rejects(Sqlite().Params(dir_, "rejects"));
  const std::string table = rejects.Query("select name from sqlite_master").at(0).at(0).asText();
  EXPECT_EQ(rejects.Query("select ID, NAME from \"" + table + "\""),
            (std::vector<Row>{{Int(2), Text("Zweig")}}));
  auto dest = Open(Dest(), "dst");
  EXPECT_EQ(dest->Count("PARTY"), 3);
}

TEST_P(CopyDatabaseFlow, PatternsChooseTheTables) {
  struct Case {
    const char* arguments;
    std::vector<std::string> tables;
  } cases[] = {
      {"\"cycle?,SEL*\"", {"CycleA", "select"}},
      // A blank separates entries as a comma does: "?" stands for it.
      {"\"*\" \"ORD*,Order?*,COUNTERS\"", {"CycleA", "PARTY", "select"}},
      {"\"Order?Lines,*S,party\" COUNTERS", {"ORDERS", "Order Lines", "PARTY"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string dest = "patterns" + std::to_string(++n);
    Open(Dest(), dest, true);
    const RunResult run = Copy(std::string("CopyDatabase1 ") + c.arguments + ";\n", dest);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // In any letter case: PostgreSQL makes the plain names its own lower case.
    std::vector<std::string> tables = DestTables(dest);
    std::vector<std::string> expected = c.tables;
    for (auto* list : {&tables, &expected}) {
      for (std::string& name : *list) name = UpperCase(name);
      std::sort(list->begin(), list->end());
    }
    EXPECT_EQ(tables, expected);
  }
}

TEST_P(CopyDatabaseFlow, CreateTableMakesOneTableUnderAnotherName) {
  const RunResult run = Copy("CreateTable1 \"Order Lines\" \"Lines Copy\";\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(Has(run, "Table Lines Copy created from Order Lines")) << run.log;
  EXPECT_TRUE(Has(run, "Executed: ")) << run.log;
  CatalogReader source(Sqlite(), Url(Sqlite(), "src"));
  CatalogReader copy(Dest(), Url(Dest(), "dst"));
  TableDefinition from = source.Read("Order Lines");
  // CreateTable makes the table alone: its indexes and foreign keys are CopyDatabase's.
  from.indexes.clear();
  from.foreignKeys.clear();
  from.name = "Lines Copy";
  ExpectSameDefinition(from, copy.Read("Lines Copy"));
  EXPECT_TRUE(copy.Rows(copy.Read("Lines Copy")).empty());
}

TEST_P(CopyDatabaseFlow, WhatCannotBeDoneEndsTheStatement) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"CreateTable1 NO_SUCH;\n", "Table NO_SUCH not found on connection 1"},
      {"CreateTable2 PARTY;\n", "Table PARTY not found on connection 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const RunResult run = Copy(c.script);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_TRUE(Has(run, c.message)) << run.log;
  }
  const RunResult alone = Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nCopyDatabase1;\n");
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_TRUE(Has(alone, "Неверный номер подключения \"2\"")) << alone.log;
}

INSTANTIATE_TEST_SUITE_P(Destinations, CopyDatabaseFlow, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tarlic::test
