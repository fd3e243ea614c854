#include "drivers/postgres/PostgresWait.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

#include "dataset/Errors.h"
#include "drivers/postgres/PostgresHandles.h"
#include "util/Interrupt.h"

namespace tarlic::driver::postgres {
namespace {

using Clock = std::chrono::steady_clock;

// Short enough that a stop signal is seen at once, long enough to cost nothing.
constexpr int kStepMs = 100;
// How long a server has to answer the cancel request that a stop signal sent.
constexpr auto kCancelGrace = std::chrono::seconds(1);

// The read timeout of each connection; connections are opened and used on the main thread
// only.
std::unordered_map<const PGconn*, int>& ReadTimeouts() {
  static std::unordered_map<const PGconn*, int> timeouts;
  return timeouts;
}

// On a thread of its own: PQcancel waits until the server closes the cancel connection,
// which a stopped server never does. The thread owns its copy of the cancel key.
void SendCancel(PGconn* conn) {
  PGcancel* cancel = PQgetCancel(conn);
  if (cancel == nullptr) return;
  std::thread([cancel] {
    char error[256];
    PQcancel(cancel, error, sizeof error);
    PQfreeCancel(cancel);
  }).detach();
}

// The connection can no longer be trusted to answer: once its socket is shut, every later
// call on it fails at once (libpq finds the connection closed) instead of waiting again.
void GiveUp(PGconn* conn) {
  ::shutdown(PQsocket(conn), SHUT_RDWR);
  PQconsumeInput(conn);
}

// Waits until the socket can be read (or written, with `forWrite`), reading what came.
// A stop signal is acted on only by the wait it interrupted: the waits that follow it are
// the run's finishing steps (switching triggers on again), which must not be cancelled.
void Await(PGconn* conn, bool forWrite) {
  const auto found = ReadTimeouts().find(conn);
  const int readTimeout = found == ReadTimeouts().end() ? 0 : found->second;
  const bool stoppedBefore = InterruptSignal() != 0;
  const Clock::time_point start = Clock::now();
  Clock::time_point cancelledAt{};
  while (true) {
    pollfd p{PQsocket(conn), static_cast<short>(POLLIN | (forWrite ? POLLOUT : 0)), 0};
    if (p.fd < 0) return;  // no socket: libpq reports the lost connection itself
    const int ready = ::poll(&p, 1, kStepMs);
    if (ready > 0) {
      if ((p.revents & (POLLIN | POLLERR | POLLHUP)) != 0) PQconsumeInput(conn);
      return;
    }
    if (ready < 0 && errno != EINTR) return;
    const Clock::time_point now = Clock::now();
    if (const int signal = stoppedBefore ? 0 : InterruptSignal()) {
      if (cancelledAt == Clock::time_point{}) {
        SendCancel(conn);
        cancelledAt = now;
      } else if (now - cancelledAt >= kCancelGrace) {
        GiveUp(conn);
        throw Interrupted(signal);
      }
    }
    if (readTimeout > 0 && now - start >= std::chrono::seconds(readTimeout)) {
      SendCancel(conn);
      GiveUp(conn);
      throw ConnectionLost("PostgreSQL: the server sent no answer within read_timeout=" +
                               std::to_string(readTimeout) + " seconds; the connection is given up",
                           "08006");
    }
  }
}

}  // namespace

void SetReadTimeout(PGconn* conn, int seconds) {
  if (seconds > 0) ReadTimeouts()[conn] = seconds;
}

void ForgetConnection(PGconn* conn) {
  ReadTimeouts().erase(conn);
}

void FlushOutput(PGconn* conn) {
  while (PQflush(conn) == 1) Await(conn, true);
}

PGresult* WaitResult(PGconn* conn) {
  FlushOutput(conn);
  while (PQisBusy(conn) && PQstatus(conn) == CONNECTION_OK) Await(conn, false);
  return PQgetResult(conn);
}

PGresult* WaitLastResult(PGconn* conn) {
  ResultHandle last;
  while (PGresult* r = WaitResult(conn)) {
    last.reset(r);
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH ||
        PQstatus(conn) == CONNECTION_BAD)
      break;
  }
  return last.release();
}

PGresult* WaitExec(PGconn* conn, const char* sql) {
  // What an earlier command left is read first, as PQexec does; a COPY still open is ended.
  while (PGresult* r = WaitResult(conn)) {
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status == PGRES_COPY_IN) {
      if (WaitPutCopyEnd(conn, "COPY ended by a new command") < 0) return nullptr;
    } else if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH ||
               PQstatus(conn) == CONNECTION_BAD) {
      break;
    }
  }
  if (PQsendQuery(conn, sql) != 1) return nullptr;
  return WaitLastResult(conn);
}

int WaitPutCopyData(PGconn* conn, const char* data, int length) {
  while (true) {
    const int queued = PQputCopyData(conn, data, length);
    if (queued != 0) return queued;
    if (PQflush(conn) < 0) return -1;
    Await(conn, true);
  }
}

int WaitPutCopyEnd(PGconn* conn, const char* errorMessage) {
  while (true) {
    const int queued = PQputCopyEnd(conn, errorMessage);
    if (queued != 0) return queued;
    if (PQflush(conn) < 0) return -1;
    Await(conn, true);
  }
}

int WaitGetCopyData(PGconn* conn, char** buffer) {
  while (true) {
    const int got = PQgetCopyData(conn, buffer, 1);
    if (got != 0) return got;
    if (PQstatus(conn) != CONNECTION_OK) return -2;
    Await(conn, false);
  }
}

}  // namespace tarlic::driver::postgres
