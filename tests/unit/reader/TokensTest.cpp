// ReadToken: blanks, tabs, quotes, line ends, and the positions the messages quote.
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

using TokenList = std::vector<std::string>;

TEST_F(ReaderTest, SplitsStatementsIntoTokens) {
  struct Case {
    std::string_view statement;
    TokenList tokens;
  } cases[] = {
      {"Echo on\r\n", {"Echo", "on"}},
      {"  Echo   on  \r\n", {"Echo", "on"}},
      {"\tEcho\ton\r\n", {"Echo\ton"}},  // a tab separates nothing once a token has begun
      {"Connect1\tx\r\n", {"Connect1\tx"}},
      {"Select1 \"select * from t\"\r\n", {"Select1", "select * from t"}},
      {"a\"b c\r\n", {"a\"b", "c"}},   // a quote inside a plain token is a character
      {"\"ab\"cd\r\n", {"ab", "cd"}},  // the closing quote ends the token
      {"\"\" x\r\n", {"", "x"}},       // an empty quoted token is a token
      {"x \"abc\r\n  def\"\r\n", {"x", "abc   def"}},  // the line break becomes one blank
      {"a\r\nb\r\n", {"a", "b"}},                      // a plain token never runs past its line
      {"\"a;b // c\"\r\n", {"a;b // c"}},
      {"\r\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.statement), c.tokens) << c.statement;
}

TEST_F(ReaderTest, TokenPositionsCountKeptLinesAndCharactersFromOne) {
  reader().SetStatement("  BatchMove1 T1\r\n\t  batAppend\r\n");
  std::string token;
  struct Expect {
    std::string token;
    int tokenLine, tokenChar, curLine, curChar;
  } steps[] = {
      {"BatchMove1", 0, 3, 0, 13},
      {"T1", 0, 14, 1, 1},         // the step from a line's last character goes to the next line
      {"batAppend", 1, 4, 1, 13},  // one past the end only on the statement's last line
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(reader().ReadToken(token));
    EXPECT_EQ(token, step.token);
    EXPECT_EQ(reader().TokenLine, step.tokenLine) << token;
    EXPECT_EQ(reader().TokenChar, step.tokenChar) << token;
    EXPECT_EQ(reader().CurLine, step.curLine) << token;
    EXPECT_EQ(reader().CurChar, step.curChar) << token;
  }
  EXPECT_FALSE(reader().ReadToken(token));
  EXPECT_TRUE(reader().AtEnd());
}

TEST_F(ReaderTest, EndOfLineMovesToTheNextLine) {
  reader().SetStatement("ab\r\nc\r\n");
  std::string token;
  ASSERT_TRUE(reader().ReadToken(token));
  EXPECT_EQ(reader().CurLine, 1);  // Advance from the last character of a line
  EXPECT_EQ(reader().CurChar, 1);
}

TEST_F(ReaderTest, UnclosedQuoteNamesThePositionAfterTheStatement) {
  struct Case {
    std::string_view statement;
    std::string message;
  } cases[] = {
      {"Select1 \"abc\r\n", "Line: 1,Char: 13 - Expected '\"'"},
      {"Select1 \"abc;\r\nEcho on;\r\nx\r\n", "Line: 3,Char: 2 - Expected '\"'"},
      {"\"\r\n", "Line: 1,Char: 2 - Expected '\"'"},
  };
  for (const auto& c : cases) {
    reader().SetStatement(c.statement);
    std::string token;
    try {
      while (reader().ReadToken(token)) {
      }
      ADD_FAILURE() << c.statement;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(ReaderTest, KeywordIsFoundInAnyCase) {
  EXPECT_EQ(FindKeyword(""), 0);
  EXPECT_EQ(FindKeyword("connect1"), 1);
  EXPECT_EQ(FindKeyword("CONNECT1"), 1);
  EXPECT_EQ(FindKeyword("BatchMove2"), 6);
  EXPECT_EQ(FindKeyword("waitonexit"), 26);
  EXPECT_EQ(FindKeyword("CommitCount"), 32);
  EXPECT_EQ(FindKeyword("Req"), 38);
  EXPECT_EQ(FindKeyword("Constraint2"), 40);
  EXPECT_EQ(FindKeyword("defineenv"), 41);
  EXPECT_EQ(FindKeyword("DefineFile"), 42);
  EXPECT_EQ(FindKeyword("REJECTS"), 43);
  EXPECT_EQ(FindKeyword("Connect3"), -1);
  EXPECT_EQ(FindKeyword("Connect1 "), -1);
}

}  // namespace
}  // namespace tarlic::test
