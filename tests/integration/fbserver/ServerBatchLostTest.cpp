// A move through the server whose destination attachment is cut while the rows go in
// batches, or row by row: the move ends with the failure (exit 1), promptly, and the rows it counts
// as moved are exactly those in the destination, as read, up to the last commit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DriverRows.h"
#include "LogLines.h"
#include "ScopedEnv.h"
#include "ScriptRun.h"
#include "ServerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

class FirebirdServerBatchLost : public FirebirdServerFixture {
 protected:
  std::string Url(const std::string& name, bool create = false) const {
    std::string url = "zdbc:firebird-3.0://" + server_ + "/" + dir_.File(name) + "?UID=" + user_ +
                      ";PWD=" + password_;
    return create ? url + ";create=true" : url;
  }
};

constexpr int kRows = 400000;
constexpr int kCommitCount = 50000;

TEST_F(FirebirdServerBatchLost, ConnectionCutMidBatchEndsTheMoveWithNoRowCountedThatDidNotLand) {
  const std::string ddl =
      "create table T (ID integer not null primary key, NAME varchar(40), AMOUNT "
      "numeric(18,4))";
  {
    auto source = Open("src.fdb", true);
    ExecSql(*source, ddl);
    ExecSql(*source,
            "execute block as declare i integer = 1; begin while (i <= " + std::to_string(kRows) +
                ") do begin insert into T values (:i, 'name ' || :i, :i * 1.25); i = i + 1; "
                "end end");
  }
  // Batched as the mover chooses, and row by row.
  for (const std::string batchRows : {"", "1"}) {
    SCOPED_TRACE("TARLIC_BATCH_ROWS=" + batchRows);
    const ScopedEnv rows{"TARLIC_BATCH_ROWS", batchRows};  // empty: the mover's own choice
    const std::string dst = "dst" + batchRows + ".fdb";
    auto watcher = Open(dst, true);
    ExecSql(*watcher, ddl);

    auto move = std::async(std::launch::async, [&] {
      return RunScriptIn(TARLIC_BINARY, dir_,
                         "Connect1 \"" + Url("src.fdb") + "\";\nConnect2 \"" + Url(dst) +
                             "\";\nCommitCount " + std::to_string(kCommitCount) +
                             ";\nSelect1 \"select * from T order by ID\";\n"
                             "BatchMove1 T \"\" batAppend off off;\n");
    });

    // Between the first and the second commit, in the middle of a transaction's batches,
    // every other attachment to the destination is cut: the move's own.
    bool cut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!cut && std::chrono::steady_clock::now() < deadline &&
           move.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      const std::vector<Row> inserted =
          QueryRows(*watcher,
                    "select coalesce(sum(r.mon$record_inserts), 0) from mon$attachments a join "
                    "mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
                    "where a.mon$attachment_id <> current_connection");
      if (inserted.at(0).at(0).asInt() >= kCommitCount + kCommitCount / 2) {
        ExecSql(*watcher,
                "delete from mon$attachments where mon$attachment_id <> current_connection");
        cut = true;
      }
    }
    const RunResult run = move.get();
    ASSERT_TRUE(cut) << "the move ended before the cut: " << run.log;

    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.log.find("connection shutdown"), std::string::npos) << run.log;
    const std::vector<Row> landed = QueryRows(*watcher, "select * from T order by ID");
    // Whole commits only, exactly the first rows read, and counted as they landed.
    EXPECT_GE(landed.size(), static_cast<size_t>(kCommitCount));
    EXPECT_LT(landed.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(landed.size() % kCommitCount, 0u) << landed.size();
    auto source = Open("src.fdb");
    EXPECT_EQ(landed, QueryRows(*source, "select first " + std::to_string(landed.size()) +
                                             " * from T order by ID"));
    EXPECT_EQ(ValuesAfter(run.lines, "AppendCount  : "),
              std::vector<std::string>{std::to_string(landed.size())})
        << run.log;
  }
}

}  // namespace
}  // namespace tarlic::test
