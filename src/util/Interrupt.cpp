#include "util/Interrupt.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tarlic {

namespace {

// Only lock-free atomics are touched by the handler; a client library may deliver the
// signal on any of its threads.
std::atomic<int> g_firstSignal{0};
std::atomic<int> g_signalCount{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Two slots: the main thread fills the one not in use, then publishes it. The handler
// copies the published slot and checks that it was not republished meanwhile.
constexpr size_t kNoticeSize = 2048;
char g_notice[2][kNoticeSize];
std::atomic<size_t> g_noticeLength[2]{0, 0};
std::atomic<unsigned> g_noticeVersion{0};  // the slot in use is version % 2

void WriteAll(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteText(const char* text) {
  WriteAll(text, std::strlen(text));
}

void WriteNotice() {
  char copy[kNoticeSize];
  size_t length = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const unsigned version = g_noticeVersion.load();
    const unsigned slot = version % 2;
    length = g_noticeLength[slot].load();
    std::memcpy(copy, g_notice[slot], length);
    if (g_noticeVersion.load() == version) break;
  }
  WriteAll(copy, length);
}

void OnStopSignal(int signal) {
  const int saved = errno;
  if (g_signalCount.fetch_add(1) == 0) {
    int none = 0;
    g_firstSignal.compare_exchange_strong(none, signal);
    errno = saved;
    return;
  }
  WriteText("\nSecond stop signal (");
  WriteText(SignalName(signal));
  WriteText("): the run ends at once, without its finishing steps.\n");
  WriteNotice();
  WriteText("\n");
  ::_exit(1);
}

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  // Restarted calls: a database client must not see its reads fail half-way because of a
  // flag being raised.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int InterruptSignal() {
  return g_firstSignal.load(std::memory_order_relaxed);
}

void RequestInterrupt(int signal) {
  g_signalCount.fetch_add(1);
  int none = 0;
  g_firstSignal.compare_exchange_strong(none, signal);
}

void ClearInterrupt() {
  g_firstSignal.store(0);
  g_signalCount.store(0);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "(unknown)";
  }
}

void SetInterruptNotice(std::string_view text) {
  const unsigned next = g_noticeVersion.load() + 1;
  const unsigned slot = next % 2;
  const size_t length = text.size() < kNoticeSize ? text.size() : kNoticeSize;
  std::memcpy(g_notice[slot], text.data(), length);
  g_noticeLength[slot].store(length);
  g_noticeVersion.store(next);
}

}  // namespace tarlic
