// A value larger than the server's max_allowed_packet: MariaDB refuses it, or just closes the
// connection ("Server has gone away") before the client could read why. Either way the
// message names the limit and how to raise it.
#include <errmsg.h>
#include <gtest/gtest.h>
#include <mysqld_error.h>

#include <cstdint>
#include <string>

#include "MysqlFixture.h"
#include "Values.h"
#include "dataset/Errors.h"
#include "drivers/mysql/MysqlError.h"

namespace tarlic::test {
namespace {

class MysqlPacketLimitTest : public MysqlFixture {};

TEST_F(MysqlPacketLimitTest, AValueOverTheServersLimitNamesItAndHowToRaiseIt) {
  const int64_t limit = std::stoll(Rows("SELECT @@max_allowed_packet")[0][0]);
  // Kept modest: a server configured far above the default is not worth a huge test value.
  if (limit > 256 * 1024 * 1024) GTEST_SKIP() << "max_allowed_packet is " << limit;
  Exec("create table blobs (id int primary key, b longblob)");
  const std::string big(static_cast<size_t>(limit) + 1024 * 1024, 'z');
  std::string message;
  try {
    Exec("insert into blobs values (1, ?)", std::vector<Value>{Bin(big)});
    FAIL() << "a value over max_allowed_packet was taken";
  } catch (const DatabaseError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("max_allowed_packet"), std::string::npos) << message;
  EXPECT_NE(message.find("SET GLOBAL max_allowed_packet = 1073741824"), std::string::npos)
      << message;
  EXPECT_NE(message.find("[mysqld]"), std::string::npos) << message;
}

TEST(MysqlLimitHint, FollowsTheMessagesOfTheLimitAndOfALostConnection) {
  const struct {
    unsigned code;
    const char* part;  // nullptr: no hint
  } cases[] = {
      {ER_NET_PACKET_TOO_LARGE, "the server's limit"},
      {CR_NET_PACKET_TOO_LARGE, "max_allowed_packet=1073741824 in the connect string"},
      {CR_SERVER_GONE_ERROR, "SELECT @@max_allowed_packet"},
      {CR_SERVER_LOST, "SELECT @@max_allowed_packet"},
      {ER_DUP_ENTRY, nullptr},
      {ER_DATA_TOO_LONG, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    try {
      driver::mysql::ThrowFailure(c.code, "HY000", "the server's words");
    } catch (const DatabaseError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("the server's words", 0), 0u) << message;
      if (c.part) {
        EXPECT_NE(message.find(c.part), std::string::npos) << message;
      } else {
        EXPECT_EQ(message, "the server's words");
      }
    }
  }
}

}  // namespace
}  // namespace tarlic::test
