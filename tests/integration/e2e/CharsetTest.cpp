// Text through Firebird connections whose character set is not UTF-8 (codepage=win1251, as
// the short Connect form composes it): Cyrillic arrives byte-exact in UTF8, WIN1251 and NONE
// columns in every direction, and compares equal after, and a character the connection cannot carry
// is a problem row.
#include <string>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

const std::vector<Row>& CyrillicRows() {
  static const std::vector<Row> rows = {
      {Int(1), Text("Привет"), Text("Привет"), Text("Привет")},
      {Int(2), Text("Съешь ещё Ёё №"), Text("Съешь ещё Ёё №"), Text("Съешь ещё Ёё №")},
      {Int(3), Text(""), Null(), Text("plain")},
  };
  return rows;
}

std::string Ddl(const Backend& backend, const std::string& table) {
  if (&backend == &Sqlite())
    return "create table " + table + " (ID integer primary key, U text, W text, N text)";
  return "create table " + table +
         " (ID integer not null primary key, U varchar(20) character set UTF8,"
         " W varchar(20) character set WIN1251, N varchar(40) character set NONE)";
}

// Between SQLite and Firebird embedded; only Firebird connections take a codepage.
class CyrillicMove : public BackendPairE2ETest {
 protected:
  std::string Win1251Url(const Backend& backend, const std::string& name) const {
    const std::string url = Url(backend, name);
    return &backend == &Firebird() ? url + ";codepage=win1251" : url;
  }
};

TEST_P(CyrillicMove, ArrivesByteExactThroughWin1251Connections) {
  const Backend& sourceKind = Source();
  const Backend& destKind = Dest();
  const std::string src = "src";
  const std::string dst = "dst";
  {
    auto source = Open(sourceKind, src, true);
    source->Exec(Ddl(sourceKind, "SRC"));
    for (const Row& row : CyrillicRows()) source->Exec("insert into SRC values (?,?,?,?)", row);
    auto dest = Open(destKind, dst, true);
    dest->Exec(Ddl(destKind, "DST"));
  }
  const RunResult run = Run("Connect1 \"" + Win1251Url(sourceKind, src) + "\";\nConnect2 \"" +
                            Win1251Url(destKind, dst) +
                            "\";\nSelect1 \"select * from SRC order by ID\";\n"
                            "BatchMove1 DST \"\" batAppend off off;\n"
                            "Select1 \"select * from SRC\";\nCompare1 DST;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"3"});
  // What went through a WIN1251 connection compares equal, by the same text in UTF-8, also
  // with the destination read through a UTF8 connection.
  EXPECT_EQ(ReportValues(run.log, "EqualCount   : "), std::vector<std::string>{"3"}) << run.log;
  const RunResult compared =
      Run("Connect1 \"" + Win1251Url(sourceKind, src) + "\";\nConnect2 \"" + Url(destKind, dst) +
          "\";\nSelect1 \"select * from SRC\";\nCompare1 DST;\n");
  EXPECT_EQ(compared.exitCode, 0) << compared.log;
  EXPECT_EQ(ReportValues(compared.log, "EqualCount   : "), std::vector<std::string>{"3"});
  // Read back through a UTF8 connection: the bytes the database holds, as UTF-8.
  auto dest = Open(destKind, dst);
  EXPECT_EQ(dest->Query("select ID, U, W, N from DST order by ID"), CyrillicRows());
  if (&destKind == &Firebird()) {
    EXPECT_EQ(dest->Query("select cast(W as varchar(20) character set OCTETS), "
                          "cast(N as varchar(40) character set OCTETS) from DST where ID = 1"),
              (std::vector<Row>{{Bin("\xCF\xF0\xE8\xE2\xE5\xF2"), Bin("Привет")}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, CyrillicMove,
                         ::testing::Values(BackendPair{&Sqlite(), &Firebird()},
                                           BackendPair{&Firebird(), &Sqlite()},
                                           BackendPair{&Firebird(), &Firebird()}),
                         BackendPairName);

// An emoji cannot cross a WIN1251 connection, nor live in a WIN1251 column: each such row
// is a problem with the reason in the log, the others land, exit 2.
TEST_F(E2ETest, CharacterACharacterSetCannotHoldIsAProblemRow) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  {
    auto source = Open(Sqlite(), "src", true);
    source->Exec(Ddl(Sqlite(), "SRC"));
    source->Exec("insert into SRC values (?,?,?,?)",
                 {Int(1), Text("Привет"), Text("Привет"), Null()});
    source->Exec("insert into SRC values (?,?,?,?)", {Int(2), Text("a " + emoji), Null(), Null()});
    source->Exec("insert into SRC values (?,?,?,?)", {Int(3), Null(), Text("b " + emoji), Null()});
    for (const char* name : {"win", "utf"}) {
      auto dest = Open(Firebird(), name, true);
      dest->Exec(Ddl(Firebird(), "DST"));
    }
  }
  const RunResult run =
      Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\n" + "Connect2 \"" + Url(Firebird(), "win") +
          ";codepage=win1251\";\n"
          "Select1 \"select * from SRC order by ID\";\n"
          "BatchMove1 DST \"\" batAppend off off;\n"
          "Connect2 \"" +
          Url(Firebird(), "utf") +
          "\";\n"
          "Select1 \"select * from SRC order by ID\";\n"
          "BatchMove1 DST \"\" batAppend off off;\n");
  EXPECT_EQ(run.exitCode, 2) << run.log << run.out;
  // Through WIN1251 both emoji rows fail in the driver; through UTF8 only the WIN1251 column's.
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), (std::vector<std::string>{"2", "1"}));
  EXPECT_NE(
      run.log.find("character U+1F600 \"" + emoji + "\" cannot be stored in character set WIN1251"),
      std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("Cannot transliterate character between character sets"),
            std::string::npos)
      << run.log;
  auto win = Open(Firebird(), "win");
  EXPECT_EQ(win->Query("select ID, U, W from DST"),
            (std::vector<Row>{{Int(1), Text("Привет"), Text("Привет")}}));
  auto utf = Open(Firebird(), "utf");
  EXPECT_EQ(utf->Query("select ID, U, W from DST order by ID"),
            (std::vector<Row>{{Int(1), Text("Привет"), Text("Привет")},
                              {Int(2), Text("a " + emoji), Null()}}));
}

}  // namespace
}  // namespace tarlic::test
