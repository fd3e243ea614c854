// PacketBM from PostgreSQL into PostgreSQL over an integer and a bigint key: the packet
// bounds follow the key's type and every row arrives once.
#include <gtest/gtest.h>

#include "LogLines.h"
#include "PgCatalogFixture.h"

namespace tarlic::test {
namespace {

// Each test creates the same table on both servers, fills only the source, runs a packet move
// through Packets, then checks the logged bounds and compares the two tables in key order.
class PgPacketMove : public PgSourceTest {
 protected:
  // The select excludes Key1 and includes Key2, so a key on the bound shared by two packets is
  // read by the earlier one alone.
  RunResult Packets(const std::string& table, int size) {
    return RunFromSource("PrepareSelect1 Q \"select id, v from " + table +
                         " where id > :Key1 and id <= :Key2\";\n" + "PacketBM1 Q " + table +
                         " id " + std::to_string(size) + " " + table + " \"\" batAppend on on;\n");
  }
};

TEST_F(PgPacketMove, IntegerKeys) {
  const char* ddl = "create table src_int (id integer primary key, v text);";
  srcPg_->Exec(std::string(ddl) +
               "insert into src_int select i, 'row ' || i from generate_series(-3, 7) i;");
  pg_->Exec(ddl);
  const RunResult run = Packets("src_int", 5);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // With five rows per packet, -3 to 1 fill the first and 2 to 6 the second; 7 is left for the
  // last, whose upper bound is the integer maximum.
  EXPECT_EQ(
      LinesStartingWith(run.lines, "BatchMove "),
      (Texts{"BatchMove 1 (-2147483648, 1)", "BatchMove 2 (1, 6)", "BatchMove 3 (6, 2147483647)"}));
  EXPECT_EQ(pg_->Rows("select id, v from src_int order by id"),
            srcPg_->Rows("select id, v from src_int order by id"));
  // Equal tables could both be empty, so the count is pinned too: -3 to 7 inclusive is 11 rows.
  EXPECT_EQ(pg_->Scalar("select count(*) from src_int"), "11");
}

TEST_F(PgPacketMove, BigintKeysBeyondThirtyTwoBits) {
  const char* ddl = "create table src_big (id bigint primary key, v text);";
  // The lowest key is one above the first packet's exclusive lower bound, and the top key equals
  // the last packet's inclusive upper bound, so both are still selected.
  srcPg_->Exec(std::string(ddl) +
               "insert into src_big values (-9223372036854775806, 'lowest'), (-5, 'minus'),"
               " (4294967295, 'two32'), (4294967296, 'two32+1'), (9223372036854775807, 'top');");
  pg_->Exec(ddl);
  const RunResult run = Packets("src_big", 2);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(LinesStartingWith(run.lines, "BatchMove "),
            (Texts{"BatchMove 1 (-9223372036854775807, -5)", "BatchMove 2 (-5, 4294967296)",
                   "BatchMove 3 (4294967296, 9223372036854775807)"}));
  EXPECT_EQ(pg_->Rows("select id, v from src_big order by id"),
            srcPg_->Rows("select id, v from src_big order by id"));
}

}  // namespace
}  // namespace tarlic::test
