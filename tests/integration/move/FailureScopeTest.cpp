// The scope the drivers give their failures on real databases, which decides whether a
// failed row is a problem row or the end of a move: the row's own refusals, the object's
// refusal of every row, and a connection that is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DriverRows.h"
#include "ScratchDir.h"
#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic::test {
namespace {

// Without `create` the property is left out, so the call opens a file that an earlier connection
// made. The user can be changed because a permission failure needs somebody other than the one who
// created the tables.
std::unique_ptr<driver::Connection> OpenFirebird(const std::string& path, bool create,
                                                 const std::string& user = "SYSDBA") {
  driver::ConnectParams params;
  params.protocol = "firebird-3.0";
  params.database = path;
  params.user = user;
  params.password = "not-checked-by-the-embedded-engine";
  if (create) params.properties.emplace_back("create", "true");
  return driver::OpenFirebirdConnection(params);
}

std::unique_ptr<driver::Connection> OpenSqlite(const std::string& path, bool create) {
  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = path;
  if (create) params.properties.emplace_back("create", "true");
  return driver::OpenSqliteConnection(params);
}

// Gives the scope as text so that a mismatch prints "Row" against "Object" and not bare enum
// values. The switch has no default, which lets a compiler warn when an enumerator is added; a
// value outside the enum falls through to "?".
const char* ScopeName(FailureScope scope) {
  switch (scope) {
    case FailureScope::Row:
      return "Row";
    case FailureScope::Object:
      return "Object";
    case FailureScope::Connection:
      return "Connection";
  }
  return "?";
}

struct ScopeCase {
  const char* name;
  FailureScope expected;
  // Fails on a fresh database of the folder that holds T (ID primary key, N not null).
  std::function<void(const ScratchDir&)> fail;
};

class FailureScopeTest : public ::testing::Test {
 protected:
  // Runs one case in its own folder and checks three views of the same failure: scope, rowOnly()
  // and the exception's class. A case that returns normally is reported as "no failure". An
  // exception that is not a DatabaseError leaves Check and ends the whole test, so later cases do
  // not run.
  void Check(const ScopeCase& c) {
    SCOPED_TRACE(c.name);
    // Declared outside the try so that the folder outlives the connections, which the case
    // destroys as it unwinds.
    ScratchDir dir;
    try {
      c.fail(dir);
      ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
      EXPECT_STREQ(ScopeName(e.scope()), ScopeName(c.expected)) << e.what();
      EXPECT_EQ(e.rowOnly(), c.expected == FailureScope::Row);
      // Holds in both directions: a lost connection must arrive as ConnectionLost, and no other
      // scope may. Catching by reference keeps the dynamic type this cast needs.
      EXPECT_EQ(dynamic_cast<const ConnectionLost*>(&e) != nullptr,
                c.expected == FailureScope::Connection)
          << e.what();
    }
  }
};

// The row with ID 1 is there for the duplicate key case; the others insert ID 2, so the key cannot
// be what is refused.
std::unique_ptr<driver::Connection> FirebirdWithTable(const ScratchDir& dir) {
  auto db = OpenFirebird(dir.File("t.fdb"), true);
  ExecSql(*db, "create table T (ID integer not null primary key, N varchar(5) not null)");
  ExecSql(*db, "insert into T values (1, 'one')");
  return db;
}

// The SQLite list has no case for an overlong string, because SQLite does not enforce the length
// in varchar(5).
std::unique_ptr<driver::Connection> SqliteWithTable(const ScratchDir& dir) {
  auto db = OpenSqlite(dir.File("t.db"), true);
  ExecSql(*db, "create table T (ID integer not null primary key, N varchar(5) not null)");
  ExecSql(*db, "insert into T values (1, 'one')");
  return db;
}

TEST_F(FailureScopeTest, Firebird) {
  const ScopeCase cases[] = {
      {"duplicate key", FailureScope::Row,
       [](const ScratchDir& dir) {
         ExecSql(*FirebirdWithTable(dir), "insert into T values (1, 'a')");
       }},
      {"null in a NOT NULL column", FailureScope::Row,
       [](const ScratchDir& dir) {
         ExecSql(*FirebirdWithTable(dir), "insert into T values (2, null)");
       }},
      {"string too long", FailureScope::Row,
       [](const ScratchDir& dir) {
         // Twelve characters for a column of five.
         ExecSql(*FirebirdWithTable(dir), "insert into T values (2, 'far too long')");
       }},
      {"table missing", FailureScope::Object,
       [](const ScratchDir& dir) {
         ExecSql(*FirebirdWithTable(dir), "insert into NOPE values (2, 'a')");
       }},
      {"no permission", FailureScope::Object,
       [](const ScratchDir& dir) {
         // The returned connection is dropped at once; only the file is wanted, and the next
         // statement opens it again as READER, who was granted nothing on T.
         FirebirdWithTable(dir);
         ExecSql(*OpenFirebird(dir.File("t.fdb"), false, "READER"),
                 "insert into T values (2, 'a')");
       }},
      // The other attachment is ended through the monitoring tables, as a DBA would.
      {"attachment killed", FailureScope::Connection,
       [](const ScratchDir& dir) {
         auto admin = FirebirdWithTable(dir);
         auto victim = OpenFirebird(dir.File("t.fdb"), false);
         // The victim must report its own id, since current_connection names the attachment that
         // asks.
         const int64_t id =
             QueryRows(*victim, "select current_connection from rdb$database").at(0).at(0).asInt();
         ExecSql(*admin, "delete from mon$attachments where mon$attachment_id = ?", {Int(id)});
         // The row itself is valid, so only the ended attachment can make this fail.
         ExecSql(*victim, "insert into T values (2, 'a')");
       }},
  };
  for (const ScopeCase& c : cases) Check(c);
}

TEST_F(FailureScopeTest, Sqlite) {
  const ScopeCase cases[] = {
      {"duplicate key", FailureScope::Row,
       [](const ScratchDir& dir) {
         ExecSql(*SqliteWithTable(dir), "insert into T values (1, 'a')");
       }},
      {"null in a NOT NULL column", FailureScope::Row,
       [](const ScratchDir& dir) {
         ExecSql(*SqliteWithTable(dir), "insert into T values (2, null)");
       }},
      {"connection that may not write", FailureScope::Object,
       [](const ScratchDir& dir) {
         auto db = SqliteWithTable(dir);
         ExecSql(*db, "pragma query_only = on");
         ExecSql(*db, "insert into T values (2, 'a')");
       }},
      {"file full", FailureScope::Object,
       [](const ScratchDir& dir) {
         auto db = SqliteWithTable(dir);
         const int64_t pages = QueryRows(*db, "pragma page_count").at(0).at(0).asInt();
         // Capping the file at its present page count means it cannot grow. The first later
         // statement that needs a new page throws and ends the case; the loop's 100 rows of 4000
         // characters are just an upper bound.
         ExecSql(*db, "pragma max_page_count = " + std::to_string(pages));
         ExecSql(*db, "create table BIG (X text)");
         for (int i = 0; i < 100; ++i)
           ExecSql(*db, "insert into BIG values (?)", {Text(std::string(4000, 'x'))});
       }},
  };
  for (const ScopeCase& c : cases) Check(c);
}

}  // namespace
}  // namespace tarlic::test
