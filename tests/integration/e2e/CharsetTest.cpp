// Text through Firebird connections whose character set is not UTF-8 (codepage=win1251, as
// the short Connect form composes it): Cyrillic arrives byte-exact in UTF8, WIN1251 and NONE
// columns in every direction, and a character the connection cannot carry is a problem row.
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

std::string Ddl(DbKind kind, const std::string& table) {
  if (kind == DbKind::Sqlite)
    return "create table " + table + " (ID integer, U text, W text, N text)";
  return "create table " + table +
         " (ID integer not null primary key, U varchar(20) character set UTF8,"
         " W varchar(20) character set WIN1251, N varchar(40) character set NONE)";
}

struct Direction {
  DbKind source;
  DbKind dest;
};

class CyrillicMove : public E2ETest, public ::testing::WithParamInterface<Direction> {
 protected:
  std::string Win1251Url(DbKind kind, const std::string& name) const {
    const std::string url = Url(kind, name);
    return kind == DbKind::Firebird ? url + ";codepage=win1251" : url;
  }
};

std::string FileName(DbKind kind, const char* stem) {
  return std::string(stem) + (kind == DbKind::Sqlite ? ".db" : ".fdb");
}

TEST_P(CyrillicMove, ArrivesByteExactThroughWin1251Connections) {
  const auto [sourceKind, destKind] = GetParam();
  const std::string src = FileName(sourceKind, "src");
  const std::string dst = FileName(destKind, "dst");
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
                            "BatchMove1 DST \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log << run.out;
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"3"});
  // Read back through a UTF8 connection: the bytes the database holds, as UTF-8.
  auto dest = Open(destKind, dst);
  EXPECT_EQ(dest->Query("select ID, U, W, N from DST order by ID"), CyrillicRows());
  if (destKind == DbKind::Firebird) {
    EXPECT_EQ(dest->Query("select cast(W as varchar(20) character set OCTETS), "
                          "cast(N as varchar(40) character set OCTETS) from DST where ID = 1"),
              (std::vector<Row>{{Bin("\xCF\xF0\xE8\xE2\xE5\xF2"), Bin("Привет")}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, CyrillicMove,
                         ::testing::Values(Direction{DbKind::Sqlite, DbKind::Firebird},
                                           Direction{DbKind::Firebird, DbKind::Sqlite},
                                           Direction{DbKind::Firebird, DbKind::Firebird}),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                           return std::string(DbKindName(info.param.source)) + "To" +
                                  DbKindName(info.param.dest);
                         });

// An emoji cannot cross a WIN1251 connection, nor live in a WIN1251 column: each such row
// is a problem with the reason in the log, the others land, exit 2.
TEST_F(E2ETest, CharacterACharacterSetCannotHoldIsAProblemRow) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  {
    auto source = Open(DbKind::Sqlite, "src.db", true);
    source->Exec(Ddl(DbKind::Sqlite, "SRC"));
    source->Exec("insert into SRC values (?,?,?,?)",
                 {Int(1), Text("Привет"), Text("Привет"), Null()});
    source->Exec("insert into SRC values (?,?,?,?)", {Int(2), Text("a " + emoji), Null(), Null()});
    source->Exec("insert into SRC values (?,?,?,?)", {Int(3), Null(), Text("b " + emoji), Null()});
    for (const char* name : {"win.fdb", "utf.fdb"}) {
      auto dest = Open(DbKind::Firebird, name, true);
      dest->Exec(Ddl(DbKind::Firebird, "DST"));
    }
  }
  const RunResult run = Run("Connect1 \"" + Url(DbKind::Sqlite, "src.db") + "\";\n" +
                            "Connect2 \"" + Url(DbKind::Firebird, "win.fdb") +
                            ";codepage=win1251\";\n"
                            "Select1 \"select * from SRC order by ID\";\n"
                            "BatchMove1 DST \"\" batAppend off off;\n"
                            "Connect2 \"" +
                            Url(DbKind::Firebird, "utf.fdb") +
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
  auto win = Open(DbKind::Firebird, "win.fdb");
  EXPECT_EQ(win->Query("select ID, U, W from DST"),
            (std::vector<Row>{{Int(1), Text("Привет"), Text("Привет")}}));
  auto utf = Open(DbKind::Firebird, "utf.fdb");
  EXPECT_EQ(utf->Query("select ID, U, W from DST order by ID"),
            (std::vector<Row>{{Int(1), Text("Привет"), Text("Привет")},
                              {Int(2), Text("a " + emoji), Null()}}));
}

}  // namespace
}  // namespace tarlic::test
