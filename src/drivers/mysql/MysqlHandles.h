// Move-only owners of Connector/C's connection, prepared statement and result handles.
#pragma once

#include <mysql.h>

#include <memory>

namespace tarlic::driver::mysql {

struct ConnDeleter {
  void operator()(MYSQL* conn) const { mysql_close(conn); }
};
using ConnHandle = std::unique_ptr<MYSQL, ConnDeleter>;

struct StmtDeleter {
  void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};
using StmtHandle = std::unique_ptr<MYSQL_STMT, StmtDeleter>;

struct ResultDeleter {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultDeleter>;

}  // namespace tarlic::driver::mysql
