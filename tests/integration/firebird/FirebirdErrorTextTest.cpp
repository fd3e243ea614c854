// The server's error text is valid UTF-8 whatever the connection's character set: names in
// it come in that set's bytes, and a byte that is no UTF-8 is shown as \xNN, never passed on.
#include "FirebirdFixture.h"
#include "dataset/Errors.h"
#include "util/MessageText.h"

namespace tarlic::test {
namespace {

TEST_F(FirebirdTest, ErrorTextOfAWin1251ConnectionIsValidUtf8) {
  auto win = open({{"codepage", "win1251"}});
  std::string message;
  try {
    query(*win, "SELECT * FROM \"ТАБЛИЦА\"");
    FAIL() << "a missing table was read";
  } catch (const DatabaseError& e) {
    message = e.what();
  }
  EXPECT_TRUE(IsValidUtf8(message)) << message;
  EXPECT_NE(message.find("Table unknown"), std::string::npos) << message;
  EXPECT_NE(message.find("\\x"), std::string::npos) << message;
}

}  // namespace
}  // namespace tarlic::test
