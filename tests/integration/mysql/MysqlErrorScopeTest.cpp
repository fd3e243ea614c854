// Which server failures roll the whole transaction back, and what the driver makes of them:
// a deadlock and a serialization failure always, a lock wait timeout only where the server
// rolls back on timeout (else the statement alone is undone and the next row may run).
#include <gtest/gtest.h>

#include <errmsg.h>
#include <mysqld_error.h>

#include <string>

#include "MysqlFixture.h"
#include "dataset/Errors.h"
#include "drivers/mysql/MysqlError.h"

namespace tarlic::test {
namespace {

struct FailureCase {
  const char* name;
  unsigned code;
  const char* sqlState;
  bool rollbackOnTimeout;
  bool rolledBack;
  FailureScope scope;
};

TEST(MysqlErrorScope, FailuresThatRollTheTransactionBackEndTheMoveAndSaySo) {
  const FailureCase cases[] = {
      {"deadlock", ER_LOCK_DEADLOCK, "40001", false, true, FailureScope::Object},
      {"serialization failure", 4000, "40001", false, true, FailureScope::Object},
      {"lock wait timeout", ER_LOCK_WAIT_TIMEOUT, "HY000", false, false, FailureScope::Row},
      {"lock wait timeout, rollback on timeout", ER_LOCK_WAIT_TIMEOUT, "HY000", true, true,
       FailureScope::Object},
      {"duplicate key", ER_DUP_ENTRY, "23000", true, false, FailureScope::Row},
      {"lost connection", CR_SERVER_LOST, "HY000", true, false, FailureScope::Connection},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      driver::mysql::ThrowFailure(c.code, c.sqlState, "the server's text", {}, c.rollbackOnTimeout);
    } catch (const DatabaseError& e) {
      EXPECT_EQ(dynamic_cast<const driver::mysql::TransactionRolledBack*>(&e) != nullptr,
                c.rolledBack);
      EXPECT_EQ(e.scope(), c.scope);
      EXPECT_EQ(Contains(e.what(), "(the server rolled the whole transaction back)"), c.rolledBack)
          << e.what();
      EXPECT_EQ(e.code(), static_cast<long>(c.code));
    }
  }
}

}  // namespace
}  // namespace tarlic::test
