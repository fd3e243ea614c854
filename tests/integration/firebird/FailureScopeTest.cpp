// Firebird's own ways to refuse every row or to lose a connection: rights a user lacks, and
// an attachment ended by a DBA through the monitoring tables.
#include "FailureScopes.h"
#include "FirebirdFixture.h"

namespace tarlic::test {
namespace {

class FirebirdScopeTest : public FirebirdTest {
 protected:
  void SetUp() override {
    FirebirdTest::SetUp();
    exec("create table T (ID integer not null primary key, N varchar(5) not null)");
    exec("insert into T values (1, 'one')");
  }

  std::unique_ptr<Connection> openAs(const std::string& user) {
    ConnectParams params;
    params.protocol = "firebird-3.0";
    params.database = path_;
    params.user = user;
    params.password = "not-checked-by-the-embedded-engine";
    return driver::OpenFirebirdConnection(params);
  }
};

TEST_F(FirebirdScopeTest, NoPermissionRefusesTheObject) {
  ExpectScope({"no permission", FailureScope::Object,
               [&] { exec(*openAs("READER"), "insert into T values (2, 'a')"); }});
}

TEST_F(FirebirdScopeTest, AKilledAttachmentIsALostConnection) {
  ExpectScope(
      {"attachment killed", FailureScope::Connection, [&] {
         auto victim = open();
         const int64_t id =
             query(*victim, "select current_connection from rdb$database").at(0).at(0).asInt();
         exec("delete from mon$attachments where mon$attachment_id = ?", {Int(id)});
         exec(*victim, "insert into T values (2, 'a')");
       }});
}

}  // namespace
}  // namespace tarlic::test
