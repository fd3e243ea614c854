// A copy of a MariaDB table with a column of every type, created from the definition its
// catalogue gives, takes what the real executable's mover writes into it: edge values of
// each type (the ends of every integer range, all digits of a decimal, long and non-ASCII
// text, bytes with zeros, fractions of a second, NULLs, empty texts) arrive unchanged (the
// mover carries 38 decimal digits and signed 64-bit integers: a value past those is a
// problem of its row, never changed); and
// moving the identity past the highest value moved makes the next row follow it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MyCatalogFixture.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic::test {
namespace {

const char* const kEdgeTable =
    "create table edge (id bigint not null auto_increment primary key,"
    " i8 tinyint, u8 tinyint unsigned, i16 smallint, u16 smallint unsigned, i24 mediumint,"
    " u24 mediumint unsigned, i32 int, u32 int unsigned, i64 bigint, u64 bigint unsigned,"
    " t1 tinyint(1), yr year, dc decimal(65,30), dn decimal(10,2), f float, d double,"
    " b1 bit(1), b9 bit(9), b64 bit(64), c char(5), vc varchar(300), tx text, lt longtext,"
    " j json, bn binary(4), vb varbinary(20), bl blob, lb longblob, dt date, tm time(6),"
    " dtm datetime(6), ts timestamp(6) null default null, en enum('a','b''c','é'),"
    " st set('x','y'), u uuid)";

const char* const kEdgeRows =
    "insert into edge values"
    " (1, -128, 0, -32768, 0, -8388608, 0, -2147483648, 0, -9223372036854775808, 0, -128, 1901,"
    " '-99999999.999999999999999999999999999999', -99999999.99,"
    " -3.40282e38, -1.7976931348623157e308, b'0', b'0', b'0', 'a', repeat('é', 300),"
    " repeat('Ünïcødé 🙂 ', 1000), repeat('x', 100000), '{\"a\": [1, 2.5, null]}',"
    " x'00000000', x'00ff00', x'000102', repeat(x'00ff', 50000), '1000-01-01',"
    " '00:00:00.000001', '1000-01-01 00:00:00.000000', '1970-01-02 00:00:00.000001', 'a', '',"
    " '00000000-0000-0000-0000-000000000000'),"
    " (2, 127, 255, 32767, 65535, 8388607, 16777215, 2147483647, 4294967295,"
    " 9223372036854775807, 9223372036854775807, 127, 2155,"
    " '99999999.999999999999999999999999999999', 99999999.99,"
    " 1.17549e-38, 4.9e-324, b'1', b'111111111', "
    "b'111111111111111111111111111111111111111111111111111111111111111',"
    " 'abcde', 'tab\\tquote''s back\\\\slash', '', '', '\"\"', x'ffffffff', '', '', '',"
    " '9999-12-31', '23:59:59.999999', '9999-12-31 23:59:59.999999',"
    " '2038-01-19 03:14:07.999999', 'é', 'x,y', 'ffffffff-ffff-ffff-ffff-ffffffffffff'),"
    " (7, null, null, null, null, null, null, null, null, null, null, null, null, null, null,"
    " null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,"
    " null, null, null, null, null, null)";

class MyTableCopyMove : public MyCatalogTest {
 protected:
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    source_ = std::make_unique<MyScratchDatabase>(server_);
    sourceMy_ = std::make_unique<MyClient>(server_, source_->name());
    sourceMy_->Exec(std::string(kEdgeTable) + ";" + kEdgeRows);
  }

  // Every row of `table`, each value as a text that tells every value apart: numbers,
  // dates and times as numbers, everything else as the hex of its bytes.
  static Texts Values(const MyClient& client, const TableDefinition& def) {
    std::string list;
    for (const ColumnDefinition& column : def.columns) {
      const std::string name = "`" + column.name + "`";
      std::string value;
      switch (column.type.kind) {
        case TypeKind::Boolean:
        case TypeKind::Integer:
        case TypeKind::Decimal:
        case TypeKind::Float:
        case TypeKind::Date:
        case TypeKind::Time:
        case TypeKind::Timestamp:
          value = name + " + 0";
          break;
        case TypeKind::Uuid:
          // Its text: the copy is a char(36).
          value = "hex(cast(" + name + " as char))";
          break;
        default:
          value = "hex(cast(" + name + " as binary))";
          break;
      }
      list += (list.empty() ? "" : ", ") + value;
    }
    return client.Rows("select " + list + " from edge order by id");
  }

  // The values of a row of Values (neither a number nor hex holds a "|").
  static Texts Cells(const std::string& row) {
    Texts cells(1);
    for (char c : row) {
      if (c == '|') {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    return cells;
  }

  std::unique_ptr<MyScratchDatabase> source_;
  std::unique_ptr<MyClient> sourceMy_;
};

TEST_F(MyTableCopyMove, EdgeValuesOfEveryTypeArriveUnchangedAndTheIdentityFollowsThem) {
  TmDB mdb;
  TMoveUnit& from = mdb.Connect(1, source_->Url());
  TMoveUnit& to = mdb.Connect(2, db_->Url());
  UnitSession fromSession(from);
  UnitSession toSession(to);
  const TableSchema& schema = MysqlSchema();
  const TableDefinition def = schema.ReadTable(fromSession, {source_->name(), "edge", {}});
  SchemaNotes notes;
  for (const std::string& sql : schema.CreateTableSQL(def, true, notes)) toSession.ExecSQL(sql);
  EXPECT_EQ(notes, SchemaNotes{"u: a uuid created as char(36)"});

  const RunResult run = RunScriptIn(
      TARLIC_BINARY, dir_,
      ConnectLine(1, *source_) + ConnectLine(2, *db_) +
          "Select1 \"select * from edge order by id\";\nBatchMove1 edge \"\" batAppend off off;\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const Texts moved = Values(*my_, def);
  const Texts left = Values(*sourceMy_, def);
  ASSERT_EQ(moved.size(), 3u);
  ASSERT_EQ(left.size(), 3u);
  for (size_t row = 0; row < 3; ++row) {
    const Texts to = Cells(moved[row]);
    const Texts from = Cells(left[row]);
    ASSERT_EQ(to.size(), def.columns.size());
    ASSERT_EQ(from.size(), def.columns.size());
    for (size_t i = 0; i < def.columns.size(); ++i)
      EXPECT_EQ(to[i].substr(0, 200), from[i].substr(0, 200))
          << "row " << row + 1 << ", column " << def.columns[i].name << " (" << to[i].size()
          << " and " << from[i].size() << " characters)";
  }

  const ColumnDefinition& id = def.columns.front();
  ASSERT_TRUE(id.identity);
  const std::vector<std::string> statements = schema.SetIdentityAfterMax(toSession, def, id);
  EXPECT_EQ(statements.back(), "ALTER TABLE edge AUTO_INCREMENT = 8");
  my_->Exec("insert into edge (i8) values (5)");
  EXPECT_EQ(my_->Scalar("select max(id) from edge"), "8");
}

TEST_F(MyTableCopyMove, TheIdentityOfAnEmptyCopyStartsAtOneAndAnUnsignedOnePastInt64) {
  TmDB mdb;
  TMoveUnit& to = mdb.Connect(2, db_->Url());
  UnitSession session(to);
  my_->Exec(
      "create table empty_one (id int auto_increment primary key, v int);"
      "create table wide (id bigint unsigned auto_increment primary key, v int);"
      "insert into wide values (18446744073709551613, 1)");
  const TableSchema& schema = MysqlSchema();
  for (const char* table : {"empty_one", "wide"}) {
    const TableDefinition def = schema.ReadTable(session, {db_->name(), table, {}});
    schema.SetIdentityAfterMax(session, def, def.columns.front());
  }
  my_->Exec("insert into empty_one (v) values (1); insert into wide (v) values (2)");
  EXPECT_EQ(my_->Scalar("select id from empty_one"), "1");
  EXPECT_EQ(my_->Scalar("select id from wide where v = 2"), "18446744073709551614");
}

}  // namespace
}  // namespace tarlic::test
