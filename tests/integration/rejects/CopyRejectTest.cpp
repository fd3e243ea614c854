// A copy (batCopy) keeps what the destination refuses in the reject file as the other modes
// do, although its rows come from the comparison's sorted runs rather than from the source's
// current row: the refused insert and update under the source's columns, the paired values
// exactly as read, NULL in the source column no field takes. The delete the destination
// refuses has no source row: a problem in the log, not in the file.
#include <cctype>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

const std::string kBlob("\xde\xad\0\xbe", 4);

// The destination's backend, the rows per batch (1: row by row) and whether the copy runs in
// packets on two workers.
using Case = std::tuple<const char*, const char*, bool>;

class CopyRejectTest : public E2ETest, public ::testing::WithParamInterface<Case> {
 protected:
  const Backend& To() const { return BackendNamed(std::get<0>(GetParam())); }
  bool Postgres() const { return std::string(std::get<0>(GetParam())) == "Postgres"; }

  void SetUp() override {
    TARLIC_REQUIRE_BACKEND(To());
    ::setenv("TARLIC_BATCH_ROWS", std::get<1>(GetParam()), 1);
    // NOTE comes second and no field takes it: the file's columns follow the source, not
    // the parameters.
    auto source = Open(Sqlite(), "src", true);
    source->Exec(
        "create table SRC (ID integer primary key, NOTE varchar(20), NAME varchar(20),"
        " AMOUNT decimal(18,4), DATA blob)");
    const auto add = [&](int id, Value name, const char* amount, Value data) {
      source->Exec("insert into SRC values (?, 'note', ?, ?, ?)",
                   {Int(id), std::move(name), Dec(amount), std::move(data)});
    };
    add(1, Text("same"), "1.0000", Bin(kBlob));                            // equal: not written
    add(2, Text("changed"), "-12345678901234.5672", Bin(kBlob + "\x02"));  // update refused
    add(3, Null(), "-12345678901234.5673", Null());                        // insert refused
    add(5, Text("new"), "5.0000", Null());                                 // inserted

    auto dest = Open(To(), "dst", true);
    // SQLite keeps a decimal of 18 digits as its text, which no number compares below.
    dest->Exec(std::string("create table T (ID integer not null primary key, NAME varchar(20),"
                           " AMOUNT numeric(18,4) check (") +
               (Postgres() ? "AMOUNT >= 0) , DATA bytea)"
                           : "cast(AMOUNT as text) not like '-%'), DATA blob)"));
    dest->Exec("insert into T values (1, 'same', 1, ?)", {Bin(kBlob)});
    dest->Exec("insert into T values (2, 'old', 2, null)");
    // Row 4 is not in the source, and its delete is refused.
    dest->Exec("insert into T values (4, 'held', 4, null)");
    if (Postgres()) {
      dest->Exec("create table HOLD (ID integer references T (ID))");
      dest->Exec("insert into HOLD values (4)");
    } else {
      dest->Exec(
          "create trigger HOLD before delete on T when old.ID = 4"
          " begin select raise(abort, 'row 4 is held'); end");
    }
  }
  void TearDown() override { ::unsetenv("TARLIC_BATCH_ROWS"); }

  RunResult Copy() {
    const std::string map = "\"ID,NAME,AMOUNT,DATA\"";
    std::string script = "Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" +
                         Url(To(), "dst") + "\";\nRejects rejects.db;\n";
    if (std::get<2>(GetParam()))
      script +=
          "Workers 2;\nPrepareSelect1 Q \"select ID, NOTE, NAME, AMOUNT, DATA from SRC"
          " where ID > :Key1 and ID <= :Key2\";\nPacketBM1 Q SRC ID 2 T " +
          map + " batCopy off off;\n";
    else
      script += "Select1 \"select ID, NOTE, NAME, AMOUNT, DATA from SRC\";\nBatchMove1 T " + map +
                " batCopy off off;\n";
    return Run(script);
  }
};

TEST_P(CopyRejectTest, RefusedInsertAndUpdateAreKeptExactlyARefusedDeleteIsNot) {
  const RunResult run = Copy();
  ASSERT_EQ(run.exitCode, 2) << run.log;
  // SQLite takes one writer at a time: its packets go in turn, each with its own report.
  const auto total = [&](const char* label) {
    int sum = 0;
    for (const std::string& value : ReportValues(run.log, label)) sum += std::stoi(value);
    return sum;
  };
  EXPECT_EQ(total("AppendCount  : "), 1) << run.log;
  EXPECT_EQ(total("UpdateCount  : "), 0);
  EXPECT_EQ(total("DeleteCount  : "), 0);
  EXPECT_EQ(total("ProblemCount : "), 3);
  // PostgreSQL names the key in lower case.
  std::string log = run.log;
  for (char& c : log) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* key : {"ID=2; ", "ID=3; ", "ID=4; "})
    EXPECT_NE(log.find(key), std::string::npos) << key << "\n" << run.log;

  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = Path("rejects.db");
  Db rejects(params);
  // The source's columns in the source's order, then the two of the file.
  std::vector<std::string> columns;
  for (const Row& row : rejects.Query("select name from pragma_table_info('T') order by cid"))
    columns.push_back(row.at(0).asText());
  EXPECT_EQ(columns, (std::vector<std::string>{"ID", "NOTE", "NAME", "AMOUNT", "DATA",
                                               "REJECT_REASON", "REJECTED_AT"}));
  const std::vector<Row> rows = rejects.Query(
      "select ID, NOTE, NAME, AMOUNT, DATA, typeof(ID), typeof(DATA),"
      " REJECT_REASON like '%check%', REJECTED_AT is not null from T order by ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{Int(2), Null(), Text("changed"), Text("-12345678901234.5672"),
                          Bin(kBlob + "\x02"), Text("integer"), Text("blob"), Int(1), Int(1)}));
  EXPECT_EQ(rows[1], (Row{Int(3), Null(), Null(), Text("-12345678901234.5673"), Null(),
                          Text("integer"), Text("null"), Int(1), Int(1)}));
}

INSTANTIATE_TEST_SUITE_P(Destinations, CopyRejectTest,
                         ::testing::Values(Case{"Sqlite", "1", false}, Case{"Sqlite", "7", false},
                                           Case{"Postgres", "1", false},
                                           Case{"Postgres", "7", false}, Case{"Sqlite", "7", true},
                                           Case{"Postgres", "7", true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(std::get<0>(info.param)) +
                                  (std::get<2>(info.param)             ? "Packets"
                                   : std::get<1>(info.param)[0] == '1' ? "RowByRow"
                                                                       : "Batched");
                         });

}  // namespace
}  // namespace tarlic::test
