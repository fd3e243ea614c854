// Names that the server reads as themselves only in double quotes (lower or mixed case, a
// blank, a reserved word) on a real Firebird database: each operator switches or sets
// exactly the object of that name, never the upper-case one an unquoted name would fold to.
#include <algorithm>
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"
#include "util/Strings.h"

namespace tarlic::test {
namespace {

using Texts = std::vector<std::string>;

// GT's triggers have upper-case namesakes on OTHER, which must stay on.
const Texts kTriggerSchema = {
    "create table GT (ID integer)",
    "create table OTHER (ID integer)",
    "create trigger \"trg_lower\" for GT active before insert as begin end",
    "create trigger \"Trg Space\" for GT active before update as begin end",
    "create trigger \"ORDER\" for GT active before delete as begin end",
    "create trigger \"TrgMixed\" for GT active after insert as begin end",
    "create trigger TRG_LOWER for OTHER active before insert as begin end",
    "create trigger TRGMIXED for OTHER active before insert as begin end",
};

// The names line in the order of the names, whatever order the catalogue listed them in.
Texts SortedNames(const std::string& line) {
  Texts names = Split(line, ',');
  std::sort(names.begin(), names.end());
  return names;
}

std::string LineAfter(const Texts& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() || it + 1 == lines.end() ? "<missing>" : *(it + 1);
}

TEST_F(FbOperatorsTest, TriggersAreSwitchedByTheirExactNames) {
  Create("dst.fdb")->ExecAll(kTriggerSchema);
  const Texts names = {"ORDER", "Trg Space", "TrgMixed", "trg_lower"};

  // The run named the four triggers of GT on the line after `line` and left them `state`
  // (1 inactive); OTHER's namesakes stayed on.
  const auto expect = [&](const RunResult& run, const std::string& line, char state) {
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(SortedNames(LineAfter(run.lines, line)), names) << run.log;
    auto db = Open("dst.fdb");
    Texts states;
    for (const std::string& name : names) states.push_back(name + "=" + state);
    EXPECT_EQ(db->TriggerStates("GT"), states);
    EXPECT_EQ(db->TriggerStates("OTHER"), (Texts{"TRGMIXED=0", "TRG_LOWER=0"}));
  };

  expect(Run(ConnectLine(2, "dst.fdb") + "RestoreTriggers off;\nUnactivate2 GT;\n"),
         "Unactivated 4 triggers  on table GT in DB2", '1');
  Open("dst.fdb")->ExecAll({"alter trigger \"trg_lower\" active",
                            "alter trigger \"Trg Space\" active", "alter trigger \"ORDER\" active",
                            "alter trigger \"TrgMixed\" active"});
  expect(Run(ConnectLine(2, "dst.fdb") + "Unactivate2 GT;\nActivate2 GT;\n"),
         "Activated 4 triggers  on table GT in DB2", '0');
}

// Keys whose own names, tables and columns need quotes, and one that needs none.
const Texts kKeySchema = {
    "create table \"parent\" (\"Id\" integer not null primary key)",
    "create table \"Child Tab\" (ID integer not null primary key, \"par id\" integer, "
    "constraint \"fk_lower\" foreign key (\"par id\") references \"parent\" (\"Id\") "
    "on delete cascade)",
    "create table CT2 (ID integer not null primary key, P_ID integer, "
    "constraint \"Fk Space\" foreign key (P_ID) references \"parent\" (\"Id\") "
    "on update cascade)",
    "create table CT3 (ID integer not null primary key, P_ID integer, \"Select\" integer, "
    "constraint \"ORDER\" foreign key (P_ID) references \"parent\" (\"Id\"), "
    "constraint \"FkMixed\" foreign key (\"Select\") references \"parent\" (\"Id\") "
    "on delete set null)",
    "create table UP (ID integer not null primary key, P_ID integer, "
    "constraint FK_UP foreign key (P_ID) references \"parent\" (\"Id\"))",
};

struct KeyCase {
  const char* written;  // as the script writes it
  const char* off;      // the statement the log shows
  const char* on;
};

TEST_F(FbOperatorsTest, ConstraintsAreFoundAndSwitchedByTheirExactNames) {
  auto db = Create("dst.fdb");
  db->ExecAll(kKeySchema);
  const Texts before = db->ForeignKeys();
  ASSERT_EQ(before.size(), 5u);
  db.reset();

  const std::vector<KeyCase> cases = {
      // No FK_LOWER: the key spelled exactly so.
      {"fk_lower", "ALTER TABLE \"Child Tab\" DROP CONSTRAINT \"fk_lower\"",
       "ALTER TABLE \"Child Tab\" ADD CONSTRAINT \"fk_lower\" FOREIGN KEY (\"par id\") "
       "REFERENCES \"parent\"(\"Id\") ON DELETE CASCADE"},
      {"\"Fk Space\"", "ALTER TABLE CT2 DROP CONSTRAINT \"Fk Space\"",
       "ALTER TABLE CT2 ADD CONSTRAINT \"Fk Space\" FOREIGN KEY (P_ID) REFERENCES "
       "\"parent\"(\"Id\") ON UPDATE CASCADE"},
      // Unquoted, the server reads it as ORDER, the upper-case key: a reserved word.
      {"order", "ALTER TABLE CT3 DROP CONSTRAINT \"ORDER\"",
       "ALTER TABLE CT3 ADD CONSTRAINT \"ORDER\" FOREIGN KEY (P_ID) REFERENCES "
       "\"parent\"(\"Id\")"},
      {"FkMixed", "ALTER TABLE CT3 DROP CONSTRAINT \"FkMixed\"",
       "ALTER TABLE CT3 ADD CONSTRAINT \"FkMixed\" FOREIGN KEY (\"Select\") REFERENCES "
       "\"parent\"(\"Id\") ON DELETE SET NULL"},
      // A plain name stays as written, and means the key the server reads it as.
      {"fk_Up", "ALTER TABLE UP DROP CONSTRAINT fk_Up",
       "ALTER TABLE UP ADD CONSTRAINT fk_Up FOREIGN KEY (P_ID) REFERENCES \"parent\"(\"Id\")"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string name = c.written;
    const RunResult run =
        Run(ConnectLine(2, "dst.fdb") + "Constraint2 " + name + " off;\n" +
            "Execute2 \"select 1 from RDB$DATABASE\";\nConstraint2 " + name + " on;\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(HasLines(run.lines, {c.off})) << run.log;
    EXPECT_TRUE(HasLines(run.lines, {c.on})) << run.log;
    EXPECT_EQ(Open("dst.fdb")->ForeignKeys(), before);
  }
}

TEST_F(FbOperatorsTest, GeneratorsAreReadAndSetByTheirExactNames) {
  const Texts generators = {"create generator GEN_A",         "create generator \"gen_a\"",
                            "create generator \"Gen Space\"", "create generator \"ORDER\"",
                            "create generator \"GenMixed\"",  "create generator \"lower_only\"",
                            "create generator \"счёт\""};
  auto src = Create("src.fdb");
  src->ExecAll(generators);
  src->ExecAll({"set generator GEN_A to 10", "set generator \"gen_a\" to 20",
                "set generator \"Gen Space\" to 30", "set generator \"ORDER\" to 40",
                "set generator \"GenMixed\" to 50", "set generator \"lower_only\" to 60",
                "set generator \"счёт\" to 70"});
  src.reset();
  Create("dst.fdb")->ExecAll(generators);
  const auto values = [this] {
    auto db = Open("dst.fdb");
    Texts text;
    for (const char* name : {"GEN_A", "\"gen_a\"", "\"Gen Space\"", "\"ORDER\"", "\"GenMixed\"",
                             "\"lower_only\"", "\"счёт\""})
      text.push_back(std::to_string(db->Generator(name)));
    return text;
  };

  const std::string connect = ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb");
  const RunResult all = Run(connect + "SyncGenerators1 *;\n");
  ASSERT_EQ(all.exitCode, 0) << all.log;
  // The list names each generator as the server reads it: quoted where it must be.
  EXPECT_TRUE(HasLines(all.lines, {"Syncronize 7 generators:"})) << all.log;
  for (const char* item : {"GEN_A(10)", "\"gen_a\"(20)", "\"Gen Space\"(30)", "\"ORDER\"(40)",
                           "\"GenMixed\"(50)", "\"lower_only\"(60)", "\"счёт\"(70)"})
    EXPECT_NE(all.log.find(item), std::string::npos) << item << "\n" << all.log;
  EXPECT_EQ(values(), (Texts{"10", "20", "30", "40", "50", "60", "70"}));

  // Named in the script: as the server reads the name unquoted when it has that generator
  // (gen_a is GEN_A), else the one spelled exactly so.
  const RunResult named =
      Run(connect + "SyncGenerators1 gen_a,order,lower_only,GenMixed,счёт 100;\n");
  ASSERT_EQ(named.exitCode, 0) << named.log;
  EXPECT_TRUE(
      HasLines(named.lines, {"Syncronize 5 generators:",
                             "gen_a(110), order(140), lower_only(160), GenMixed(150), счёт(170)"}))
      << named.log;
  EXPECT_EQ(values(), (Texts{"110", "20", "30", "140", "150", "160", "170"}));
}

}  // namespace
}  // namespace tarlic::test
