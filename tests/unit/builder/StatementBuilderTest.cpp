#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "move/MoveStatements.h"

namespace tarlic {
namespace {

using Names = std::vector<std::string>;

// The builders take a pointer to a list, so that null can be passed; the lists therefore need
// names and cannot be written in place.
const Names kIdName{"ID", "NAME"};
const Names kId{"ID"};
const Names kTwoKeys{"A", "B"};
const Names kEmpty{};

// The built text is stored when the table is initialised, so every builder in a table runs before
// the first comparison.
struct Case {
  const char* label;
  std::string built;
  std::string expected;
};

// An update lists its set values first and its keys after them. With ID and NAME set and ID as the
// key there are three "?" marks, and ID has to be bound twice, first and last.
TEST(StatementBuilderTest, WorkedExamplesInBothStyles) {
  const Case cases[] = {
      {"insert named", BuildInsertSQL("T", &kIdName, true),
       "insert into T\r\n(ID,NAME)\r\nvalues\r\n(:ID,:NAME)"},
      {"insert positional", BuildInsertSQL("T", &kIdName, false),
       "insert into T\r\n(ID,NAME)\r\nvalues\r\n(?,?)"},
      {"update named", BuildUpdateSQL("T", &kIdName, &kId, true),
       "update T set\r\nID = :ID,\r\nNAME = :NAME\r\nwhere (ID = :ID)"},
      {"update positional", BuildUpdateSQL("T", &kIdName, &kId, false),
       "update T set\r\nID = ?,\r\nNAME = ?\r\nwhere (ID = ?)"},
      {"delete named", BuildDeleteSQL("T", &kId, true), "delete from T\r\nwhere (ID = :ID)"},
      {"delete positional", BuildDeleteSQL("T", &kId, false), "delete from T\r\nwhere (ID = ?)"},
      {"two keys named", BuildKeyCondition(&kTwoKeys, true), "(A = :A) and (B = :B)"},
      {"two keys positional", BuildKeyCondition(&kTwoKeys, false), "(A = ?) and (B = ?)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.label;
}

// Null and empty lists give the same text. A delete without keys becomes an empty string and not a
// statement for the whole table, whereas an update without keys simply ends after the line break
// behind its set list.
TEST(StatementBuilderTest, EmptyAndNullListsAndSingleNames) {
  const Case cases[] = {
      {"insert without names", BuildInsertSQL("T", &kEmpty, true),
       "insert into T\r\n()\r\nvalues\r\n()"},
      {"insert with null list", BuildInsertSQL("T", nullptr, false),
       "insert into T\r\n()\r\nvalues\r\n()"},
      {"update without names", BuildUpdateSQL("T", &kEmpty, &kId, true),
       "update T set\r\n\r\nwhere (ID = :ID)"},
      {"update without keys", BuildUpdateSQL("T", &kIdName, &kEmpty, false),
       "update T set\r\nID = ?,\r\nNAME = ?\r\n"},
      {"update with null keys", BuildUpdateSQL("T", &kId, nullptr, true),
       "update T set\r\nID = :ID\r\n"},
      {"delete without keys", BuildDeleteSQL("T", &kEmpty, true), ""},
      {"delete with null keys", BuildDeleteSQL("T", nullptr, false), ""},
      {"set list of one", BuildSetList(&kId, true), "ID = :ID"},
      {"condition of one", BuildKeyCondition(&kId, false), "(ID = ?)"},
      {"null set list", BuildSetList(nullptr, true), ""},
      {"empty condition", BuildKeyCondition(&kEmpty, true), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.label;
}

// The "%s" and "%D" pieces would be altered if a builder used names as a format string. Quotes and
// letter case also stay as given, and the colon of a named parameter goes before the opening
// quote.
TEST(StatementBuilderTest, NamesGoInVerbatim) {
  const Names odd{"id", "\"Mixed Name\"", "RATE%D", "%s"};
  const Names key{"id"};
  EXPECT_EQ(BuildInsertSQL("SCHEMA.T%d", &odd, true),
            "insert into SCHEMA.T%d\r\n(id,\"Mixed Name\",RATE%D,%s)\r\nvalues\r\n"
            "(:id,:\"Mixed Name\",:RATE%D,:%s)");
  EXPECT_EQ(BuildUpdateSQL("%s", &odd, &key, false),
            "update %s set\r\nid = ?,\r\n\"Mixed Name\" = ?,\r\nRATE%D = ?,\r\n%s = ?\r\n"
            "where (id = ?)");
  EXPECT_EQ(BuildDeleteSQL("t", &odd, true),
            "delete from t\r\nwhere (id = :id) and (\"Mixed Name\" = :\"Mixed Name\") and "
            "(RATE%D = :RATE%D) and (%s = :%s)");
}

// Through a server's quoting: plain names as they are (the worked example's texts), every
// other in quotes; a placeholder the placeholder syntax would cut short is quoted too.
TEST(StatementBuilderTest, NamesGoThroughTheQuotingGiven) {
  const NameQuoting quote = [](std::string_view name) {
    if (name == "ID" || name == "NAME") return std::string(name);
    return "\"" + std::string(name) + "\"";
  };
  EXPECT_EQ(BuildUpdateSQL("T", &kIdName, &kId, true, quote),
            BuildUpdateSQL("T", &kIdName, &kId, true));
  EXPECT_EQ(BuildInsertSQL("T", &kIdName, false, quote), BuildInsertSQL("T", &kIdName, false));

  const Names names{"user", "k = k or 1", "größe"};
  const Names keys{"user", "k = k or 1"};
  const Names quoteInside{"a\"b"};
  const Case cases[] = {
      {"insert named", BuildInsertSQL("\"order\"", &names, true, quote),
       "insert into \"order\"\r\n(\"user\",\"k = k or 1\",\"größe\")\r\nvalues\r\n"
       "(:user,:\"k = k or 1\",:größe)"},
      {"update positional", BuildUpdateSQL("T", &names, &keys, false, quote),
       "update T set\r\n\"user\" = ?,\r\n\"k = k or 1\" = ?,\r\n\"größe\" = ?\r\n"
       "where (\"user\" = ?) and (\"k = k or 1\" = ?)"},
      {"delete named", BuildDeleteSQL("T", &keys, true, quote),
       "delete from T\r\nwhere (\"user\" = :user) and (\"k = k or 1\" = :\"k = k or 1\")"},
      {"quote in a placeholder", BuildSetList(&quoteInside, true, quote),
       "\"a\"b\" = :\"a\"\"b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected) << c.label;
}

}  // namespace
}  // namespace tarlic
