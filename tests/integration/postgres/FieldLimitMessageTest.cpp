// PostgreSQL's 1 GB limit of one value: the server's message speaks of a length or of memory
// only, so the driver's message names the limit and that no setting raises it.
#include <gtest/gtest.h>

#include <string>

#include "PostgresFixture.h"
#include "dataset/Errors.h"

namespace tarlic::test {
namespace {

class FieldLimitMessageTest : public PostgresFixture {};

TEST_F(FieldLimitMessageTest, AValueOverOneGigabyteNamesTheLimit) {
  // Refused before the server allocates anything: cheap on a shared server.
  std::string message;
  try {
    Rows("select length(repeat('x', 1100000000))");
    FAIL() << "a value over 1 GB was made";
  } catch (const DatabaseError& e) {
    message = e.what();
  }
  EXPECT_EQ(message.rfind("requested length too large", 0), 0u) << message;
  EXPECT_NE(message.find("at most 1 GB in one value"), std::string::npos) << message;
  EXPECT_NE(message.find("no setting raises"), std::string::npos) << message;
}

TEST_F(FieldLimitMessageTest, OtherFailuresGetNoWordOfIt) {
  std::string message;
  try {
    Rows("select 1/0");
  } catch (const DatabaseError& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "division by zero") << message;
}

}  // namespace
}  // namespace tarlic::test
