// Move-only owners of libpq's connection and result handles.
#pragma once

#include <libpq-fe.h>

#include <memory>

namespace tarlic::driver::postgres {

// What the waits keep of a connection (PostgresWait.h) goes with it.
void ForgetConnection(PGconn* conn);

struct ConnDeleter {
  void operator()(PGconn* conn) const {
    ForgetConnection(conn);
    PQfinish(conn);
  }
};
using ConnHandle = std::unique_ptr<PGconn, ConnDeleter>;

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

}  // namespace tarlic::driver::postgres
