// How each server's dialect writes a catalogue name into SQL, and which spelling of a name it
// reads unquoted as the catalogue's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialect/Dialect.h"

namespace tarlic {
namespace {

struct QuoteCase {
  std::string name;    // as the catalogue holds it
  std::string quoted;  // as the statements carry it
};

// One spelling tried against one catalogue name. The flag is false both when folding gives another
// name and when the word is reserved: on Firebird, user does not read as USER although the letters
// would fold to it.
struct ReadCase {
  std::string written;  // as a script spells it
  std::string name;     // as the catalogue holds it
  bool same;
};

struct ServerCases {
  const char* server;
  const Dialect* dialect;
  std::vector<QuoteCase> quote;
  std::vector<ReadCase> read;
};

// The names every server meets: what the server folds to stays plain, everything else is
// quoted with the quote inside doubled.
std::vector<ServerCases> Cases() {
  // Plain names follow each server's folding: Firebird and Oracle keep ID bare and quote id,
  // PostgreSQL does the reverse, and the other three leave Customer as it is. Reserved words,
  // spaces and letters beyond ASCII force quotes. In brackets only the closing one is doubled, so
  // a]b becomes [a]]b]. When reading, SQLite matches customer to Customer, while MySQL and MS SQL
  // Server are expected to demand the same case.
  return {
      {"Firebird",
       &FirebirdDialect(),
       {{"ID", "ID"},
        {"id", "\"id\""},
        {"Customer", "\"Customer\""},
        {"USER", "\"USER\""},
        {"ORDER", "\"ORDER\""},
        {"VALUE", "\"VALUE\""},
        {"GDSCODE", "\"GDSCODE\""},
        {"KEY_1", "KEY_1"},
        {"MY TABLE", "\"MY TABLE\""},
        {"A\"B", "\"A\"\"B\""},
        {"K = K OR 1", "\"K = K OR 1\""},
        {"GRÖSSE", "\"GRÖSSE\""},
        {"1ST", "\"1ST\""},
        {"", "\"\""}},
       {{"customers", "CUSTOMERS", true},
        {"Customers", "CUSTOMERS", true},
        {"customers", "customers", false},
        {"user", "USER", false},
        {"Customer", "Customer", false}}},
      {"PostgreSQL",
       &PostgresDialect(),
       {{"id", "id"},
        {"ID", "\"ID\""},
        {"Customer", "\"Customer\""},
        {"user", "\"user\""},
        {"order", "\"order\""},
        {"group", "\"group\""},
        {"ilike", "\"ilike\""},
        {"window", "\"window\""},
        {"value", "value"},
        {"my table", "\"my table\""},
        {"a\"b", "\"a\"\"b\""},
        {"größe", "\"größe\""}},
       {{"CUSTOMERS", "customers", true},
        {"Customer", "Customer", false},
        {"Customer", "customer", true},
        {"select", "select", false}}},
      {"MariaDB and MySQL",
       &MysqlDialect(),
       {{"id", "id"},
        {"Customer", "Customer"},
        {"key", "`key`"},
        {"select", "`select`"},
        {"rank", "`rank`"},
        {"int1", "`int1`"},
        {"a`b", "`a``b`"},
        {"a\"b", "`a\"b`"},
        {"k = k or 1", "`k = k or 1`"},
        {"größe", "`größe`"}},
       {{"customer", "Customer", false}, {"Customer", "Customer", true}}},
      {"SQLite",
       &SqliteDialect(),
       {{"id", "id"},
        {"Customer", "Customer"},
        {"order", "\"order\""},
        {"pragma", "\"pragma\""},
        {"glob", "\"glob\""},
        {"a\"b", "\"a\"\"b\""},
        {"k = k or 1", "\"k = k or 1\""},
        {"größe", "\"größe\""}},
       {{"customer", "Customer", true}, {"vacuum", "VACUUM", false}, {"größe", "GRÖßE", false}}},
      {"Oracle",
       &OracleDialect(),
       {{"GOODS", "GOODS"},
        {"Goods", "\"Goods\""},
        {"LEVEL", "\"LEVEL\""},
        {"ROWNUM", "\"ROWNUM\""},
        {"NUMBER", "\"NUMBER\""},
        {"MY$COL", "\"MY$COL\""},
        {"A\"B", "\"A\"\"B\""}},
       {{"goods", "GOODS", true}, {"uid", "UID", false}}},
      {"MS SQL Server",
       &MssqlDialect(),
       {{"Goods", "Goods"},
        {"user", "[user]"},
        {"top", "[top]"},
        {"tran", "[tran]"},
        {"a]b", "[a]]b]"},
        {"a\"b", "[a\"b]"},
        {"my table", "[my table]"}},
       {{"goods", "Goods", false}, {"Goods", "Goods", true}}},
  };
}

TEST(NameRulesTest, EachServerQuotesWhatItWouldNotReadAsTheName) {
  for (const ServerCases& server : Cases()) {
    for (const QuoteCase& c : server.quote) {
      // Quoting and unquoting are checked as a pair. Names that go out bare take the same way
      // back, so UnquoteName must also leave an unquoted name alone.
      EXPECT_EQ(server.dialect->QuoteName(c.name), c.quoted) << server.server << ": " << c.name;
      // What goes out quoted comes back as the name.
      EXPECT_EQ(UnquoteName(server.dialect->Names(), c.quoted), c.name)
          << server.server << ": " << c.quoted;
    }
    for (const ReadCase& c : server.read)
      EXPECT_EQ(ReadsUnquotedAs(server.dialect->Names(), c.written, c.name), c.same)
          << server.server << ": " << c.written << " as " << c.name;
  }
}

// A server may reserve more words than the standard ones but none fewer, and the neutral dialect
// is held to this too.
TEST(NameRulesTest, EveryServerReservesTheStandardWords) {
  const std::vector<const Dialect*> dialects = {
      &FirebirdDialect(), &PostgresDialect(), &MysqlDialect(),  &SqliteDialect(),
      &OracleDialect(),   &MssqlDialect(),    &NeutralDialect()};
  for (const Dialect* dialect : dialects) {
    const auto words = dialect->Names().reserved;
    // The order matters to the checks that follow: binary_search needs a sorted range, and
    // adjacent_find sees a repeated word only when the copies stand side by side. A new word
    // therefore has to go in at its sorted place.
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(std::adjacent_find(words.begin(), words.end()), words.end());
    for (std::string_view word : StandardReservedWords())
      EXPECT_TRUE(std::binary_search(words.begin(), words.end(), word)) << word;
  }
}

// Quotes come off only when the whole text is one well-formed quoted name. A single quote inside,
// two names joined by a dot, a lone quote and a missing closing quote all come back unchanged.
TEST(NameRulesTest, TextThatIsNotOneQuotedNameStaysAsItIs) {
  const NameRules& rules = PostgresDialect().Names();
  for (const char* text : {"plain", "\"a\"b\"", "\"a\".\"b\"", "\"", "\"open"})
    EXPECT_EQ(UnquoteName(rules, text), text) << text;
  // The quote sign belongs to the server's rules: with MySQL's, double quotes are ordinary
  // characters and stay, while back quotes are removed.
  EXPECT_EQ(UnquoteName(MysqlDialect().Names(), "\"a\""), "\"a\"");
  EXPECT_EQ(UnquoteName(MysqlDialect().Names(), "`my db`"), "my db");
}

}  // namespace
}  // namespace tarlic
