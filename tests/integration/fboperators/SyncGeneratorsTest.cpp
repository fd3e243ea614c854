// SyncGenerators between two real Firebird databases: which generators are set, to what,
// in which direction, and the "Syncronize" line with its wrapping.
#include <string>
#include <vector>

#include "FbOperatorsFixture.h"

namespace tarlic::test {
namespace {

class SyncGenerators : public FbOperatorsTest {
 protected:
  void SetUp() override {
    // GEN_ONLY_SRC has no counterpart on the destination: it can be neither read nor set
    // there.
    auto src = Create("src.fdb");
    src->ExecAll({"create generator GEN_A", "create generator GEN_B", "create generator GEN_C",
                  "create generator GEN_ONLY_SRC"});
    auto dst = Create("dst.fdb");
    dst->ExecAll({"create generator GEN_A", "create generator GEN_B", "create generator GEN_C",
                  "create generator GEN_ONLY_DST"});
  }

  void Reset() {
    Open("src.fdb")->ExecAll({"set generator GEN_A to 120", "set generator GEN_B to 7",
                              "set generator GEN_C to 1001", "set generator GEN_ONLY_SRC to 3"});
    Open("dst.fdb")->ExecAll({"set generator GEN_A to 5", "set generator GEN_B to 50",
                              "set generator GEN_C to 0", "set generator GEN_ONLY_DST to 9"});
  }

  // GEN_A, GEN_B, GEN_C and the own generator of `name`.
  std::vector<int64_t> Values(std::string_view name, std::string_view own) {
    auto db = Open(name);
    return {db->Generator("GEN_A"), db->Generator("GEN_B"), db->Generator("GEN_C"),
            db->Generator(own)};
  }

  std::string Script(const std::string& body) const {
    return ConnectLine(1, "src.fdb") + ConnectLine(2, "dst.fdb") + body;
  }
};

struct SyncCase {
  const char* statement;
  std::vector<std::string> lines;  // the head line and the list line
  std::vector<int64_t> src;        // GEN_A, GEN_B, GEN_C, GEN_ONLY_SRC afterwards
  std::vector<int64_t> dst;        // GEN_A, GEN_B, GEN_C, GEN_ONLY_DST afterwards
};

TEST_F(SyncGenerators, SetsTheOtherSideByNamesOffsetAndMax) {
  const std::vector<int64_t> src0 = {120, 7, 1001, 3};
  const std::vector<int64_t> dst0 = {5, 50, 0, 9};
  const std::vector<SyncCase> cases = {
      {"SyncGenerators1 *",
       {"Syncronize 3 generators:", "GEN_A(120), GEN_B(7), GEN_C(1001)"},
       src0,
       {120, 7, 1001, 9}},
      // Only "*" skips the list: an empty list is all generators as well.
      {"SyncGenerators1 \"\"",
       {"Syncronize 3 generators:", "GEN_A(120), GEN_B(7), GEN_C(1001)"},
       src0,
       {120, 7, 1001, 9}},
      {"SyncGenerators1 \"GEN_C,gen_a\" 10",
       {"Syncronize 2 generators:", "GEN_C(1011), gen_a(130)"},
       src0,
       {130, 50, 1011, 9}},
      {"SyncGenerators1 * abc",
       {"Syncronize 3 generators:", "GEN_A(120), GEN_B(7), GEN_C(1001)"},
       src0,
       {120, 7, 1001, 9}},
      // With max only a destination below the source moves; GEN_ONLY_SRC, unreadable on the
      // destination, is left alone.
      {"SyncGenerators1 * max",
       {"Syncronize 2 generators:", "GEN_A(120), GEN_C(1001)"},
       src0,
       {120, 50, 1001, 9}},
      {"SyncGenerators1 * max 5",
       {"Syncronize 2 generators:", "GEN_A(125), GEN_C(1006)"},
       src0,
       {125, 50, 1006, 9}},
      {"SyncGenerators1 * 5 max",
       {"Syncronize 2 generators:", "GEN_A(125), GEN_C(1006)"},
       src0,
       {125, 50, 1006, 9}},
      // The other direction: DB2 is the source.
      {"SyncGenerators2 \"GEN_A,GEN_B,GEN_C\"",
       {"Syncronize 3 generators:", "GEN_A(5), GEN_B(50), GEN_C(0)"},
       {5, 50, 0, 3},
       dst0},
      {"SyncGenerators2 * max",
       {"Syncronize 1 generators:", "GEN_B(50)"},
       {120, 50, 1001, 3},
       dst0},
      // Nothing to set: the list line is empty.
      {"SyncGenerators1 GEN_B max", {"Syncronize 0 generators:", ""}, src0, dst0},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.statement);
    Reset();
    const RunResult run = Run(Script(std::string(c.statement) + ";\n"));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(HasLines(run.lines, c.lines)) << run.log;
    EXPECT_EQ(Values("src.fdb", "GEN_ONLY_SRC"), c.src);
    EXPECT_EQ(Values("dst.fdb", "GEN_ONLY_DST"), c.dst);
  }
}

// Generators past 32 bits are read, compared, offset and set at their full width.
TEST_F(SyncGenerators, ValuesPast32BitsAreSyncedWhole) {
  const auto set = [&](std::string_view name, const std::vector<std::string>& values) {
    auto db = Open(name);
    const char* const gens[] = {"GEN_A", "GEN_B", "GEN_C"};
    for (size_t i = 0; i < values.size(); ++i)
      db->Exec(std::string("set generator ") + gens[i] + " to " + values[i]);
  };
  const std::vector<SyncCase> cases = {
      {"SyncGenerators1 *",
       {"Syncronize 3 generators:", "GEN_A(3000000000), GEN_B(5000000000), GEN_C(7000000000)"},
       {3000000000, 5000000000, 7000000000, 3},
       {3000000000, 5000000000, 7000000000, 9}},
      // The destination's GEN_B stands at 4000000000, below the source: it is moved. GEN_A
      // stands above the source and stays.
      {"SyncGenerators1 \"GEN_A,GEN_B\" max 3000000000",
       {"Syncronize 1 generators:", "GEN_B(8000000000)"},
       {3000000000, 5000000000, 7000000000, 3},
       {6000000000, 8000000000, 0, 9}},
      {"SyncGenerators1 GEN_C 9223372029854775807",
       {"Syncronize 1 generators:", "GEN_C(9223372036854775807)"},
       {3000000000, 5000000000, 7000000000, 3},
       {6000000000, 4000000000, 9223372036854775807, 9}},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.statement);
    Reset();
    set("src.fdb", {"3000000000", "5000000000", "7000000000"});
    set("dst.fdb", {"6000000000", "4000000000"});
    const RunResult run = Run(Script(std::string(c.statement) + ";\n"));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(HasLines(run.lines, c.lines)) << run.log;
    EXPECT_EQ(Values("src.fdb", "GEN_ONLY_SRC"), c.src);
    EXPECT_EQ(Values("dst.fdb", "GEN_ONLY_DST"), c.dst);
  }

  // A value that the offset takes past 64 bits fails before any generator is set.
  Reset();
  set("src.fdb", {"9223372036854775800"});
  const RunResult run = Run(Script("SyncGenerators1 \"GEN_B,GEN_A\" 10;\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("GEN_A: value 9223372036854775800 plus offset 10 does not fit"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(Values("dst.fdb", "GEN_ONLY_DST"), (std::vector<int64_t>{5, 50, 0, 9}));
}

// A named generator the source does not have fails the statement before anything is set.
TEST_F(SyncGenerators, AnUnknownSourceGeneratorFailsWithoutALine) {
  Reset();
  const RunResult run = Run(Script("SyncGenerators1 \"GEN_A,GEN_NOPE\";\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Syncronize").empty()) << run.log;
  EXPECT_EQ(Values("dst.fdb", "GEN_ONLY_DST"), (std::vector<int64_t>{5, 50, 0, 9}));
}

// Before an item that would take the line past 80 characters the line ends, after its ", ".
// The first line here is exactly 80 characters long.
TEST_F(SyncGenerators, LongListsWrapAtEightyColumns) {
  const std::vector<std::string> names = {"GENERATOR_NUMBER_001",  "GENERATOR_NUMBER_002",
                                          "GENERATOR_NUMBER_0003", "GENERATOR_NUMBER_004",
                                          "GENERATOR_NUMBER_005",  "GENERATOR_NUMBER_006",
                                          "GENERATOR_NUMBER_007"};
  {
    auto src = Open("src.fdb");
    auto dst = Open("dst.fdb");
    for (const std::string& name : names) {
      src->Exec("create generator " + name);
      src->Exec("set generator " + name + " to 100");
      dst->Exec("create generator " + name);
    }
  }
  const RunResult run = Run(Script("SyncGenerators1 \"" + JoinComma(names) + "\";\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::string first =
      "GENERATOR_NUMBER_001(100), GENERATOR_NUMBER_002(100), GENERATOR_NUMBER_0003(100)";
  ASSERT_EQ(first.size(), 80u);
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 7 generators:", first + ", ",
                                   "GENERATOR_NUMBER_004(100), GENERATOR_NUMBER_005(100), "
                                   "GENERATOR_NUMBER_006(100), ",
                                   "GENERATOR_NUMBER_007(100)"}))
      << run.log;
  EXPECT_EQ(Open("dst.fdb")->Generator("GENERATOR_NUMBER_007"), 100);
}

}  // namespace
}  // namespace tarlic::test
