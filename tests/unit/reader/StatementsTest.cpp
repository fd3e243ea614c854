// How script text becomes statements: line ends, comments, quotes and the ";".
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "ScratchDir.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using Lines = std::vector<std::string>;

// One pre-scan case. The scripts are std::string, so a text written with the s suffix keeps a NUL
// byte that a plain character pointer would end at.
struct StatementCase {
  // Becomes the suffix of the test's name through the lambda below, so it must be unique and made
  // of letters and digits.
  const char* name;
  std::string script;
  // What the pre-scan must keep, in order. The line ends are CR LF whatever the script used, and
  // the closing ";" is gone.
  Lines statements;
};

class PreScanCases : public ReaderTest, public ::testing::WithParamInterface<StatementCase> {};

// After the pre-scan StatementIndex is back at 0, so the first fetch gets the first kept
// statement.
TEST_P(PreScanCases, KeepsTheNonBlankStatements) {
  EXPECT_EQ(PreScanText(GetParam().script), GetParam().statements);
  EXPECT_TRUE(reader().PreScanned);
  EXPECT_EQ(reader().StatementIndex, 0u);
}

using namespace std::string_literals;

// In MultiLineStatement five script lines give four kept ones: the empty line vanishes, but the
// comment line leaves its two leading blanks behind as a line. In UnclosedQuoteSwallowsTheRest
// each later ";" is still quoted text, so the whole input becomes one statement, ended by the end
// of the script. CtrlZInsideALine likewise ends its statement without a ";", and what follows the
// Ctrl-Z on that line and the next is lost.
INSTANTIATE_TEST_SUITE_P(
    Reader, PreScanCases,
    ::testing::Values(
        StatementCase{"LineFeeds", "Echo on;\nResult off;\n", {"Echo on\r\n", "Result off\r\n"}},
        StatementCase{"CrLf", "Echo on;\r\nResult off;\r\n", {"Echo on\r\n", "Result off\r\n"}},
        StatementCase{"LoneCrDropped", "Ec\rho on;\r\n", {"Echo on\r\n"}},
        StatementCase{"CtrlZEndsTheFile", "Echo on;\r\n\x1aResult off;\r\n", {"Echo on\r\n"}},
        StatementCase{"CtrlZInsideALine", "Echo o\x1an;\r\nResult off;", {"Echo o\r\n"}},
        StatementCase{
            "RestOfLineAfterSemicolonIgnored", "Echo on; Result off;\r\n", {"Echo on\r\n"}},
        StatementCase{"SemicolonInsideQuotes",
                      "Execute2 \"delete from t; commit\";\r\n",
                      {"Execute2 \"delete from t; commit\"\r\n"}},
        StatementCase{"CommentCut", "Echo on // note; Result off\r\n;", {"Echo on \r\n"}},
        StatementCase{"CommentInsideQuotesKept", "Select1 \"a // b\";", {"Select1 \"a // b\"\r\n"}},
        StatementCase{"QuoteStateCarriesOverLines",
                      "Execute1 \"a;\r\n  b // c\";\r\nEcho on;",
                      {"Execute1 \"a;\r\n  b // c\"\r\n", "Echo on\r\n"}},
        StatementCase{"MultiLineStatement",
                      "BatchMove1\r\n\r\n  // comment\r\n  T1\r\n  batAppend;",
                      {"BatchMove1\r\n  \r\n  T1\r\n  batAppend\r\n"}},  // blanks stay
        StatementCase{
            "CommentOnlyStatementDropped", "\r\n// one\r\n\r\n;\r\nEcho on;", {"Echo on\r\n"}},
        StatementCase{
            "BlankLineStatementDroppedByPreScan", "   \r\n;\r\nEcho on;", {"Echo on\r\n"}},
        StatementCase{
            "MissingFinalSemicolon", "Echo on;\r\nResult off", {"Echo on\r\n", "Result off\r\n"}},
        StatementCase{"UnclosedQuoteSwallowsTheRest",
                      "Select1 \"abc;\r\nEcho on;\r\nResult off;",
                      {"Select1 \"abc;\r\nEcho on;\r\nResult off;\r\n"}},
        StatementCase{"EmptyFile", "", {}},
        StatementCase{"NulBytesAreText", "Ec\0ho;"s, {"Ec\0ho\r\n"s}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a PreScan, FetchStatement reads straight from the script and hands out the blank and
// empty statements that a pre-scan would drop. StatementTerminated tells the two kinds of empty
// text apart: closed by ";" or ended by the input.
TEST_F(ReaderTest, ReadStatementKeepsBlankLinesAndTellsHowTheStatementEnded) {
  reader().OpenScriptText("inc.txt",
                          "   \r\n;\r\n// only a comment\r\n;\r\nEcho on;\r\n\r\n// tail");
  struct Step {
    std::string text;
    bool terminated;
  };
  const Step expected[] = {
      {"   \r\n", true},      // a line of blanks stays in the statement
      {"", true},             // a comment-only statement closed by ";" reads as empty
      {"Echo on\r\n", true},  //
      {"", false},            // trailing blank and comment lines: ended by the input
  };
  // ScriptFinished is asked before each fetch: it is still false when just a blank line and a
  // comment remain, because the reader learns that no statement is left by reading them. Hence the
  // fourth, empty step.
  for (const Step& step : expected) {
    ASSERT_FALSE(reader().ScriptFinished());
    EXPECT_EQ(reader().FetchStatement(), step.text);
    EXPECT_EQ(reader().StatementTerminated(), step.terminated) << step.text;
  }
  EXPECT_TRUE(reader().ScriptFinished());
}

// With pre-scanned statements the fetch walks the Statements list, and ScriptFinished turns true
// as soon as the last one is handed out.
TEST_F(ReaderTest, FetchFromPreScannedStatementsCountsThem) {
  PreScanText("Echo on;\r\nResult off;\r\n");
  EXPECT_EQ(reader().FetchStatement(), "Echo on\r\n");
  EXPECT_EQ(reader().StatementIndex, 1u);
  EXPECT_EQ(reader().StatementLines, Lines{"Echo on"});
  EXPECT_FALSE(reader().ScriptFinished());
  EXPECT_EQ(reader().FetchStatement(), "Result off\r\n");
  EXPECT_TRUE(reader().ScriptFinished());
  // A fetch past the end is no error: it gives an empty text and clears StatementLines, so no
  // tokens of the last statement can be read again.
  EXPECT_EQ(reader().FetchStatement(), "");
  EXPECT_TRUE(reader().StatementLines.empty());
}

TEST_F(ReaderTest, ReadsAFileThroughItsOwnBuffer) {
  ScratchDir dir;
  // Longer than one read buffer, with line ends falling across buffer borders.
  std::string script;
  Lines expected;
  // The argument has 0 to 12 "x" before the number, for example "xx15" for 15, since 15 % 13 is 2.
  // The changing line length moves the CR LF pairs to ever different offsets in the buffer.
  for (int i = 0; i < 20000; ++i) {
    const std::string arg = std::string(static_cast<size_t>(i % 13), 'x') + std::to_string(i);
    script += "Define " + arg + ";\r\n";
    expected.push_back("Define " + arg + "\r\n");
  }
  WriteFileBytes(dir.File("big.txt"), script);
  reader().OpenScript(dir.File("big.txt"));
  EXPECT_FALSE(options()[optInputIsConsole]);
  reader().PreScan();
  EXPECT_EQ(reader().Statements, expected);
}

TEST_F(ReaderTest, MissingScriptIsFileNotFound) {
  ScratchDir dir;
  // The second name exists but is a directory; it must give the same message as a missing file.
  for (const std::string& name : {dir.File("none.txt"), dir.path().string()}) {
    try {
      reader().OpenScript(name);
      FAIL() << name;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "File not found: " + name);
    }
  }
  // A failed open leaves no script name behind.
  EXPECT_EQ(reader().ScriptName, "");
}

// The second statement opens its quote on its second line and holds the text twice, with a line
// break between. That break reads as one blank, so the token is sql + " " + sql, more than 20
// million characters, and must come out uncut.
TEST_F(ReaderTest, TenMegabyteStatementIsReadWhole) {
  ScratchDir dir;
  const std::string sql = "insert into t values ('" + std::string(10 << 20, 'v') + "')";
  WriteFileBytes(dir.File("huge.txt"),
                 "Execute2 \"" + sql + "\";\r\nExecute1\r\n\"" + sql + "\r\n" + sql + "\";");
  reader().OpenScript(dir.File("huge.txt"));
  reader().PreScan();
  ASSERT_EQ(reader().Statements.size(), 2u);
  std::string token;
  reader().FetchStatement();
  ASSERT_TRUE(reader().ReadToken(token));
  EXPECT_EQ(token, "Execute2");
  ASSERT_TRUE(reader().ReadToken(token));
  EXPECT_EQ(token, sql);
  reader().FetchStatement();
  ASSERT_TRUE(reader().ReadToken(token));
  ASSERT_TRUE(reader().ReadToken(token));
  EXPECT_EQ(token, sql + " " + sql);
  // Nothing follows the closing quote but the line end.
  EXPECT_FALSE(reader().ReadToken(token));
}

}  // namespace
}  // namespace tarlic::test
