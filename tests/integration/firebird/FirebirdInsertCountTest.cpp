// A single-row insert reports its row without asking the server; every other insert form
// still reports what the server counted. Each case runs twice on one prepared statement,
// as the mover runs it.
#include "FirebirdFixture.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

TEST_F(FirebirdTest, InsertFormsReportTheRowsTheyStore) {
  exec("CREATE TABLE T (ID INTEGER, S VARCHAR(5) DEFAULT 'd')");
  exec("CREATE TABLE AUDIT (ID INTEGER)");
  exec(
      "CREATE TRIGGER T_AI FOR T AFTER INSERT AS "
      "BEGIN INSERT INTO AUDIT VALUES (NEW.ID); INSERT INTO AUDIT VALUES (NEW.ID); END");
  // A view that stores nothing: the server still counts the insert as one row.
  exec("CREATE VIEW V (ID, S) AS SELECT DISTINCT ID, S FROM T");
  exec("CREATE TRIGGER V_BI FOR V BEFORE INSERT AS BEGIN END");
  struct Case {
    const char* sql;
    std::vector<Value> params;
    int64_t rows;
  } cases[] = {
      {"INSERT INTO T VALUES (?, ?)", {Int(1), Text("a")}, 1},
      {"INSERT INTO T (ID) VALUES ((SELECT COUNT(*) FROM AUDIT))", {}, 1},
      {"INSERT INTO T DEFAULT VALUES", {}, 1},
      {"INSERT INTO V VALUES (?, 'v')", {Int(5)}, 1},
      {"INSERT INTO T SELECT ID, S FROM T WHERE ID = ?", {Int(-1)}, 0},
      {"INSERT INTO T SELECT 7, 'x' FROM RDB$DATABASE UNION ALL SELECT 8, 'y' FROM RDB$DATABASE",
       {},
       2},
      {"UPDATE OR INSERT INTO T (ID, S) VALUES (?, 'u') MATCHING (ID)", {Int(-2)}, 1},
      {"MERGE INTO T USING RDB$DATABASE ON T.ID = -3 WHEN NOT MATCHED THEN INSERT (ID) VALUES (-3)",
       {},
       -1},  // the first run stores the row, the second finds it
  };
  for (const Case& c : cases) {
    auto statement = db_->createStatement();
    statement->prepare(c.sql);
    for (int run = 0; run < 2; ++run) {
      const int64_t expected = c.rows >= 0 ? c.rows : run == 0 ? 1 : 0;
      EXPECT_EQ(statement->execute(c.params), expected) << c.sql << " run " << run;
    }
  }
  // A failing single-row insert raises instead of reporting its row.
  exec("ALTER TABLE T ADD CONSTRAINT T_POS CHECK (ID < 100)");
  auto statement = db_->createStatement();
  statement->prepare("INSERT INTO T (ID) VALUES (?)");
  EXPECT_THROW(statement->execute(std::vector<Value>{Int(100)}), DatabaseError);
}

}  // namespace
}  // namespace tarlic::test
