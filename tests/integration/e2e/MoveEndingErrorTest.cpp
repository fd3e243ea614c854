// A refusal that every row would meet (a read-only database, a missing permission, a full
// database) ends the move at once as an error, logged once, with the report counting what
// was committed; a refusal of one row's values stays a problem row of a run with warnings.
#include <ibase.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "E2EFixture.h"

namespace tarlic::test {
namespace {

const std::string kError = "************** Work completed with ERROR **************";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What gfix -mode read_only does, through the attach parameters; needs the only attachment.
void MakeFirebirdReadOnly(const std::string& path) {
  const std::string user = "SYSDBA";
  std::string dpb{static_cast<char>(isc_dpb_version1), static_cast<char>(isc_dpb_user_name),
                  static_cast<char>(user.size())};
  dpb += user;
  dpb += {static_cast<char>(isc_dpb_set_db_readonly), 1, 1};
  ISC_STATUS_ARRAY status = {};
  isc_db_handle db = 0;
  isc_attach_database(status, 0, path.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
  ASSERT_FALSE(status[0] == 1 && status[1] != 0) << "cannot make " << path << " read-only";
  isc_detach_database(status, &db);
}

class MoveEndingError : public E2ETest {
 protected:
  static constexpr int kRows = 60;

  void SetUp() override {
    auto source = Open(Sqlite(), "src", true);
    source->Exec("create table SRC (ID integer primary key, NAME varchar(600))");
    for (int id = 1; id <= kRows; ++id)
      source->Exec("insert into SRC values (?,?)",
                   {Int(id), Text(std::string(500, 'a' + id % 26))});
  }

  void MakeDestination(const Backend& backend) {
    Open(backend, "dst", true)
        ->Exec("create table T (ID integer not null primary key, NAME varchar(600))");
  }

  // Connects, sets a packet size, runs `prelude` on the destination and moves every source
  // row with problems not ending the move.
  RunResult Move(const std::string& destUrl, const std::string& prelude = {}) {
    return Run("Connect1 \"" + Url(Sqlite(), "src") + "\";\nConnect2 \"" + destUrl +
               "\";\nCommitCount 10;\n" + prelude +
               "Select1 \"select * from SRC order by ID\";\n"
               "BatchMove1 T \"\" batAppend off off;\n");
  }
};

struct RefusalCase {
  const char* name;
  const Backend& backend;
  std::function<std::string()> arrange;  // returns the destination's URL
  const char* prelude;
  const char* refusal;
};

TEST_F(MoveEndingError, ARefusalOfEveryRowEndsTheMoveOnce) {
  const RefusalCase cases[] = {
      {"Firebird read-only database", Firebird(),
       [this] {
         MakeDestination(Firebird());
         MakeFirebirdReadOnly(Path("dst.fdb"));
         return Url(Firebird(), "dst");
       },
       "", "attempted update on read-only database"},
      {"Firebird user without INSERT permission", Firebird(),
       [this] {
         MakeDestination(Firebird());
         Open(Firebird(), "dst")->Exec("grant select on T to READER");
         // The embedded engine trusts the user name and applies its SQL rights.
         return "zdbc:firebird-3.0:///" + Path("dst.fdb") + "?UID=READER;PWD=" + Password();
       },
       "", "no permission for INSERT access to TABLE T"},
      {"SQLite connection that may not write", Sqlite(),
       [this] {
         MakeDestination(Sqlite());
         return Url(Sqlite(), "dst");
       },
       "Execute2 \"PRAGMA query_only = ON\";\n", "attempt to write a readonly database"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = c.arrange();
    const RunResult run = Move(url, c.prelude);
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_NE(run.out.find(kError), std::string::npos) << run.out;
    EXPECT_EQ(Occurrences(run.log, c.refusal), 1u) << run.log;
    EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"0"}) << run.log;
    EXPECT_EQ(ReportValues(run.log, "AppendCount  : "), std::vector<std::string>{"0"}) << run.log;
    std::remove(c.backend.Params(dir_, "dst").database.c_str());
  }
}

// SQLite refuses to grow the file past max_page_count: the packets that fit stay, the move
// ends at the first row that does not, and the report counts exactly the rows that landed.
TEST_F(MoveEndingError, AFullDatabaseEndsTheMoveAndTheReportCountsWhatLanded) {
  MakeDestination(Sqlite());
  const int64_t pages = Open(Sqlite(), "dst")->Query("pragma page_count").at(0).at(0).asInt();
  const RunResult run =
      Move(Url(Sqlite(), "dst"),
           "Execute2 \"PRAGMA max_page_count = " + std::to_string(pages + 4) + "\";\n");
  EXPECT_EQ(run.exitCode, 1) << run.log;
  EXPECT_EQ(Occurrences(run.log, "database or disk is full"), 1u) << run.log;
  EXPECT_EQ(ReportValues(run.log, "ProblemCount : "), std::vector<std::string>{"0"}) << run.log;

  const int64_t landed = Open(Sqlite(), "dst")->Count("T");
  EXPECT_GT(landed, 0);
  EXPECT_LT(landed, kRows);
  EXPECT_EQ(ReportValues(run.log, "AppendCount  : "),
            std::vector<std::string>{std::to_string(landed)})
      << run.log;
}

}  // namespace
}  // namespace tarlic::test
