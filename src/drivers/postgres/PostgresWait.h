// Every wait on the server goes through here, never through libpq's own blocking calls
// (PQexec, a PQgetResult on a busy connection), which wait for as long as the server is
// silent and hear no stop signal: a server that stops answering would hold the run for
// ever, and Ctrl-C would be acted on only once it answered again.
//
// The connection is non-blocking; the socket is polled in short steps so that a stop
// signal is seen within a tenth of a second. A stop signal sends the server a cancel
// request for the running statement; a server that does not answer within a second of it
// is given up (the socket is shut, so that every later call on the connection fails at once
// instead of waiting). A read timeout (the connect string's read_timeout, in seconds) gives
// up a server that has sent nothing and taken nothing for that long.
#pragma once

#include <libpq-fe.h>

namespace tarlic::driver::postgres {

// How long the server may stay silent during a wait on `conn`; 0: as long as it takes.
// Forgotten when the connection is closed.
void SetReadTimeout(PGconn* conn, int seconds);
void ForgetConnection(PGconn* conn);

// Sends what libpq still holds for the server.
void FlushOutput(PGconn* conn);

// PQgetResult that waits as described above. Raises ConnectionLost when the read timeout
// gives the server up, Interrupted when a stop signal did.
PGresult* WaitResult(PGconn* conn);

// PQexec that waits as described above: the last result of `sql` (null when it could not
// be sent; the failure is on the connection then).
PGresult* WaitExec(PGconn* conn, const char* sql);

// The results of what was just sent, as PQexec hands them: the last one.
PGresult* WaitLastResult(PGconn* conn);

// PQputCopyData and PQputCopyEnd that wait while the connection's buffers are full.
int WaitPutCopyData(PGconn* conn, const char* data, int length);
int WaitPutCopyEnd(PGconn* conn, const char* errorMessage);
// PQgetCopyData that waits while no whole message has arrived: its length (the message in
// `*buffer`, freed with PQfreemem), -1 at the end of the COPY, -2 on a failure.
int WaitGetCopyData(PGconn* conn, char** buffer);

}  // namespace tarlic::driver::postgres
