// The transaction a batch that stops at its first refusal opens for itself on a connection
// in auto-commit. After an array, drivers differ in what they left around a refused row:
// some stop there, some run the rows after it (each called a success), some undo the whole
// array while calling the rows before it run. Inside a transaction of the batch's own the
// array can always be undone to the point before it, and only the rows that the batch keeps
// are then written again; each array that goes through is committed, so the rows stay
// under the auto-commit the caller chose.
#pragma once

#include <exception>

#include "drivers/odbc/OdbcSession.h"

namespace tarlic::driver::odbc {

class BatchTransaction {
 public:
  explicit BatchTransaction(Session& session) : session_(session) {}
  // What is not committed is undone, and the connection is back in auto-commit.
  ~BatchTransaction();
  BatchTransaction(const BatchTransaction&) = delete;
  BatchTransaction& operator=(const BatchTransaction&) = delete;

  // Turns auto-commit off; false, with nothing changed, when the driver keeps no
  // transactions (then nothing can be undone).
  bool begin();
  // Each gives the failure, of a scope wider than a row, or null when done; the connection
  // stays out of auto-commit for the next array.
  std::exception_ptr commit();
  std::exception_ptr rollback();
  // Back to auto-commit, after a commit or a rollback. Raises when the driver refuses:
  // statements would then go uncommitted without anyone knowing.
  void end();

 private:
  std::exception_ptr complete(SQLSMALLINT completion);

  Session& session_;
  bool open_ = false;
};

}  // namespace tarlic::driver::odbc
