// The slot list and what a slot does while it has no connection.
#include <gtest/gtest.h>

#include "access/AccessClass.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/AccessMover.h"
#include "slots/DataModule.h"

namespace tarlic {
namespace {

// Runs the action and gives the message of the Error it throws. An action that returns normally
// yields "no failure", which shows up readably in a failed comparison; exceptions of other types
// pass through to the test.
std::string FailureOf(auto&& action) {
  try {
    action();
  } catch (const Error& e) {
    // The return type is std::string, so the message is copied before the exception object goes
    // away.
    return e.what();
  }
  return "no failure";
}

// Slots are numbered from 1. Connect(2) on an empty list makes the count 2 and leaves entry 1
// empty. For that entry FindMoveUnit gives null, while GetMoveUnit throws the same message as for
// a number outside the list.
TEST(TmDBTest, SlotLookupRefusesNumbersWithoutSlot) {
  TmDB db;
  EXPECT_EQ(db.MoveUnitCount(), 0);
  EXPECT_EQ(FailureOf([&] { db.GetMoveUnit(1); }), "Неверный номер подключения \"1\"");

  // A connect creates its slot even when the connection cannot be opened; the slots below
  // it stay empty entries.
  EXPECT_THROW(db.Connect(2, "nothing"), Error);
  EXPECT_EQ(db.MoveUnitCount(), 2);
  EXPECT_NO_THROW(db.GetMoveUnit(2));
  EXPECT_EQ(db.FindMoveUnit(1), nullptr);
  EXPECT_EQ(FailureOf([&] { db.GetMoveUnit(1); }), "Неверный номер подключения \"1\"");
  EXPECT_EQ(FailureOf([&] { db.GetMoveUnit(3); }), "Неверный номер подключения \"3\"");
  EXPECT_EQ(FailureOf([&] { db.GetMoveUnit(0); }), "Неверный номер подключения \"0\"");
  EXPECT_EQ(FailureOf([&] { db.GetMoveUnit(-1); }), "Неверный номер подключения \"-1\"");
}

// The number is checked before the list grows: 0 and 10 leave the count at 0. With 9 the check
// passes, the list grows to nine entries, and only then does opening the connection fail, with
// another message.
TEST(TmDBTest, ConnectAcceptsNumbersOneToNine) {
  TmDB db;
  EXPECT_EQ(FailureOf([&] { db.Connect(0, "x"); }), "Неверный номер подключения \"0\"");
  EXPECT_EQ(FailureOf([&] { db.Connect(10, "x"); }), "Неверный номер подключения \"10\"");
  EXPECT_EQ(db.MoveUnitCount(), 0);
  EXPECT_EQ(FailureOf([&] { db.Connect(9, "x"); }), "Не возможно открыть соединение \"x\"");
  EXPECT_EQ(db.MoveUnitCount(), 9);
}

TEST(TmDBTest, NewSlotHasItsMoverAndGivesNeutralResultsWhileNotConnected) {
  TmDB db;
  EXPECT_THROW(db.Connect(1, "x"), Error);
  TMoveUnit& unit = db.GetMoveUnit(1);
  EXPECT_FALSE(unit.Connected());
  ASSERT_NE(unit.Mover, nullptr);
  EXPECT_EQ(unit.Mover->CommitCount(), 100);
  EXPECT_TRUE(unit.Mover->UseSQL());
  EXPECT_EQ(unit.Mover->Source(), nullptr);
  EXPECT_EQ(unit.ToolQuery, nullptr);
  EXPECT_EQ(unit.SourceData, nullptr);
  EXPECT_EQ(unit.DestData, nullptr);
  EXPECT_EQ(unit.Access, nullptr);

  EXPECT_EQ(unit.ServerKind(), skUnknown);
  EXPECT_FALSE(unit.StartTransaction());
  EXPECT_FALSE(unit.EndTransaction(true));
  EXPECT_EQ(unit.ExecSQL("delete from T"), 0);
  EXPECT_EQ(unit.LastSQL, "delete from T");

  TDataSet marker;
  TDataSet* out = &marker;
  EXPECT_FALSE(unit.OpenQuery("select 1 from T", out));
  EXPECT_EQ(out, &marker);  // not written
  EXPECT_NO_THROW(unit.SetSelect("select * from T"));
  EXPECT_EQ(unit.PrepareQuery("select * from T"), nullptr);
  EXPECT_EQ(unit.GetCurrentSchema(), "");
  EXPECT_FALSE(unit.IsView("", "V"));
  EXPECT_EQ(unit.GetUniqueKeyFields("T"), "");
  EXPECT_EQ(unit.LastSQL, "delete from T");  // only ExecSQL records its text
}

TEST(TmDBTest, PrepareMoveGivesNullWhileTheDestinationIsNotConnected) {
  TmDB db;
  EXPECT_THROW(db.Connect(1, "x"), Error);
  EXPECT_EQ(FailureOf([&] { db.PrepareMove(1, 2, "T"); }), "Неверный номер подключения \"2\"");
  EXPECT_THROW(db.Connect(2, "x"), Error);
  db.GetMoveUnit(1).Mover->Target(nullptr, {"A"});
  EXPECT_EQ(db.PrepareMove(1, 2, "T"), nullptr);
  // Nothing was touched: the mover is reset only for a move that can go ahead.
  EXPECT_EQ(db.GetMoveUnit(1).Mover->KeyFields(), std::vector<std::string>{"A"});
}

// The string is quoted in the message with the password replaced by eight asterisks; here the
// password has six letters, so the mask does not follow its length.
TEST(TmDBTest, FailedConnectNamesTheStringWithoutPassword) {
  TmDB db;
  // Not meant for any access class: no "zdbc:" prefix and no "://".
  EXPECT_EQ(FailureOf([&] { db.Connect(1, "nowhere?PWD=secret"); }),
            "Не возможно открыть соединение \"nowhere?PWD=********\"");
  EXPECT_FALSE(db.GetMoveUnit(1).Connected());
}

TEST(TmDBTest, SetParamsFillsNamedParametersAndRefusesUnknownNames) {
  TmDB db;
  // A null query is accepted and skipped, so the null that PrepareQuery gives without a connection
  // can be passed on.
  EXPECT_NO_THROW(db.SetParams(nullptr, {"A"}, {Value()}));

  TDataSet query;
  // Three references make two parameters, because ":A" occurs twice. Names match without regard to
  // case: "a" fills ":A" and "B" fills ":b".
  query.SetCommandText("select * from T where A = :A and B > :b and C < :A");
  Value one, text;
  one.setInt(1);
  text.setText("x");
  db.SetParams(&query, {"a", "B"}, {one, text});
  ASSERT_EQ(query.Params().Count(), 2);
  EXPECT_EQ(query.Params().ParamByName("A").AsVariant(), one);
  EXPECT_EQ(query.Params().ParamByName("B").AsVariant(), text);

  EXPECT_EQ(FailureOf([&] { db.SetParams(&query, {"Z"}, {one}); }), "Parameter 'Z' not found");
}

// The list takes over the datasets handed to Add. A refused duplicate is not counted: after "Q",
// the refused "q" and "R" the count is 2. Remove tells by its result whether the identifier was
// there.
TEST(TPreparedQueriesTest, IdentifiersIgnoreCaseAndRefuseDuplicates) {
  TPreparedQueries queries;
  queries.Add("Q", std::make_unique<TDataSet>());
  EXPECT_NE(queries.Find("q"), nullptr);
  EXPECT_EQ(FailureOf([&] { queries.Add("q", std::make_unique<TDataSet>()); }),
            "String list does not allow duplicates");
  queries.Add("R", std::make_unique<TDataSet>());
  EXPECT_EQ(queries.Count(), 2u);
  EXPECT_FALSE(queries.Remove("S"));
  EXPECT_TRUE(queries.Remove("r"));
  EXPECT_EQ(queries.Find("R"), nullptr);
  EXPECT_TRUE(queries.Remove("Q"));
  EXPECT_TRUE(queries.Empty());
}

}  // namespace
}  // namespace tarlic
