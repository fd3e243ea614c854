// The properties of a Firebird connect string: a misspelt or unknown one is refused with
// the names that are known, instead of being dropped without a word; the timeouts take
// whole seconds only.
#include <gtest/gtest.h>

#include <string>

#include "FirebirdFixture.h"

namespace tarlic::test {
namespace {

class FirebirdProperties : public FirebirdTest {};

TEST_F(FirebirdProperties, AnUnknownPropertyIsRefusedWithTheKnownOnes) {
  for (const char* name : {"timeout", "nonsense", "connecttimeout"}) {
    SCOPED_TRACE(name);
    try {
      open({{name, "10"}});
      ADD_FAILURE() << "opened with " << name;
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Unknown Firebird connect property \"" + std::string(name) + "\""),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("codepage, connect_timeout, create, lc_ctype, read_timeout, role"),
                std::string::npos)
          << message;
    }
  }
}

TEST_F(FirebirdProperties, KnownPropertiesInAnyCaseOpenTheDatabase) {
  // The login and a dbExpress driver's own entries come along with the properties too.
  EXPECT_NO_THROW(open({{"CodePage", "UTF8"},
                        {"Connect_Timeout", "5"},
                        {"UID", "SYSDBA"},
                        {"PWD", "masterkey"},
                        {"VendorLib", "libfbclient.so.2"}}));
}

TEST_F(FirebirdProperties, ATimeoutThatIsNoWholeNumberOfSecondsIsRefused) {
  for (const char* value : {"abc", "1.5", "-1"}) {
    SCOPED_TRACE(value);
    ConnectParams params;
    params.protocol = "firebird-3.0";
    params.host = "127.0.0.1";
    params.database = path_;
    params.properties = {{"connect_timeout", value}};
    try {
      driver::OpenFirebirdConnection(params);
      ADD_FAILURE() << "opened with connect_timeout=" << value;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("connect_timeout=" + std::string(value) +
                                           " is no number of seconds"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace tarlic::test
