// What a placeholder's described type would change of a value without an error is refused:
// a number's fraction bound for an integer column, digits a double does not hold bound for
// a double column, a double's places beyond a decimal column's. What fits lands exactly.
// The ODBC driver's own description decides; where it describes nothing, the server
// converts as it does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "DriverRows.h"
#include "OdbcContexts.h"
#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"
#include "drivers/odbc/OdbcTypes.h"

namespace tarlic::test {
namespace {

struct LimitCase {
  const char* column;  // of table T
  Value given;
  Value lands;          // read back; null: refused
  const char* message;  // part of the refusal
};

class OdbcWriteLimits : public BackendTest {};

TEST_P(OdbcWriteLimits, ValuesTheDescribedTypeWouldChangeAreRefused) {
  auto database = CreateDb("limits");
  auto db = database->Connect();
  ExecSql(*db, "create table T (I integer, F " + Types().floating + ")");
  {
    auto probe = db->createStatement();
    probe->prepare("insert into T (I) values (?)");
    if (probe->params().at(0).type != DataType::Integer)
      GTEST_SKIP() << B().Name() << "'s ODBC driver does not describe its placeholders";
  }
  const std::vector<LimitCase> cases = {
      {"I", Dbl(2.5), Null(), "parameter 1: 2.5 has a fraction, which its integer column"},
      {"I", Dec("2.5"), Null(), "has a fraction"},
      {"I", Text("3.5"), Null(), "has a fraction"},
      {"I", Dbl(3), Int(3), ""},
      {"I", Dec("-4.000"), Int(-4), ""},
      {"F", Dec("0.12345678901234567890"), Null(),
       "0.12345678901234567890 has more digits than a double holds"},
      {"F", Int(9007199254740993), Null(), "more digits than a double holds"},
      {"F", Dec("0.1"), Dbl(0.1), ""},
      {"F", Int(9007199254740992), Dbl(9007199254740992.0), ""},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + c.given.asText());
    ExecSql(*db, "delete from T");
    auto insert = db->createStatement();
    insert->prepare(std::string("insert into T (") + c.column + ") values (?)");
    const std::vector<Value> row = {c.given};
    if (!c.lands.isNull()) {
      EXPECT_EQ(insert->execute(row), 1);
      EXPECT_EQ(QueryRows(*db, std::string("select ") + c.column + " from T"),
                (std::vector<Row>{{c.lands}}));
      continue;
    }
    try {
      insert->execute(row);
      ADD_FAILURE() << "accepted";
    } catch (const ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(QueryRows(*db, "select count(*) from T"), (std::vector<Row>{{Int(0)}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Odbc, OdbcWriteLimits, ::testing::ValuesIn(OdbcContexts()),
                         BackendTestName);

// A driver that describes a decimal placeholder's places (FreeTDS does, from the server):
// a double is its shortest digits, which must fit them.
TEST(OdbcDescribedDecimal, ADoubleMustFitTheDescribedPlaces) {
  struct Case {
    double given;
    bool fits;
  };
  const Case cases[] = {{1.995, false}, {2.675, false}, {1e-300, false},
                        {0.1, true},    {-12.5, true},  {12345678.25, true}};
  for (const Case& c : cases) {
    driver::odbc::ParamSlot slot;
    slot.describedType = SQL_DECIMAL;
    slot.describedDigits = 2;
    const Value value = Dbl(c.given);
    if (c.fits) {
      EXPECT_NO_THROW(driver::odbc::EncodeParam(value, false, skMSSQL, slot)) << c.given;
    } else {
      try {
        driver::odbc::EncodeParam(value, false, skMSSQL, slot);
        ADD_FAILURE() << c.given << " accepted";
      } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("has more than 2 decimal places"), std::string::npos)
            << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace tarlic::test
