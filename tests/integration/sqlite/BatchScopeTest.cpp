// A refusal that every row would meet ends a batched execute at its row: nothing after it
// runs. SQLite can make its database refuse every write on demand (query_only).
#include <vector>

#include "SqliteFixture.h"

namespace tarlic::test {
namespace {

using driver::BatchOutcome;
using driver::ParamRows;

TEST_F(SqliteTest, AFailureOfTheWholeDatabaseEndsTheBatch) {
  exec("create table T (ID integer)");
  auto st = db->createStatement();
  st->prepare("insert into T (ID) values (?)");
  exec("pragma query_only = 1");  // the database now refuses every write
  const std::vector<Value> values{Int(1), Int(2), Int(3)};
  std::vector<BatchOutcome> outcomes;
  st->executeBatch(ParamRows{values, 1}, outcomes);
  ASSERT_EQ(outcomes.size(), 1u);
  ASSERT_FALSE(outcomes[0].ok());
  EXPECT_EQ(outcomes[0].scope, FailureScope::Object);
  exec("pragma query_only = 0");
  EXPECT_EQ(query("select count(*) from T"), (std::vector<Row>{{Int(0)}}));
}

}  // namespace
}  // namespace tarlic::test
