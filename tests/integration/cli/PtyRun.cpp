#include "PtyRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tarlic::test {

namespace {

// A guard against a run that never ends (a wait nobody answers), not a measurement.
constexpr int kGuardSeconds = 120;

}  // namespace

PtyResult RunInPty(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workDir, const std::string& answerAfter) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  const std::string slaveName = ::ptsname(master);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    if (slave < 0) ::_exit(127);
    ::ioctl(slave, TIOCSCTTY, 0);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 200;
    ::ioctl(slave, TIOCSWINSZ, &size);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    if (::chdir(workDir.c_str()) != 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  PtyResult result;
  int waited = 0;
  char buffer[4096];
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    const int ready = ::poll(&fd, 1, 1000);
    if (ready == 0) {
      if (++waited >= kGuardSeconds) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
        break;
      }
      continue;
    }
    if (ready < 0 && errno == EINTR) continue;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: every holder of the terminal has gone
    result.output.append(buffer, static_cast<size_t>(n));
    if (!answerAfter.empty() && !result.answered &&
        result.output.find(answerAfter) != std::string::npos) {
      result.answered = true;
      const char enter = '\r';  // what the Enter key sends; the terminal makes it a line feed
      if (::write(master, &enter, 1) != 1) break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace tarlic::test
