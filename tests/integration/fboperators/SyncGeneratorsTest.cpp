// SyncGenerators between two real Firebird databases, where Firebird differs from the other
// servers: a named generator that the source lacks fails the statement, and a generator
// reaches the very top of 64 bits. What every server shares (names, offset, max, direction,
// 64-bit values, the wrapped list) is in tests/conformance/CatalogGeneratorTest.cpp.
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

// An offset may take a generator to the very top of 64 bits, where a Firebird generator
// still stands (a MariaDB sequence ends one below it).
TEST_F(SyncGenerators, AnOffsetReachesTheLargest64BitValue) {
  Reset();
  Open("src.fdb")->Exec("set generator GEN_C to 7000000000");
  const RunResult run = Run(Script("SyncGenerators1 GEN_C 9223372029854775807;\n"));
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_TRUE(HasLines(run.lines, {"Syncronize 1 generators:", "GEN_C(9223372036854775807)"}))
      << run.log;
  EXPECT_EQ(Values("src.fdb", "GEN_ONLY_SRC"), (std::vector<int64_t>{120, 7, 7000000000, 3}));
  EXPECT_EQ(Values("dst.fdb", "GEN_ONLY_DST"),
            (std::vector<int64_t>{5, 50, 9223372036854775807, 9}));
}

// A named generator the source does not have fails the statement before anything is set.
TEST_F(SyncGenerators, AnUnknownSourceGeneratorFailsWithoutALine) {
  Reset();
  const RunResult run = Run(Script("SyncGenerators1 \"GEN_A,GEN_NOPE\";\n"));
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_TRUE(LinesStartingWith(run.lines, "Syncronize").empty()) << run.log;
  EXPECT_EQ(Values("dst.fdb", "GEN_ONLY_DST"), (std::vector<int64_t>{5, 50, 0, 9}));
}

}  // namespace
}  // namespace tarlic::test
