/*
 * Exercises what a query dataset derives from its SQL text alone, since none of the tests gives it
 * a connection. Setting the text rebuilds the parameter list, and the provider calls read a table
 * name and a command kind out of the same text. The last test separates what an unopened dataset
 * answers quietly from what it refuses with an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"

namespace tarlic {
namespace {

std::vector<std::string> ParamNames(TDataSet& ds) {
  std::vector<std::string> names;
  for (int i = 0; i < ds.Params().Count(); ++i) names.push_back(ds.Params().Items(i).Name());
  return names;
}

TEST(DataSetTextTest, ParametersFollowTheText) {
  TZQuery q;
  q.SetCommandText("update T set A = :A, B = :b where (A = :a) and C = ? and D = ?");
  // Five placeholders give four parameters: :a finds the parameter already made for :A, while each
  // question mark adds a nameless one. A name keeps the case of its first use.
  EXPECT_EQ(ParamNames(q), (std::vector<std::string>{"A", "b", "", ""}));
  q.SetCommandText("select ':x' from T -- :y");
  EXPECT_EQ(q.Params().Count(), 0);
  q.SetCommandText("execute block as declare x int; begin x = :x; end");
  EXPECT_EQ(ParamNames(q), (std::vector<std::string>{"x"}));
  // Switching the check off drops the parameter already found, without the text being set again.
  q.SetParamCheck(false);  // the text goes as written: no parameters
  EXPECT_EQ(q.Params().Count(), 0);
  EXPECT_EQ(q.CommandText(), "execute block as declare x int; begin x = :x; end");
}

TEST(DataSetTextTest, ProviderReadsTableAndKindFromTheText) {
  struct Case {
    const char* sql;
    const char* table;
    TCommandType type;
  } cases[] = {
      {"select * from CUSTOMERS where (1 = 2)", "CUSTOMERS", TCommandType::ctSelect},
      {"insert into T\r\n(ID)\r\nvalues\r\n(:ID)", "T", TCommandType::ctInsert},
      {"update T set\r\nID = ?\r\n", "T", TCommandType::ctUpdate},
      {"delete from T\r\nwhere (ID = ?)", "T", TCommandType::ctDelete},
      {"alter trigger TR inactive", "", TCommandType::ctDDL},
      {"execute procedure P", "", TCommandType::ctQuery},
      {"", "", TCommandType::ctUnknown},
  };
  for (const auto& c : cases) {
    TZReadOnlyQuery q;
    q.SetCommandText(c.sql);
    EXPECT_EQ(q.PSGetTableName(), c.table) << c.sql;
    EXPECT_EQ(q.PSGetCommandType(), c.type) << c.sql;
    EXPECT_TRUE(q.PSIsSQLSupported());
  }
}

TEST(DataSetTextTest, UnopenedDatasetsHaveNoFieldsAndRefuseToRead) {
  TZReadOnlyQuery q;
  q.SetCommandText("select 1 from T");
  EXPECT_EQ(q.FieldCount(), 0);
  EXPECT_EQ(q.FindField("X"), nullptr);
  EXPECT_THROW(q.Fields(0), Error);
  EXPECT_THROW(q.Next(), Error);
  // Eof holds before opening, so a loop that runs until Eof ends without calling Next, which
  // throws here.
  EXPECT_TRUE(q.Eof());
  EXPECT_FALSE(q.PSInTransaction());
  EXPECT_THROW(q.PSStartTransaction(), Error);
  EXPECT_THROW(q.PSExecuteStatement("delete from T", nullptr), Error);
}

}  // namespace
}  // namespace tarlic
