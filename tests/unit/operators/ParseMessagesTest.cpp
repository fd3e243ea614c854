// Syntax errors of every statement, read through the real reader: the message and the
// position it names.
#include <gtest/gtest.h>

#include "StatementParser.h"

using tarlic::test::ParseFailure;

namespace tarlic {
namespace {

// Each case pairs a statement with the complete message its failed parse must give. The values in
// the groups below all run through one test body, so a new syntax error needs only another case
// here, not another test. Each statement is wrong in one place, and the expected text fixes both
// what the parser wanted and where it stopped.
struct MessageCase {
  // A plain pointer is enough, because the cases are built from string literals, which live as
  // long as the program.
  const char* statement;  // "\n" separates the statement's lines
  // Line and Char count from one, and Char is the column just after the last token read. The "but"
  // part quotes a surplus or wrong token; it is left out when the token is missing or empty.
  const char* message;
};

// GoogleTest finds this through the parameter's type and uses it to print the case in its output,
// so it must stay in the same namespace as the struct. Without it a failure would show the
// struct's raw bytes instead of the statement.
std::ostream& operator<<(std::ostream& os, const MessageCase& c) {
  return os << c.statement;
}

// No name generator is passed to the instantiations, so tests are named by group and index, as in
// Connection/ParseMessageTest.FailsWithPositionedMessage/0. Putting a case in the middle of a
// group renumbers those after it, which matters to saved test filters.
class ParseMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The comparison is exact, punctuation and spacing included. A statement that parses after all
// gives "parsed" instead of a message, so it fails here too rather than passing unnoticed.
TEST_P(ParseMessageTest, FailsWithPositionedMessage) {
  EXPECT_EQ(ParseFailure(GetParam().statement), GetParam().message);
}

// For a missing argument the column is one past the text: "Connect1" has 8 characters, so Char is
// 9. For a surplus token it is one past that token: "extra" fills columns 27 to 31, so Char is 32.
// Connect takes three arguments at most, and the fourth is the one refused.
INSTANTIATE_TEST_SUITE_P(
    Connection, ParseMessageTest,
    ::testing::Values(
        MessageCase{"Connect1", "Line: 1,Char: 9 - \"Connect string or Server Name\" expected"},
        MessageCase{"Connect1 db.fdb SYSDBA pw extra",
                    "Line: 1,Char: 32 - \";\" expected, but \"extra\" found"},
        // A fourth token that is an empty quoted one still fails, with no "but" part.
        MessageCase{"Connect2 db.fdb \"\" \"\" \"\"", "Line: 1,Char: 25 - \";\" expected"},
        // A token that ends a line leaves the position at the start of the next line.
        MessageCase{"Connect1 a b\n  c d", "Line: 2,Char: 6 - \";\" expected, but \"d\" found"},
        MessageCase{"StartTransaction1 now",
                    "Line: 1,Char: 22 - \";\" expected, but \"now\" found"},
        MessageCase{"Commit2 x", "Line: 1,Char: 10 - \";\" expected, but \"x\" found"},
        MessageCase{"ForceWrites1", "Line: 1,Char: 13 - \"on/off\" expected"},
        // The on/off message never names the token it found.
        MessageCase{"ForceWrites2 yes", "Line: 1,Char: 17 - \"on/off\" expected"},
        MessageCase{"ForceWrites2 off on", "Line: 1,Char: 20 - \";\" expected, but \"on\" found"}));

// Quotes count towards the column although they are not part of the token: "*" fills columns 15 to
// 17 and the two empty pairs 19 to 20 and 22 to 23, which gives 24. The last empty pair is refused
// as a third argument, not skipped.
INSTANTIATE_TEST_SUITE_P(
    Copy, ParseMessageTest,
    ::testing::Values(
        MessageCase{"CreateTable1", "Line: 1,Char: 13 - \"source table name\" expected"},
        MessageCase{"CreateTable2 A B C", "Line: 1,Char: 19 - \";\" expected, but \"C\" found"},
        MessageCase{"CopyDatabase1 \"*\" \"\" \"\"", "Line: 1,Char: 24 - \";\" expected"},
        MessageCase{"CopyDatabase2 A B C", "Line: 1,Char: 20 - \";\" expected, but \"C\" found"}));

// A quoted query may run over a line end, and the position then follows it: on the second line
// def" ends at column 6 and x stands at 8, so Char is 9. In Test1 an empty test expression is
// accepted as given, which is why the next complaint is about the error string.
INSTANTIATE_TEST_SUITE_P(
    Query, ParseMessageTest,
    ::testing::Values(
        MessageCase{"Select1", "Line: 1,Char: 8 - \"text of SQL-Query\" expected"},
        MessageCase{"Select2 \"select * from T\" \"\"", "Line: 1,Char: 29 - \";\" expected"},
        MessageCase{"Execute2", "Line: 1,Char: 9 - \"text of SQL-Query\" expected"},
        MessageCase{"Execute2 \"delete from T\" x",
                    "Line: 1,Char: 27 - \";\" expected, but \"x\" found"},
        MessageCase{"Execute1 \"abc\n  def\" x",
                    "Line: 2,Char: 9 - \";\" expected, but \"x\" found"},
        MessageCase{"ExecuteFile1", "Line: 1,Char: 13 - \"file name\" expected"},
        MessageCase{"SelectFile2 q.sql x", "Line: 1,Char: 20 - \";\" expected, but \"x\" found"},
        MessageCase{"Test1", "Line: 1,Char: 6 - \"text of SQL-Query\" expected"},
        MessageCase{"Test1 q", "Line: 1,Char: 8 - \"test expression\" expected"},
        MessageCase{"Test1 q \"\"", "Line: 1,Char: 11 - \"error string\" expected"},
        MessageCase{"Test2 q \"\" err more",
                    "Line: 1,Char: 20 - \";\" expected, but \"more\" found"}));

// The empty quoted token keeps the second place, so cond is taken as the third argument and extra
// is the first one too many.
INSTANTIATE_TEST_SUITE_P(
    Compare, ParseMessageTest,
    ::testing::Values(MessageCase{"Compare1", "Line: 1,Char: 9 - \"table name\" expected"},
                      MessageCase{"Compare2 T \"\" cond extra",
                                  "Line: 1,Char: 25 - \";\" expected, but \"extra\" found"}));

// The first three cases add one argument at a time and so fix the order: table, field map, batch
// mode. An empty map is accepted, but an unknown mode is refused and named. In the last case the
// empty condition still fills its place, so "ID > 5" is not moved up into it.
INSTANTIATE_TEST_SUITE_P(
    BatchMove, ParseMessageTest,
    ::testing::Values(
        MessageCase{"BatchMove1", "Line: 1,Char: 11 - \"destenation table name\" expected"},
        MessageCase{"BatchMove1 T", "Line: 1,Char: 13 - \"{dest=source} field map\" expected"},
        MessageCase{"BatchMove1 T \"\"", "Line: 1,Char: 16 - \"batch mode\" expected"},
        MessageCase{"BatchMove2 T \"\" batInsert",
                    "Line: 1,Char: 26 - \"batch mode\" expected, but \"batInsert\" found"},
        MessageCase{"BatchMove1 T \"\" batAppend off off cond extra",
                    "Line: 1,Char: 45 - \";\" expected, but \"extra\" found"},
        // Whatever follows the extra condition fails, an empty quoted token too: a token
        // passed over silently could be a condition meant for the move.
        MessageCase{"BatchMove1 T \"\" batDelete off off cond \"\"",
                    "Line: 1,Char: 42 - \";\" expected"},
        MessageCase{"BatchMove1 T \"\" batDelete off off \"\" \"ID > 5\"",
                    "Line: 1,Char: 46 - \";\" expected, but \"ID > 5\" found"}));

// Kinds are read one after another until a token is not a kind, and that token is the table. Hence
// four kinds and no table fail at the end of the list. Before and after are only half a kind and
// need the event next: "after Commit T" stops right after Commit, at column 23, and T is never
// reached.
INSTANTIATE_TEST_SUITE_P(
    Triggers, ParseMessageTest,
    ::testing::Values(
        MessageCase{"Unactivate2", "Line: 1,Char: 12 - \"table name\" expected"},
        MessageCase{"Unactivate2\n  bi ai bu au", "Line: 2,Char: 14 - \"table name\" expected"},
        MessageCase{"Unactivate1 bi \"\"", "Line: 1,Char: 18 - \"table name\" expected"},
        // A table called like a kind abbreviation is read as a kind.
        MessageCase{"Unactivate1 bi", "Line: 1,Char: 15 - \"table name\" expected"},
        MessageCase{"Unactivate2 bi Before",
                    "Line: 1,Char: 22 - \"Insert/Update/Delete\" expected"},
        MessageCase{"Activate1 after Commit T",
                    "Line: 1,Char: 23 - \"Insert/Update/Delete\" expected, but \"Commit\" found"},
        MessageCase{"Activate2 bi T X", "Line: 1,Char: 17 - \";\" expected, but \"X\" found"},
        MessageCase{"Constraint1", "Line: 1,Char: 12 - \"Constraint name\" expected"},
        MessageCase{"Constraint1 FK", "Line: 1,Char: 15 - \"on/off\" expected"},
        MessageCase{"Constraint1 FK maybe", "Line: 1,Char: 21 - \"on/off\" expected"},
        MessageCase{"Constraint2 FK off on",
                    "Line: 1,Char: 22 - \";\" expected, but \"on\" found"}));

// The number and max are given in both orders, and both get as far as the check for the end of the
// statement, so the order of the two is free.
INSTANTIATE_TEST_SUITE_P(
    Generators, ParseMessageTest,
    ::testing::Values(
        MessageCase{"SyncGenerators1", "Line: 1,Char: 16 - \"names of generators\" expected"},
        MessageCase{"SyncGenerators1 * max 5 x",
                    "Line: 1,Char: 26 - \";\" expected, but \"x\" found"},
        MessageCase{"SyncGenerators2 * 5 max \"\"", "Line: 1,Char: 27 - \";\" expected"}));

// The PacketBM cases lengthen one statement token by token, so each required argument is seen
// missing in turn. The packet size and batch mode messages have their own form, with the position
// at the end and a full stop between Line and Char, and they never quote the token. Two on/off
// flags are required after the mode.
INSTANTIATE_TEST_SUITE_P(
    Packets, ParseMessageTest,
    ::testing::Values(
        MessageCase{"PrepareSelect1", "Line: 1,Char: 15 - \"sql identifier\" expected"},
        MessageCase{"PrepareSelect1 Q", "Line: 1,Char: 17 - \"text of sql query\" expected"},
        MessageCase{"PrepareSelect2 Q sql x", "Line: 1,Char: 23 - \";\" expected, but \"x\" found"},
        MessageCase{"UnprepareSelect", "Line: 1,Char: 16 - \"sql identifier\" expected"},
        MessageCase{"UnprepareSelect Q R", "Line: 1,Char: 20 - \";\" expected, but \"R\" found"},
        MessageCase{"PacketBM1", "Line: 1,Char: 10 - \"sql identifier\" expected"},
        MessageCase{"PacketBM1 Q", "Line: 1,Char: 12 - \"table name\" expected"},
        MessageCase{"PacketBM1 Q SRC", "Line: 1,Char: 16 - \"key field name\" expected"},
        MessageCase{"PacketBM1 Q SRC ID", "Invalid packet size. Line: 1. Char: 19"},
        MessageCase{"PacketBM1 Q SRC ID x", "Invalid packet size. Line: 1. Char: 21"},
        MessageCase{"PacketBM1 Q SRC ID -5", "Invalid packet size. Line: 1. Char: 22"},
        // The packets are counted by dividing by the size, so 0 is refused as well.
        MessageCase{"PacketBM1 Q SRC ID 0", "Invalid packet size. Line: 1. Char: 21"},
        MessageCase{"PacketBM1 Q SRC ID 100",
                    "Line: 1,Char: 23 - \"destination table name\" expected"},
        MessageCase{"PacketBM1 Q SRC ID 100 DST", "Line: 1,Char: 27 - \"field map\" expected"},
        MessageCase{"PacketBM1 Q SRC ID 100 DST \"\"", "Batch mode expected. Line: 1. Char: 30"},
        MessageCase{"PacketBM2 Q SRC ID 100 DST \"\" batFoo",
                    "Batch mode expected. Line: 1. Char: 37"},
        MessageCase{"PacketBM1 Q SRC ID 100 DST \"\" batAppend",
                    "Line: 1,Char: 40 - \"on/off\" expected"},
        MessageCase{"PacketBM1 Q SRC ID 100 DST \"\" batAppend on",
                    "Line: 1,Char: 43 - \"on/off\" expected"},
        MessageCase{"PacketBM1 Q SRC ID 100 DST \"\" batAppend on off x",
                    "Line: 1,Char: 49 - \";\" expected, but \"x\" found"},
        MessageCase{"Checkpoint", "Line: 1,Char: 11 - \"checkpoint table name\" expected"},
        MessageCase{"Workers", "Line: 1,Char: 8 - \"number of workers (1 or more)\" expected"},
        MessageCase{
            "Workers 0",
            "Line: 1,Char: 10 - \"number of workers (1 or more)\" expected, but \"0\" found"},
        MessageCase{"Workers 2 3", "Line: 1,Char: 12 - \";\" expected, but \"3\" found"}));

INSTANTIATE_TEST_SUITE_P(
    Interpreter, ParseMessageTest,
    ::testing::Values(
        MessageCase{"Echo", "Line: 1,Char: 5 - \"on/off/push/pop\" expected"},
        MessageCase{"Echo yes",
                    "Line: 1,Char: 9 - \"on/off/push/pop\" expected, but \"yes\" found"},
        MessageCase{"Echo push", "Line: 1,Char: 10 - \"on/off\" expected"},
        MessageCase{"Echo push\n   ", "Line: 2,Char: 4 - \"on/off\" expected"},
        MessageCase{"Result push maybe", "Line: 1,Char: 18 - \"on/off\" expected"},
        MessageCase{"BreakOnError on off", "Line: 1,Char: 20 - \";\" expected, but \"off\" found"},
        MessageCase{"RestoreTriggers pop now",
                    "Line: 1,Char: 24 - \";\" expected, but \"now\" found"},
        MessageCase{"CommitCount", "Line: 1,Char: 12 - \"number\" expected"},
        MessageCase{"CommitCount abc", "Line: 1,Char: 16 - \"number\" expected, but \"abc\" found"},
        MessageCase{"CommitCount push 5",
                    "Line: 1,Char: 17 - \"number\" expected, but \"push\" found"},
        MessageCase{"CommitCount 5 6", "Line: 1,Char: 16 - \";\" expected, but \"6\" found"},
        MessageCase{"In", "Line: 1,Char: 3 - \"file name\" expected"},
        MessageCase{"Out a b", "Line: 1,Char: 8 - \";\" expected, but \"b\" found"},
        MessageCase{"Define", "Line: 1,Char: 7 - \"macros definition\" expected"},
        MessageCase{"Define ABC", "Line: 1,Char: 11 - \"=\" expected"},
        MessageCase{"Define A=1 B=2", "Line: 1,Char: 15 - \";\" expected, but \"B=2\" found"},
        MessageCase{"Req", "Line: 1,Char: 4 - \"version string\" expected"},
        MessageCase{"Req 1 2", "Line: 1,Char: 8 - \";\" expected, but \"2\" found"}));

}  // namespace
}  // namespace tarlic
