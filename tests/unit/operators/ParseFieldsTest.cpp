// What each statement keeps from its arguments.
#include <gtest/gtest.h>

#include <typeinfo>

#include "StatementParser.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"

namespace tarlic {
namespace {

using test::ParseAs;
using test::ParseStatement;

// Parses single statements and checks the class of the operator and the fields it keeps, without
// running anything. ParseStatement gives the operator as its base class, for tests that have to
// find out the class; ParseAs gives it as the class the test names. Most tests walk a table of
// statement and expected fields, and check the pointer for null before reading through it. The
// fixture holds a session scope, so a current session exists while the statements are parsed.
class ParseFieldsTest : public ::testing::Test {
 protected:
  SessionScope scope_;
};

// Ties each keyword to its operator class, and the digit at the end of a keyword to the connection
// number. A keyword wired to the wrong class, or to the right class with the wrong number, shows
// up here.
TEST_F(ParseFieldsTest, EveryKeywordCreatesItsClassWithItsConnection) {
  struct Case {
    const char* statement;
    // A reference is enough, because type_info objects live until the program ends; they cannot be
    // copied either.
    const std::type_info& type;
    int connection;  // 0: the class has no connection number
  } cases[] = {
      {"   ", typeid(TOperator), 0},  // a statement of blanks is the empty operator
      {"Connect1 x", typeid(TOpConnect), 1},
      {"Connect2 x", typeid(TOpConnect), 2},
      {"Select1 q", typeid(TOpSelect), 1},
      {"Select2 q", typeid(TOpSelect), 2},
      {"BatchMove1 T M batAppend", typeid(TOpBatchMove), 1},
      {"BatchMove2 T M batAppend", typeid(TOpBatchMove), 2},
      {"Execute1 q", typeid(TOpSQL), 1},
      {"Execute2 q", typeid(TOpSQL), 2},
      {"In f", typeid(TOpInclude), 0},
      {"Out f", typeid(TOpOutput), 0},
      {"Echo on", typeid(TOpOptions), 0},
      {"Result on", typeid(TOpOptions), 0},
      {"Error on", typeid(TOpOptions), 0},
      {"BreakOnError on", typeid(TOpOptions), 0},
      {"StartTransaction1", typeid(TOpStartTransaction), 1},
      {"StartTransaction2", typeid(TOpStartTransaction), 2},
      {"Commit1", typeid(TOpCommit), 1},
      {"Commit2", typeid(TOpCommit), 2},
      {"Define A=1", typeid(TOpDefine), 0},
      {"Unactivate1 T", typeid(TOpUnactivate), 1},
      {"Unactivate2 T", typeid(TOpUnactivate), 2},
      {"Activate1 T", typeid(TOpActivate), 1},
      {"Activate2 T", typeid(TOpActivate), 2},
      {"SyncGenerators1 *", typeid(TOpSyncGenerators), 1},
      {"SyncGenerators2 *", typeid(TOpSyncGenerators), 2},
      {"WaitOnExit off", typeid(TOpOptions), 0},
      {"PrepareSelect1 Q q", typeid(TOpPrepareSelect), 1},
      {"PrepareSelect2 Q q", typeid(TOpPrepareSelect), 2},
      {"UnprepareSelect Q", typeid(TOpUnprepareSelect), 0},
      {"PacketBM1 Q S K 1 D M batAppend on on", typeid(TOpPacketBM), 1},
      {"PacketBM2 Q S K 1 D M batAppend on on", typeid(TOpPacketBM), 2},
      {"CommitCount 5", typeid(TOpOptions), 0},
      {"ForceWrites1 on", typeid(TOpForce), 1},
      {"ForceWrites2 on", typeid(TOpForce), 2},
      {"RestoreTriggers on", typeid(TOpOptions), 0},
      {"Test1 q e s", typeid(TOpTest), 1},
      {"Test2 q e s", typeid(TOpTest), 2},
      {"Req 1", typeid(TOpReq), 0},
      {"Constraint1 C on", typeid(TOpConstraint), 1},
      {"Constraint2 C on", typeid(TOpConstraint), 2},
      {"DefineEnv A=B", typeid(TOpDefineSecret), 0},
      {"DefineFile A=b", typeid(TOpDefineSecret), 0},
      {"Rejects r.db", typeid(TOpRejects), 0},
      {"ExecuteFile1 f.sql", typeid(TOpExecuteFile), 1},
      {"ExecuteFile2 f.sql", typeid(TOpExecuteFile), 2},
      {"SelectFile1 f.sql", typeid(TOpSelectFile), 1},
      {"SelectFile2 f.sql", typeid(TOpSelectFile), 2},
      {"Checkpoint T", typeid(TOpCheckpoint), 0},
      {"Workers 2", typeid(TOpWorkers), 0},
      {"DefineSelect1 A q", typeid(TOpDefineSelect), 1},
      {"DefineSelect2 A q", typeid(TOpDefineSelect), 2},
      {"CreateTable1 T", typeid(TOpCreateTable), 1},
      {"CreateTable2 T", typeid(TOpCreateTable), 2},
      {"CopyDatabase1", typeid(TOpCopyDatabase), 1},
      {"CopyDatabase2", typeid(TOpCopyDatabase), 2},
      {"Compare1 T", typeid(TOpCompare), 1},
      {"Compare2 T", typeid(TOpCompare), 2},
  };
  // Keeps the table complete: the 58 rows are the empty operator and the 57 keywords. A new
  // keyword needs a row here, a new count, and a new first invalid number in the
  // CreateOperatorByNumber test at the end.
  static_assert(std::size(cases) == 58);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    std::unique_ptr<TOperator> op = ParseStatement(c.statement);
    // Ends the test on null, as the next line dereferences the pointer.
    ASSERT_NE(op, nullptr);
    // typeid on a reference to a polymorphic object gives its real class. The comparison is
    // therefore exact, where a dynamic_cast would also accept a derived class.
    TOperator& ref = *op;
    EXPECT_EQ(typeid(ref), c.type) << typeid(ref).name();
    if (c.connection == 0) continue;
    // Every class with a connection keeps it as its field `Connection`.
    int connection = -1;
    // The field is read through each concrete class in turn. A class that has a connection but no
    // line here leaves the value at -1, so its row fails instead of passing unnoticed.
    if (auto* p = dynamic_cast<TOpConnect*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpSelect*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpBatchMove*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpSQL*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpStartTransaction*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpCommit*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpUnactivate*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpActivate*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpSyncGenerators*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpPrepareSelect*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpPacketBM*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpForce*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpTest*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpConstraint*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpExecuteFile*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpSelectFile*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpDefineSelect*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpCreateTable*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpCopyDatabase*>(op.get())) connection = p->Connection;
    if (auto* p = dynamic_cast<TOpCompare*>(op.get())) connection = p->Connection;
    EXPECT_EQ(connection, c.connection);
  }
}

// The statements that set an option share one class, so the index and the type of the value tell
// them apart. Keywords such as on, push and pop are read in any letter case.
TEST_F(ParseFieldsTest, OptionStatementsKeepIndexAndValue) {
  struct Case {
    const char* statement;
    int index;
    // monostate for a pop, which brings no value of its own, bool for a flag, and int32_t for
    // CommitCount.
    std::variant<std::monostate, bool, int32_t> value;
    bool pop, push;
  } cases[] = {
      {"Echo on", optEcho, true, false, false},
      {"Echo ON", optEcho, true, false, false},
      {"Result Off", optResult, false, false, false},
      {"Error push on", optError, true, false, true},
      {"BreakOnError PUSH OFF", optBreakOnError, false, false, true},
      {"WaitOnExit pop", optWaitOnExit, std::monostate{}, true, false},
      {"RestoreTriggers off", optRestoreTriggers, false, false, false},
      {"CommitCount 500", 1, int32_t{500}, false, false},
      {"CommitCount -1", 1, int32_t{-1}, false, false},
      {"CommitCount 0", 1, int32_t{0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    auto op = ParseAs<TOpOptions>(c.statement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Index, c.index);
    // Variants are equal only when they hold the same alternative, so a number kept as a bool
    // would fail here. That is why the rows spell out int32_t.
    EXPECT_EQ(op->Value, c.value);
    EXPECT_EQ(op->Pop, c.pop);
    EXPECT_EQ(op->Push, c.push);
  }
}

// User and password are optional and are taken by position. Left out, they become empty strings.
TEST_F(ParseFieldsTest, ConnectTakesUserAndPasswordWhenGiven) {
  // The quotes keep the blank in the path from ending the argument; they are not part of the
  // stored text.
  auto plain = ParseAs<TOpConnect>("Connect1 \"zdbc:sqlite-3:///a b.db\"");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->ConnectString, "zdbc:sqlite-3:///a b.db");
  EXPECT_EQ(plain->UserName, "");
  EXPECT_EQ(plain->Password, "");

  // The second keyword of the pair, with a quoted password that holds a blank.
  auto full = ParseAs<TOpConnect>("Connect2 main.fdb SYSDBA \"pass word\"");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->ConnectString, "main.fdb");
  EXPECT_EQ(full->UserName, "SYSDBA");
  EXPECT_EQ(full->Password, "pass word");

  // An empty quoted user still takes the place of the user; the password follows it.
  auto emptyUser = ParseAs<TOpConnect>("Connect1 main.fdb \"\" pw");
  ASSERT_NE(emptyUser, nullptr);
  EXPECT_EQ(emptyUser->UserName, "");
  EXPECT_EQ(emptyUser->Password, "pw");
}

// After the mode come up to two on/off words and then the extra condition. With no words the move
// aborts on a problem. Once a word is given, a missing second one counts as off: "off" alone gives
// false, while "off on" and "on off" both give true.
TEST_F(ParseFieldsTest, BatchMoveWordsFlagsAndExtraCondition) {
  struct Case {
    const char* arguments;  // after "BatchMove1 DEST MAP "
    TBatchMode mode;
    bool abort;
    const char* extra;
  } cases[] = {
      {"batAppend", batAppend, true, ""},
      {"batUpdate", batUpdate, true, ""},
      {"BATAPPENDUPDATE", batAppendUpdate, true, ""},
      {"batCopy", batCopy, true, ""},
      {"batdelete", batDelete, true, ""},
      // The move goes on past problem rows only when both words are off.
      {"batAppend off off", batAppend, false, ""},
      {"batAppend off", batAppend, false, ""},
      {"batAppend OFF on", batAppend, true, ""},
      {"batAppend on off", batAppend, true, ""},
      {"batAppend on", batAppend, true, ""},
      // The first token that is no on/off word is the extra condition.
      {"batAppend off ID>5", batAppend, false, "ID>5"},
      {"batUpdate on on \"ID > 5 and X = 'a'\"", batUpdate, true, "ID > 5 and X = 'a'"},
      {"batUpdate \"ID > 5\"", batUpdate, true, "ID > 5"},
      {"batUpdate off off \"\"", batUpdate, false, ""},
  };
  for (const Case& c : cases) {
    // The table and the map stay the same in each row, so only the mode and what follows it vary.
    const std::string statement = std::string("BatchMove1 DEST MAP ") + c.arguments;
    SCOPED_TRACE(statement);
    auto op = ParseAs<TOpBatchMove>(statement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->TableName, "DEST");
    EXPECT_EQ(op->FieldMap, "MAP");
    EXPECT_EQ(op->BatchMode, c.mode);
    // Holds the two words combined into one value; the operator is not checked for them
    // separately.
    EXPECT_EQ(op->AbortOnProblem, c.abort);
    EXPECT_EQ(op->ExtraCondition, c.extra);
  }
  // The empty quoted map holds its place, so that batAppend is still read as the mode. The schema
  // stays part of the table name.
  auto byPosition = ParseAs<TOpBatchMove>("BatchMove2 sch.DEST \"\" batAppend");
  ASSERT_NE(byPosition, nullptr);
  EXPECT_EQ(byPosition->TableName, "sch.DEST");
  EXPECT_EQ(byPosition->FieldMap, "");
}

// The field map and the condition are optional, in that order.
TEST_F(ParseFieldsTest, CompareKeepsTableMapAndCondition) {
  // Arguments left out are expected as empty strings, the same as an empty quoted one. In the
  // third row the empty map keeps the condition from being taken for the map.
  struct Case {
    const char* statement;
    const char* table;
    const char* map;
    const char* condition;
  } cases[] = {
      {"Compare1 sch.T", "sch.T", "", ""},
      {"Compare1 T \"ID,NAME=N\"", "T", "ID,NAME=N", ""},
      {"Compare2 T \"\" \"ID > 5\"", "T", "", "ID > 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    auto op = ParseAs<TOpCompare>(c.statement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->TableName, c.table);
    EXPECT_EQ(op->FieldMap, c.map);
    EXPECT_EQ(op->Condition, c.condition);
  }
}

// Trigger kinds may come in any number before the table name, as two letters or as two words, in
// any letter case. The last argument is the table, and it is stored in upper case.
TEST_F(ParseFieldsTest, TriggerKindsAndUpperCaseTableName) {
  struct Case {
    const char* statement;
    // One bit for each kind: "bi" is bit 0 and "au" is bit 3, so "bi au" gives 1 + 8 = 0b1001. All
    // nine kinds give 0x1FF, a repeated kind sets its bit once, and 0 means that none was written.
    uint16_t kinds;
    const char* table;
  } cases[] = {
      {"Unactivate2 t", 0, "T"},
      {"Unactivate2 bi au t_Orders", 0b1001, "T_ORDERS"},
      {"Activate1 BI bi Bi T", 0b1, "T"},
      {"Activate1 before INSERT After delete Instead Update tbl", 0b10100001, "TBL"},
      {"Unactivate1 before insert after insert before update after update before delete "
       "after delete instead insert instead update instead delete x",
       0x1FF, "X"},
      {"Unactivate1 ii iu id ad bd au bu ai bi x", 0x1FF, "X"},
      {"Unactivate1 \"sch.Tab le\"", 0, "SCH.TAB LE"},
      // Letters beyond a..z keep their case.
      {"Unactivate1 \"täble\"", 0, "TäBLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    std::unique_ptr<TOperator> op = ParseStatement(c.statement);
    // One table serves both classes, so each row first finds out which one it got.
    if (auto* un = dynamic_cast<TOpUnactivate*>(op.get())) {
      EXPECT_EQ(un->Kinds.Bits(), c.kinds);
      EXPECT_EQ(un->TableName, c.table);
    } else if (auto* act = dynamic_cast<TOpActivate*>(op.get())) {
      EXPECT_EQ(act->Kinds.Bits(), c.kinds);
      EXPECT_EQ(act->TableName, c.table);
    } else {
      // Also reached when the pointer is null, since a dynamic_cast of null gives null. The loop
      // goes on with the next row.
      ADD_FAILURE() << "not a trigger operator";
    }
  }
}

// The word max sets its flag and leaves the offset alone; any other word sets the offset. The last
// one wins: "5 7" gives 7, and "5 abc" falls back to 0 because abc is no number.
TEST_F(ParseFieldsTest, SyncGeneratorsOptionsInEitherOrder) {
  struct Case {
    const char* arguments;
    int32_t offset;
    bool max;
  } cases[] = {
      {"", 0, false},     {"max", 0, true},    {"MAX 5", 5, true},
      {"5 max", 5, true}, {"abc", 0, false},   {"5 7", 7, false},
      {"-3", -3, false},  {"5 abc", 0, false}, {"\"\"", 0, false},
  };
  for (const Case& c : cases) {
    // The first argument is fixed, so the rows hold only what follows the generator names.
    const std::string statement = std::string("SyncGenerators1 * ") + c.arguments;
    SCOPED_TRACE(statement);
    auto op = ParseAs<TOpSyncGenerators>(statement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GeneratorNames, "*");
    EXPECT_EQ(op->Offset, c.offset);
    EXPECT_EQ(op->Max, c.max);
  }
  // A quoted list stays one text, with its comma and blank; parsing does not split it.
  auto named = ParseAs<TOpSyncGenerators>("SyncGenerators2 \"GEN_A, GEN_B\"");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->GeneratorNames, "GEN_A, GEN_B");
}

// Nine arguments are taken purely by position, so each gets a value of its own and a swap of two
// fields would show.
TEST_F(ParseFieldsTest, PacketBatchMoveFields) {
  auto op = ParseAs<TOpPacketBM>("PacketBM2 Q SRC ID 5000 sch.DST \"A=B,C=D\" BATCOPY off ON");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->Connection, 2);
  EXPECT_EQ(op->Identifier, "Q");
  EXPECT_EQ(op->SourceTableName, "SRC");
  EXPECT_EQ(op->KeyFieldName, "ID");
  EXPECT_EQ(op->PacketSize, 5000);
  EXPECT_EQ(op->TableName, "sch.DST");
  EXPECT_EQ(op->FieldMap, "A=B,C=D");
  EXPECT_EQ(op->BatchMode, batCopy);
  // The two flags differ on purpose: with equal values a mix-up would go unnoticed.
  EXPECT_FALSE(op->Flag1);
  EXPECT_TRUE(op->Flag2);
}

TEST_F(ParseFieldsTest, TextArguments) {
  // The empty second argument must keep its place, or the error string would move into the test
  // expression.
  auto test = ParseAs<TOpTest>("Test2 \"select count(*) from T\" \"\" \"T is empty\"");
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->SQL, "select count(*) from T");
  EXPECT_EQ(test->TestExpression, "");
  EXPECT_EQ(test->ErrorString, "T is empty");

  // A quoted text over several lines gets one blank per line break.
  auto sql = ParseAs<TOpSQL>("Execute1 \"update T\n  set A = 1; // not a comment\"");
  ASSERT_NE(sql, nullptr);
  // The line break gives one blank and the two blanks of indentation follow it, so three stand
  // before "set". The slashes are kept, because inside quotes they start no comment.
  EXPECT_EQ(sql->SQL, "update T   set A = 1; // not a comment");

  auto prepare = ParseAs<TOpPrepareSelect>("PrepareSelect1 Q \"select * from T where ID > :Key1\"");
  ASSERT_NE(prepare, nullptr);
  EXPECT_EQ(prepare->Identifier, "Q");
  // The parameter with its colon stays in the text as written.
  EXPECT_EQ(prepare->SQL, "select * from T where ID > :Key1");

  auto define = ParseAs<TOpDefine>("Define \"MY TABLE=T 1\"");
  ASSERT_NE(define, nullptr);
  // Define keeps the whole text, name and value together, unlike DefineFile and DefineEnv below,
  // which store the two parts in separate fields.
  EXPECT_EQ(define->Definition, "MY TABLE=T 1");

  // The first "=" ends the name: a path may hold more of them.
  auto fromFile = ParseAs<TOpDefineSecret>("DefineFile \"PW=/etc/a=b/pw\"");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->From, TOpDefineSecret::Source::File);
  EXPECT_EQ(fromFile->Name, "PW");
  EXPECT_EQ(fromFile->Where, "/etc/a=b/pw");
  // The same class as for DefineFile; only the source differs. The field Where keeps the name of
  // the variable, not its value.
  auto fromEnv = ParseAs<TOpDefineSecret>("DefineEnv PW=SHOP_PW");
  ASSERT_NE(fromEnv, nullptr);
  EXPECT_EQ(fromEnv->From, TOpDefineSecret::Source::Environment);
  EXPECT_EQ(fromEnv->Where, "SHOP_PW");

  auto rejects = ParseAs<TOpRejects>("Rejects \"my rejects.db\"");
  ASSERT_NE(rejects, nullptr);
  EXPECT_EQ(rejects->FileName, "my rejects.db");
  // The word off, in any letter case, is not taken as a file name but gives an empty one.
  auto noRejects = ParseAs<TOpRejects>("Rejects OFF");
  ASSERT_NE(noRejects, nullptr);
  EXPECT_EQ(noRejects->FileName, "");

  auto checkpoint = ParseAs<TOpCheckpoint>("Checkpoint sales.packets");
  ASSERT_NE(checkpoint, nullptr);
  EXPECT_EQ(checkpoint->TableName, "sales.packets");
  // Follows the same rule as Rejects: off gives an empty table name.
  auto noCheckpoint = ParseAs<TOpCheckpoint>("Checkpoint Off");
  ASSERT_NE(noCheckpoint, nullptr);
  EXPECT_EQ(noCheckpoint->TableName, "");
  auto workers = ParseAs<TOpWorkers>("Workers 6");
  ASSERT_NE(workers, nullptr);
  EXPECT_EQ(workers->Count, 6);

  auto constraint = ParseAs<TOpConstraint>("Constraint2 FK_Orders OFF");
  ASSERT_NE(constraint, nullptr);
  // Constraint names keep their letter case, unlike the table names of the trigger statements.
  EXPECT_EQ(constraint->ConstraintName, "FK_Orders");
  EXPECT_FALSE(constraint->SwitchOn);

  auto force = ParseAs<TOpForce>("ForceWrites1 On");
  ASSERT_NE(force, nullptr);
  EXPECT_TRUE(force->Value);

  // The version is kept as text here. It is checked only when the statement runs, which is why
  // "Req 5..1" fails there with a number error.
  auto req = ParseAs<TOpReq>("Req 5.3.0.1");
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(req->Version, "5.3.0.1");

  auto executeFile = ParseAs<TOpExecuteFile>("ExecuteFile2 \"sql dir/schema.sql\"");
  ASSERT_NE(executeFile, nullptr);
  // The quotes let a path hold a blank; only the text between them is stored.
  EXPECT_EQ(executeFile->FileName, "sql dir/schema.sql");

  auto include = ParseAs<TOpInclude>("In \"sub dir/part.txt\"");
  ASSERT_NE(include, nullptr);
  EXPECT_EQ(include->FileName, "sub dir/part.txt");

  auto unprepare = ParseAs<TOpUnprepareSelect>("UnprepareSelect \"Q, R\"");
  ASSERT_NE(unprepare, nullptr);
  // The names are still one text at this point, including the blank after the comma.
  EXPECT_EQ(unprepare->Identifiers, "Q, R");
}

// The name comes first and the query is one quoted argument, stored unchanged.
TEST_F(ParseFieldsTest, DefineSelectTakesANameAndTheQuery) {
  auto select = ParseAs<TOpDefineSelect>("DefineSelect2 LAST \"select max(changed_at) from t\"");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->Name, "LAST");
  EXPECT_EQ(select->SQL, "select max(changed_at) from t");
}

TEST_F(ParseFieldsTest, CopyStatementsTakeTheirNamesAndPatterns) {
  // Serves both tables of this test: for CopyDatabase, source holds the included patterns and dest
  // the excluded ones.
  struct Case {
    const char* statement;
    const char* source;
    const char* dest;
  } creates[] = {
      {"CreateTable1 ORDERS", "ORDERS", ""},
      {"CreateTable1 ORDERS ORDERS_COPY", "ORDERS", "ORDERS_COPY"},
      {"CreateTable2 \"Order Lines\" \"\"", "Order Lines", ""},
      {"CreateTable2 shop.orders \"Größe\"", "shop.orders", "Größe"},
  };
  for (const Case& c : creates) {
    SCOPED_TRACE(c.statement);
    auto op = ParseAs<TOpCreateTable>(c.statement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->SourceTable, c.source);
    // Empty when no second name is given, just as with an empty quoted one.
    EXPECT_EQ(op->DestTable, c.dest);
  }
  // Both pattern lists are optional. To give only exclusions, the script writes an empty first
  // argument, as in the last row.
  Case copies[] = {
      {"CopyDatabase1", "", ""},
      {"CopyDatabase1 \"ORD*,CUST?\"", "ORD*,CUST?", ""},
      {"CopyDatabase2 \"\" \"TMP_*, LOG\"", "", "TMP_*, LOG"},
  };
  for (const Case& c : copies) {
    SCOPED_TRACE(c.statement);
    auto op = ParseAs<TOpCopyDatabase>(c.statement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->Include, c.source);
    // The patterns are kept as one text, blanks included, and are not split while parsing.
    EXPECT_EQ(op->Exclude, c.dest);
  }
}

// Runs without the fixture, so there is no session: a bad number has to be refused without one.
TEST(CreateOperatorByNumberTest, NumbersOutsideTheTableFail) {
  // 58: the first number after the last keyword.
  for (int number : {-1, 58, 1000}) {
    try {
      CreateOperatorByNumber(number);
      // Reached only if the call did not throw. The number in the message tells which value was
      // accepted.
      ADD_FAILURE() << number;
    } catch (const Error& e) {
      // Any other exception type passes this catch and fails the test, so both the class and the
      // exact text are fixed.
      EXPECT_STREQ(e.what(), "error create operator");
    }
  }
}

}  // namespace
}  // namespace tarlic
