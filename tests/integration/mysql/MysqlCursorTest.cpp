// A cursor's rows while its connection runs other statements: read ahead into memory, each
// in turn, a row that cannot be read failing alone when its turn comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using MysqlCursor = MysqlFixture;

TEST_F(MysqlCursor, ACursorKeepsItsRowsWhileItsConnectionRunsOtherStatements) {
  Exec("create table t (k int primary key, s longtext)");
  auto insert = conn_->createStatement();
  insert->prepare("insert into t (k, s) values (?, ?)");
  for (int k = 1; k <= 5; ++k) {
    // Long enough to outgrow the first buffer, and one with a zero date to fail its row.
    const std::vector<Value> row = {Int(k), Text(std::string(1000 * k, 'a' + k))};
    insert->execute(row);
  }
  auto cursor = conn_->createStatement();
  cursor->prepare("select k, s, if(k = 4, cast('0000-00-00' as date), null) from t order by k");
  cursor->execute({});
  std::vector<Value> row(3);
  ASSERT_TRUE(cursor->fetch(row));
  EXPECT_EQ(row[0].asInt(), 1);
  // Another statement on the same connection while rows are still arriving.
  EXPECT_EQ(Exec("update t set s = 'changed' where k = 5"), 1);
  std::vector<int64_t> keys;
  std::vector<std::string> failures;
  while (true) {
    try {
      if (!cursor->fetch(row)) break;
      keys.push_back(row[0].asInt());
      EXPECT_EQ(row[1].asText(), std::string(1000 * keys.back(), 'a' + keys.back()));
    } catch (const ConversionError& e) {
      failures.push_back(e.what());
    }
  }
  EXPECT_EQ(keys, (std::vector<int64_t>{2, 3, 5}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(Contains(failures[0], "the zero date 0000-00-00")) << failures[0];
}

}  // namespace
}  // namespace tarlic::test
