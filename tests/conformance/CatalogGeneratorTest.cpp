// SyncGenerators between two databases of the same server: which generators (sequences) are
// read and set, to what, in which direction, with an offset and max, at their full 64 bits,
// and the "Syncronize" line with its wrapping, on every server that has generators.
#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "DriverRows.h"

namespace tarlic::test {
namespace {

// The generators both databases have; each has one of its own besides, which the other
// side can neither read nor set.
const char* const kShared[] = {"GEN_A", "GEN_B", "GEN_C"};

struct SyncCase {
  // Statements that do the same.
  std::vector<const char*> statements;
  // The head line and the list line, the names in the list as the script wrote them, or as
  // the catalogue spells them where the script wrote none.
  std::vector<std::string> lines;
  bool catalogueNames;
  std::vector<int64_t> src;  // GEN_A, GEN_B, GEN_C, GEN_ONLY_SRC afterwards
  std::vector<int64_t> dst;  // GEN_A, GEN_B, GEN_C, GEN_ONLY_DST afterwards
};

class CatalogGeneratorTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    if (!Ready()) return;
    src_ = CreateDb("src");
    for (auto [db, own] : {std::pair{src_.get(), "GEN_ONLY_SRC"}, {dst_.get(), "GEN_ONLY_DST"}}) {
      std::vector<std::string> ddl;
      for (const char* name : kShared) ddl.push_back(Hooks().CreateGenerator(name));
      ddl.push_back(Hooks().CreateGenerator(own));
      Exec(*db, ddl);
    }
  }

  // Sets GEN_A, GEN_B, ... and then the database's own generator, as far as `values` goes.
  void Set(const TestDatabase& db, const char* own, const std::vector<int64_t>& values) const {
    std::vector<std::string> statements;
    for (size_t i = 0; i < values.size(); ++i)
      statements.push_back(Hooks().SetGenerator(i < 3 ? kShared[i] : own, values[i]));
    Exec(db, statements);
  }
  void Reset() const {
    Set(*src_, "GEN_ONLY_SRC", {120, 7, 1001, 3});
    Set(*dst_, "GEN_ONLY_DST", {5, 50, 1, 9});
  }

  // Where each generator stands: the value before the next one it hands out (drawn here).
  std::vector<int64_t> Standing(const TestDatabase& db,
                                const std::vector<std::string>& names) const {
    auto connection = db.Connect();
    std::vector<int64_t> values;
    for (const std::string& name : names)
      values.push_back(QueryRows(*connection, Hooks().NextValue(name)).at(0).at(0).asInt() - 1);
    return values;
  }
  // GEN_A, GEN_B, GEN_C and the database's own.
  std::vector<int64_t> Values(const TestDatabase& db, const char* own) const {
    return Standing(db, {"GEN_A", "GEN_B", "GEN_C", own});
  }

  RunResult Sync(const std::string& statement) const { return Run(statement + ";\n", src_.get()); }

  // Runs each statement of the case on the generators as `reset` leaves them.
  template <typename Reset>
  void Check(const SyncCase& c, Reset reset) const {
    for (const char* statement : c.statements) {
      SCOPED_TRACE(statement);
      reset();
      const RunResult run = Sync(statement);
      ASSERT_EQ(run.exitCode, 0) << run.log;
      const std::vector<std::string> lines = {
          c.lines[0], c.catalogueNames ? B().Unquoted(c.lines[1]) : c.lines[1]};
      EXPECT_TRUE(HasLines(run.lines, lines)) << run.log;
      EXPECT_EQ(Values(*src_, "GEN_ONLY_SRC"), c.src);
      EXPECT_EQ(Values(*dst_, "GEN_ONLY_DST"), c.dst);
    }
  }

  std::unique_ptr<TestDatabase> src_;
};

TEST_P(CatalogGeneratorTest, SetsTheOtherSideByNamesOffsetAndMax) {
  const std::vector<int64_t> src0 = {120, 7, 1001, 3};
  const std::vector<int64_t> dst0 = {5, 50, 1, 9};
  const std::vector<SyncCase> cases = {
      // Only "*" skips the list: an empty list is all generators as well. The generator of
      // the source alone is neither set nor listed.
      {{"SyncGenerators1 *", "SyncGenerators1 \"\"", "SyncGenerators1 * abc"},
       {"Syncronize 3 generators:", "GEN_A(120), GEN_B(7), GEN_C(1001)"},
       true,
       src0,
       {120, 7, 1001, 9}},
      {{"SyncGenerators1 \"GEN_C,gen_a\" 10"},
       {"Syncronize 2 generators:", "GEN_C(1011), gen_a(130)"},
       false,
       src0,
       {130, 50, 1011, 9}},
      // With max only a destination below the source moves.
      {{"SyncGenerators1 * max"},
       {"Syncronize 2 generators:", "GEN_A(120), GEN_C(1001)"},
       true,
       src0,
       {120, 50, 1001, 9}},
      {{"SyncGenerators1 * max 5", "SyncGenerators1 * 5 max"},
       {"Syncronize 2 generators:", "GEN_A(125), GEN_C(1006)"},
       true,
       src0,
       {125, 50, 1006, 9}},
      // The other direction: DB2 is the source.
      {{"SyncGenerators2 \"GEN_A,GEN_B,GEN_C\""},
       {"Syncronize 3 generators:", "GEN_A(5), GEN_B(50), GEN_C(1)"},
       false,
       {5, 50, 1, 3},
       dst0},
      {{"SyncGenerators2 * max"},
       {"Syncronize 1 generators:", "GEN_B(50)"},
       true,
       {120, 50, 1001, 3},
       dst0},
      // Nothing to set: the list line is empty.
      {{"SyncGenerators1 GEN_B max"}, {"Syncronize 0 generators:", ""}, false, src0, dst0},
  };
  for (const SyncCase& c : cases) Check(c, [&] { Reset(); });
}

// Generators past 32 bits are read, compared, offset and set at their full width.
TEST_P(CatalogGeneratorTest, ValuesPast32BitsAreSyncedWhole) {
  const std::vector<SyncCase> cases = {
      {{"SyncGenerators1 *"},
       {"Syncronize 3 generators:", "GEN_A(3000000000), GEN_B(5000000000), GEN_C(7000000000)"},
       true,
       {3000000000, 5000000000, 7000000000, 3},
       {3000000000, 5000000000, 7000000000, 9}},
      // The destination's GEN_B stands at 4000000000, below the source: it is moved. GEN_A
      // stands above the source and stays.
      {{"SyncGenerators1 \"GEN_A,GEN_B\" max 3000000000"},
       {"Syncronize 1 generators:", "GEN_B(8000000000)"},
       false,
       {3000000000, 5000000000, 7000000000, 3},
       {6000000000, 8000000000, 1, 9}},
  };
  for (const SyncCase& c : cases)
    Check(c, [&] {
      Reset();
      Set(*src_, "GEN_ONLY_SRC", {3000000000, 5000000000, 7000000000});
      Set(*dst_, "GEN_ONLY_DST", {6000000000, 4000000000});
    });

  // A value that the offset takes past 64 bits fails before any generator is set.
  Reset();
  Set(*src_, "GEN_ONLY_SRC", {9223372036854775800});
  const RunResult run = Sync("SyncGenerators1 \"GEN_B,GEN_A\" 10");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_NE(run.log.find("GEN_A: value 9223372036854775800 plus offset 10 does not fit"),
            std::string::npos)
      << run.log;
  EXPECT_EQ(Values(*dst_, "GEN_ONLY_DST"), (std::vector<int64_t>{5, 50, 1, 9}));
}

// Before an item that would take the line past 80 characters the line ends, after its ", ".
// The first line here is exactly 80 characters long.
TEST_P(CatalogGeneratorTest, LongListsWrapAtEightyColumns) {
  const std::vector<std::string> names = {"GENERATOR_NUMBER_001",  "GENERATOR_NUMBER_002",
                                          "GENERATOR_NUMBER_0003", "GENERATOR_NUMBER_004",
                                          "GENERATOR_NUMBER_005",  "GENERATOR_NUMBER_006",
                                          "GENERATOR_NUMBER_007"};
  std::vector<std::string> ddl, set;
  std::string list;
  for (const std::string& name : names) {
    ddl.push_back(Hooks().CreateGenerator(name));
    set.push_back(Hooks().SetGenerator(name, 100));
    list += (list.empty() ? "" : ",") + name;
  }
  Exec(*src_, ddl);
  Exec(*src_, set);
  Exec(*dst_, ddl);
  const RunResult run = Sync("SyncGenerators1 \"" + list + "\"");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::string first =
      "GENERATOR_NUMBER_001(100), GENERATOR_NUMBER_002(100), GENERATOR_NUMBER_0003(100)";
  ASSERT_EQ(first.size(), 80u);
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 7 generators:", first + ", ",
                                   "GENERATOR_NUMBER_004(100), GENERATOR_NUMBER_005(100), "
                                   "GENERATOR_NUMBER_006(100), ",
                                   "GENERATOR_NUMBER_007(100)"}))
      << run.log;
  EXPECT_EQ(Standing(*dst_, {"GENERATOR_NUMBER_007"}), std::vector<int64_t>{100});
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogGeneratorTest, ::testing::ValuesIn(Backends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
