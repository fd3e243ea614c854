// Macro references in statements, the year macros and NEW_GUID.
#include <regex>
#include <set>
#include <string>

#include "ReaderFixture.h"
#include "dataset/Errors.h"
#include "interpreter/Macros.h"

namespace tarlic::test {
namespace {

MacroTable TableOf(std::initializer_list<const char*> entries) {
  MacroTable table;
  for (const char* entry : entries) table.Add(entry);
  return table;
}

TEST(Macros, SubstitutesReferences) {
  const MacroTable table = TableOf({"TABLE=T1", "A=x", "A=y", "EMPTY=", "PCT=%TABLE%",
                                    "TAIL=a%TABLE%", "two words=2w", "EQ=a=b"});
  struct Case {
    std::string text, result;
    bool found;
  } cases[] = {
      {"Select1 \"select * from %table%\"", "Select1 \"select * from T1\"", true},
      {"%A%", "x", true},  // the first definition wins
      {"50%%", "50%", true},
      {"a%%b%%c", "a%b%c", true},
      {"[%UNDEFINED%]", "[]", true},
      {"%NOPE%x", "x", true},      // an empty value passes over the following character...
      {"%NOPE%%A%", "%A%", true},  // ...even when it opens a reference
      {"%PCT%", "%TABLE%", true},  // a value's first character never opens a reference
      {"%TAIL%", "aT1", true},     // from its second character on it does
      {"%EQ%", "a=b", true},       // the value is everything after the first "="
      {"%two words%", "2w", true},
      {"50% off", "50% off", true},  // a lone "%" stays as it is
      {"%TABLE% and 5%", "T1 and 5%", true},
      {"%", "%", true},
      {"no macro", "no macro", false},
      {"Ke%EMPTY%yword", "Keyword", true},  // also inside the keyword
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(table.Substitute(text), c.found) << c.text;
    EXPECT_EQ(text, c.result) << c.text;
  }
}

TEST(Macros, ValueLooksUpWithoutCase) {
  const MacroTable table = TableOf({"Name=v", "noeq"});
  EXPECT_EQ(table.Value("NAME"), "v");
  EXPECT_EQ(table.Value("name"), "v");
  EXPECT_EQ(table.Value("other"), "");
  EXPECT_EQ(table.Value("noeq"), "");
}

TEST(Macros, NewGuidIsAFreshBracedUpperCaseGuidEachTime) {
  const MacroTable table = TableOf({"NEW_GUID=not used"});
  std::string text = "%NEW_GUID% %new_guid%";
  table.Substitute(text);
  const std::regex guid(
      R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
  ASSERT_EQ(text.size(), 38u * 2 + 1) << text;
  const std::string first = text.substr(0, 38), second = text.substr(39);
  EXPECT_TRUE(std::regex_match(first, guid)) << first;
  EXPECT_TRUE(std::regex_match(second, guid)) << second;
  EXPECT_NE(first, second);
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(table.Value("NEW_GUID"));
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Macros, SelfReferenceStopsWithAMessage) {
  struct Case {
    const char* definition;
    const char* text;
  } cases[] = {
      {"A=x%A%", "%A%"},      // grows by one character per step
      {"A=x%B%", "%A%"},      // through another macro
      {"A=%%A%", "%A%"},      // produces only "%" characters
      {"A=xy%A%%A%", "%A%"},  // doubles
  };
  for (const auto& c : cases) {
    MacroTable table = TableOf({c.definition, "B=y%A%"});
    table.Limits.MaxReferences = 10000;
    table.Limits.MaxLength = 100000;
    std::string text = c.text;
    try {
      table.Substitute(text);
      ADD_FAILURE() << c.definition;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("does a macro refer to itself?"), std::string::npos)
          << e.what();
    }
  }
}

TEST(Macros, DefaultLimitsStopARunawayMacroAndLeaveBigTextsAlone) {
  MacroTable table = TableOf({"A=x%A%", "T=t"});
  std::string text = "%A%";
  EXPECT_THROW(table.Substitute(text), Error);
  // Ten megabytes of "%%" (5 million references without a name) and many real ones:
  // substitution stays linear.
  std::string big(10 << 20, '%');
  EXPECT_TRUE(table.Substitute(big));
  EXPECT_EQ(big, std::string(5 << 20, '%'));
  std::string many;
  for (int i = 0; i < 200000; ++i) many += "%T% ";
  table.Substitute(many);
  EXPECT_EQ(many.size(), 200000u * 2);
}

TEST(Macros, YearMacrosMoveOnInJune) {
  EXPECT_EQ(YearMacros(2008, 3), (std::vector<std::string>{"NEWYEAR=2008", "OLDYEAR=2007"}));
  EXPECT_EQ(YearMacros(2008, 5), (std::vector<std::string>{"NEWYEAR=2008", "OLDYEAR=2007"}));
  EXPECT_EQ(YearMacros(2008, 6), (std::vector<std::string>{"NEWYEAR=2009", "OLDYEAR=2008"}));
  EXPECT_EQ(YearMacros(2008, 12), (std::vector<std::string>{"NEWYEAR=2009", "OLDYEAR=2008"}));
}

TEST_F(ReaderTest, SessionStartsWithTheYearMacrosWhichCannotBeRedefined) {
  const auto& entries = reader().Macros.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries, CurrentYearMacros());
  const std::string newYear = entries[0].substr(8);
  AddMacro("NEWYEAR=1999");
  EXPECT_EQ(MacroValue("newyear"), newYear);
}

TEST_F(ReaderTest, FetchSubstitutesAndReloadsTheLines) {
  AddMacro("TABLE=T1");
  AddMacro("BREAK=a\r\nb");
  AddMacro("EMPTY=");
  PreScanText(
      "BatchMove1 %TABLE% %BREAK%;\r\n%EMPTY%\r\n  Echo on;\r\nSelect1 "
      "\"%EMPTY%\r\n%EMPTY%\r\nx\";");
  EXPECT_EQ(reader().Statements[0], "BatchMove1 %TABLE% %BREAK%\r\n");  // kept unreplaced
  EXPECT_EQ(reader().FetchStatement(), "BatchMove1 T1 a\r\nb\r\n");
  EXPECT_EQ(reader().StatementLines, (std::vector<std::string>{"BatchMove1 T1 a", "b"}));
  std::string token;
  std::vector<std::string> tokens;
  while (reader().ReadToken(token)) tokens.push_back(token);
  EXPECT_EQ(tokens, (std::vector<std::string>{"BatchMove1", "T1", "a", "b"}));

  // A line emptied by a macro is passed over as blanks.
  reader().FetchStatement();
  ASSERT_EQ(reader().StatementLines, (std::vector<std::string>{"", "  Echo on"}));
  ASSERT_TRUE(reader().ReadToken(token));
  EXPECT_EQ(token, "Echo");
  EXPECT_EQ(reader().TokenLine, 1);
  EXPECT_EQ(reader().TokenChar, 3);
  ASSERT_TRUE(reader().ReadToken(token));
  EXPECT_EQ(token, "on");
  EXPECT_FALSE(reader().ReadToken(token));

  reader().FetchStatement();
  ASSERT_TRUE(reader().ReadToken(token));
  ASSERT_TRUE(reader().ReadToken(token));
  // The quote opens at the end of its line; the emptied line reads as a blank, and its line
  // break as another.
  EXPECT_EQ(token, "  x");
}

TEST_F(ReaderTest, StatementEmptiedByAMacroHasNoToken) {
  AddMacro("EMPTY=");
  reader().OpenScriptText("inc.txt", "%EMPTY%;\r\n");
  EXPECT_EQ(reader().FetchStatement(), "\r\n");
  EXPECT_EQ(reader().StatementLines, std::vector<std::string>{""});
  std::string token;
  EXPECT_FALSE(reader().ReadToken(token));
  EXPECT_EQ(token, "");
}

}  // namespace
}  // namespace tarlic::test
