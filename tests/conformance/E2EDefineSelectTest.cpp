// DefineSelect through the real tarlic executable on every backend: each value type becomes
// the text that a later query of the same server compares equal to it, NULL and no row
// become the empty text, and a watermark read from the destination narrows the next load.
#include <string>
#include <vector>

#include "AllTypes.h"
#include "E2EFixture.h"

namespace tarlic::test {
namespace {

class DefineSelect : public BackendE2ETest {
 protected:
  const Backend& B() const { return *GetParam(); }
};

struct ValueCase {
  const char* column;
  int id;                // the row of AllTypesRows
  std::string expected;  // the macro's text
  bool quoted;           // written as a string literal in the comparing query
};

TEST_P(DefineSelect, EachValueTypeGivesTheTextALaterQueryComparesWith) {
  {
    auto db = Open(B(), "db", true);
    db->Exec(AllTypesDdl(B(), "ALLTYPES"));
    InsertAllTypes(*db, "ALLTYPES");
  }
  const bool sqlite = B().Kind() == skSQLite;
  const std::vector<ValueCase> cases = {
      {"ID", 2, "2", false},
      {"BIG", 1, "9223372036854775807", false},
      {"NAME", 1, "plain", true},
      // Quoted: a decimal of more digits than a double holds is compared exactly.
      {"AMOUNT", 1, "12.3400", true},
      {"AMOUNT", 2, "-99999999999999.9999", true},
      {"RATIO", 1, "0.5", false},
      {"RATIO", 2, "-1.25e-300", false},
      {"RATIO", 4, "1e+300", false},
      {"BORN", 1, "2024-02-29", true},
      {"BORN", 4, "9999-12-31", true},
      {"CLOCK", 1, "23:59:59.1234", true},
      {"CLOCK", 2, "00:00:00", true},
      {"CLOCK", 4, "12:00:00.0001", true},
      {"STAMP", 1, "1999-12-31 23:59:59.9999", true},
      {"STAMP", 2, "2038-01-19 03:14:08", true},
      {"FLAG", 1, "true", false},
      {"FLAG", 2, "false", false},
  };
  std::string script = "Connect1 \"" + Url(B(), "db") + "\";\nBreakOnError off;\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    const ValueCase& c = cases[k];
    const std::string name = "V" + std::to_string(k);
    const std::string row = " from ALLTYPES where ID = " + std::to_string(c.id);
    std::string column = c.column;
    std::string literal = c.quoted ? "'%" + name + "%'" : "%" + name + "%";
    // Firebird reads a literal of a double near the end of its range by arithmetic of its
    // own, a last bit away from the value: only the text is checked there.
    const bool compares = !(B().Kind() == skInterbase && c.expected == "-1.25e-300");
    // SQLite keeps times as the texts they were written as, six digits of a second's
    // fraction among them: its own date functions read both forms as one moment.
    if (sqlite && (column == "CLOCK" || column == "STAMP")) {
      column = "julianday(" + column + ")";
      literal = "julianday(" + literal + ")";
    }
    // ... and a decimal that no double holds as a BLOB of its text, which no text equals.
    if (sqlite && column == "AMOUNT" && c.id == 2) literal = "cast(" + literal + " as blob)";
    script += "DefineSelect1 " + name + " \"select " + c.column + row + "\";\n";
    if (!compares) continue;
    script += "Test1 \"select count(*)" + row + " and " + column + " = " + literal + "\" \"\" \"" +
              name + " does not compare\";\n";
  }
  script +=
      "DefineSelect1 BYTES \"select PAYLOAD from ALLTYPES where ID = 1\";\n"
      "DefineSelect1 NULLVALUE \"select NAME from ALLTYPES where ID = 3\";\n"
      "DefineSelect1 NOROW \"select NAME from ALLTYPES where ID = 99\";\n"
      "Test1 \"select count(*) from ALLTYPES where ID = 4 and NAME = '%NULLVALUE%' and "
      "'%NOROW%' = ''\" "
      "\"\" \"the empty values are not empty\";\n";

  const RunResult run = Run(script);
  EXPECT_EQ(run.exitCode, 0) << run.log;
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::string label = "Defined V" + std::to_string(k) + "=";
    EXPECT_EQ(ReportValues(run.log, label), std::vector<std::string>{cases[k].expected})
        << cases[k].column << " of row " << cases[k].id;
  }
  EXPECT_EQ(ReportValues(run.log, "Defined BYTES="), std::vector<std::string>{"0001ff"});
  EXPECT_EQ(ReportValues(run.log, "Defined NULLVALUE="), std::vector<std::string>{""});
  EXPECT_EQ(ReportValues(run.log, "Defined NOROW="), std::vector<std::string>{""});
}

// The nightly load: the highest stamp already at the destination, read there, picks
// the source rows of the next run; a run with nothing new moves nothing.
TEST_P(DefineSelect, AWatermarkFromTheDestinationLoadsOnlyWhatChanged) {
  const std::string ddl = "create table ORDERS (ID integer not null primary key, CHANGED " +
                          B().Types().timestamp + ", NOTE " + B().Types().text + ")";
  {
    auto source = Open(Sqlite(), "src", true);
    source->Exec(
        "create table ORDERS (ID integer not null primary key, CHANGED timestamp, "
        "NOTE varchar(40))");
    source->Exec(
        "insert into ORDERS values (1, '2024-05-01 08:00:00', 'a'), "
        "(2, '2024-05-02 09:30:00', 'b')");
    auto dest = Open(B(), "dst", true);
    dest->Exec(ddl);
    dest->Exec("insert into ORDERS values (1, '2024-05-01 08:00:00', 'a')");
  }
  const std::string script = "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                             Url(B(), "dst") +
                             "\";\n"
                             "DefineSelect2 LAST \"select max(CHANGED) from ORDERS\";\n"
                             "Select1 \"select * from ORDERS where CHANGED > '%LAST%'\";\n"
                             "BatchMove1 ORDERS \"\" batAppendUpdate;\n";
  const RunResult first = Run(script);
  ASSERT_EQ(first.exitCode, 0) << first.log;
  EXPECT_EQ(ReportValues(first.log, "Defined LAST="),
            std::vector<std::string>{"2024-05-01 08:00:00"});
  EXPECT_EQ(ReportValues(first.log, "AppendCount  : "), std::vector<std::string>{"1"});
  EXPECT_EQ(ReportValues(first.log, "UpdateCount  : "), std::vector<std::string>{"0"});

  const RunResult second = Run(script);
  ASSERT_EQ(second.exitCode, 0) << second.log;
  EXPECT_EQ(ReportValues(second.log, "Defined LAST="),
            std::vector<std::string>{"2024-05-02 09:30:00"});
  EXPECT_EQ(ReportValues(second.log, "AppendCount  : "), std::vector<std::string>{"0"});
  EXPECT_EQ(ReportValues(second.log, "UpdateCount  : "), std::vector<std::string>{"0"});
  EXPECT_EQ(Open(B(), "dst")->Count("ORDERS"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, DefineSelect, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
