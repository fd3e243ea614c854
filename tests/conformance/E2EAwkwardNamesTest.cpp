// Names that the server reads otherwise unquoted — reserved words, mixed case, blanks, quotes
// inside the name, letters beyond ASCII, an SQL fragment — as destination table, column and key
// names, through every batch mode of a real run: the rows asked for are written and no other
// row is touched. Also the table a script names in another letter case than the catalogue,
// and the key query of PacketBM.
#include <string>
#include <string_view>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

std::string Q(const Backend& b, std::string_view name) {
  return QuotedName(b, name);
}

// The destination's columns, in order: a key over a reserved word and an SQL fragment, then
// a reserved word, mixed case with a blank, a double quote, a back quote and non-ASCII
// letters.
const std::vector<std::string>& Columns() {
  static const std::vector<std::string> columns = {"user", "k = k or 1", "select", "Mixed Col",
                                                   "a\"b", "c`d",        "größe"};
  return columns;
}

class AwkwardNames : public BackendE2ETest {
 protected:
  const Backend& B() const { return *GetParam(); }

  void MakeTable(Db& db, const std::string& table) {
    std::string ddl = "create table " + Q(B(), table) + " (";
    const auto& c = Columns();
    ddl += Q(B(), c[0]) + " integer not null, " + Q(B(), c[1]) + " integer not null, ";
    for (size_t i = 2; i < c.size(); ++i)
      ddl += Q(B(), c[i]) + (i == 4 ? " integer, " : " varchar(20), ");
    ddl += "primary key (" + Q(B(), c[0]) + ", " + Q(B(), c[1]) + "))";
    db.Exec(ddl);
    for (int k = 1; k <= 3; ++k) db.Exec(Insert(table), Values(k, "old"));
  }
  std::string Insert(const std::string& table) const {
    return "insert into " + Q(B(), table) + " values (?, ?, ?, ?, ?, ?, ?)";
  }
  static std::vector<Value> Values(int k, const std::string& tag) {
    const std::string t = tag + std::to_string(k);
    return {Int(k), Int(k), Text(t), Text(t + "m"), Int(k * 10), Text(t + "c"), Text(t + "ß")};
  }
  std::vector<Row> Rows(Db& db, const std::string& table) {
    std::string sql = "select ";
    for (size_t i = 0; i < Columns().size(); ++i) sql += (i ? ", " : "") + Q(B(), Columns()[i]);
    return db.Query(sql + " from " + Q(B(), table) + " order by " + Q(B(), "user"));
  }

  // The source: the rows of each step under its tag, in the destination's column order.
  void MakeSource() {
    auto source = Open(Sqlite(), "src", true);
    source->Exec(
        "create table SRC (OP varchar(10), U integer, K integer, S varchar(20), M varchar(20), "
        "Q integer, C varchar(20), G varchar(20))");
    auto add = [&](const char* op, int k, const std::string& tag) {
      std::vector<Value> values = Values(k, tag);
      values.insert(values.begin(), Text(op));
      source->Exec("insert into SRC values (?, ?, ?, ?, ?, ?, ?, ?)", values);
    };
    add("upd", 2, "u");
    add("del", 3, "d");
    add("app", 4, "a");
    add("au", 4, "au");
    add("au", 5, "au");
    add("five", 5, "au");
  }
  std::string Connects() const {
    return "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + Url(B(), "dst") + "\";\n";
  }
  static std::string Step(const std::string& table, const char* op, const char* mode) {
    return std::string("Select1 \"select U, K, S, M, Q, C, G from SRC where OP = '") + op +
           "'\";\nBatchMove1 \"" + table + "\" \"\" " + mode + ";\n";
  }
};

TEST_P(AwkwardNames, EveryModeWritesExactlyTheRowsAskedFor) {
  // A reserved word, and a blank with a letter beyond ASCII; spelt as the server keeps an
  // unquoted name, so that every dialect's key query finds the table.
  const std::vector<std::string> tables = {B().Unquoted("order"), B().Unquoted("line") + " Ä"};
  MakeSource();
  {
    auto dest = Open(B(), "dst", true);
    for (const std::string& table : tables) MakeTable(*dest, table);
  }
  std::string script = Connects();
  for (const std::string& table : tables)
    script += Step(table, "upd", "batUpdate") + Step(table, "del", "batDelete") +
              Step(table, "app", "batAppend") + Step(table, "au", "batAppendUpdate");
  const RunResult run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReportValues(run.log, "UpdateCount  : "),
            (std::vector<std::string>{"1", "0", "0", "1", "1", "0", "0", "1"}))
      << run.log;
  EXPECT_EQ(ReportValues(run.log, "DeleteCount  : "),
            (std::vector<std::string>{"0", "1", "0", "0", "0", "1", "0", "0"}))
      << run.log;

  auto dest = Open(B(), "dst");
  for (const std::string& table : tables) {
    const std::vector<Row> expected = {Values(1, "old"), Values(2, "u"), Values(4, "au"),
                                       Values(5, "au")};
    EXPECT_EQ(Rows(*dest, table), expected) << table;
  }
}

TEST_P(AwkwardNames, ATableNamedInAnotherCaseIsTheCataloguesOne) {
  MakeSource();
  {
    auto dest = Open(B(), "dst", true);
    MakeTable(*dest, "Customer");
  }
  const RunResult run = Run(Connects() + Step("customer", "app", "batAppend") +
                            Step("Customer", "au", "batAppendUpdate"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  auto dest = Open(B(), "dst");
  const std::vector<Row> expected = {Values(1, "old"), Values(2, "old"), Values(3, "old"),
                                     Values(4, "au"), Values(5, "au")};
  EXPECT_EQ(Rows(*dest, "Customer"), expected);
}

TEST_P(AwkwardNames, TwoTablesDifferingOnlyInCaseAreNamedInTheError) {
  if (B().Kind() == skSQLite) GTEST_SKIP() << "SQLite keeps no two names apart by case";
  MakeSource();
  {
    auto dest = Open(B(), "dst", true);
    MakeTable(*dest, "Dup");
    MakeTable(*dest, "DUP");
  }
  const RunResult run = Run(Connects() + Step("dup", "app", "batAppend"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("DUP\""), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Dup\""), std::string::npos) << run.log;
  auto dest = Open(B(), "dst");
  EXPECT_EQ(Rows(*dest, "Dup").size(), 3u);
  EXPECT_EQ(Rows(*dest, "DUP").size(), 3u);
}

// The key query runs on the source: its table and key are awkward there. The registered
// query reads a view, as a script cannot write quotes into its SQL.
TEST_P(AwkwardNames, PacketKeyQueryNamesTheTableAndKeyAsTheServerReadsThem) {
  const std::string table = B().Unquoted("group");
  {
    auto source = Open(B(), "psrc", true);
    source->Exec("create table " + Q(B(), table) + " (" + Q(B(), "user") + " integer not null, " +
                 Q(B(), "k = k or 1") + " varchar(10))");
    for (int k = 1; k <= 5; ++k)
      source->Exec("insert into " + Q(B(), table) + " values (?, ?)",
                   {Int(k), Text("v" + std::to_string(k))});
    source->Exec("create view PV as select " + Q(B(), "user") + " as ID, " + Q(B(), "k = k or 1") +
                 " as V from " + Q(B(), table));
    auto dest = Open(Sqlite(), "pdst", true);
    dest->Exec("create table T (ID integer primary key, V varchar(10))");
  }
  const RunResult run =
      Run("Connect1 \"" + Url(B(), "psrc") + "\";\nConnect2 \"" + Url(Sqlite(), "pdst") +
          "\";\nPrepareSelect1 Q \"select ID, V from PV where ID > :Key1 and ID <= :Key2\";\n"
          "PacketBM1 Q \"" +
          table + "\" user 2 T \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_NE(run.log.find("Query size (approximatly): 5"), std::string::npos) << run.log;
  EXPECT_EQ(Open(Sqlite(), "pdst")->Count("T"), 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, AwkwardNames, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
