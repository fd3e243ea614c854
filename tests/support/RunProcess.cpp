/*
 * Starts a program as a child process and polls it, sleeping 5 ms between rounds, until it ends,
 * is killed on the caller's word or overruns its deadline. The child's output goes to files in a
 * scratch folder, so a chatty child can't stall on a full pipe; they are read into the result once
 * the child is gone and before the folder is removed.
 */
#include "RunProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "ScratchDir.h"

namespace tarlic::test {

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  ScratchDir capture;
  const std::string outFile = capture.File("stdout");
  const std::string errFile = capture.File("stderr");
  int pipeFds[2] = {-1, -1};
  if (options.stdinKind == StdinKind::OpenPipe && ::pipe(pipeFds) != 0) {
    throw std::runtime_error("pipe failed");
  }

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::vector<char*> rawArgv;
  // argv must be complete by now: these pointers lead into its strings, which a later insertion
  // could move.
  for (std::string& arg : argv) rawArgv.push_back(arg.data());
  rawArgv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in;
    if (options.stdinKind == StdinKind::OpenPipe) {
      in = pipeFds[0];
      ::close(pipeFds[1]);
    } else {
      in = ::open(options.stdinFile.empty() ? "/dev/null" : options.stdinFile.c_str(), O_RDONLY);
    }
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed setup, like a failed execv, shows as exit code 127; _exit skips the exit handlers
    // and stream buffers inherited from the test process.
    if (in < 0 || out < 0 || err < 0 || ::chdir(options.workDir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), rawArgv.data());
    ::_exit(127);
  }

  ProcessResult result;
  int status = 0;
  bool signalled = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // The blocking waitpid after SIGKILL reaps the child and fills status, so the result reports
    // signal 9 with exitCode still -1.
    if (options.killWhen && options.killWhen()) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    if (!signalled && options.signalWhen) {
      if (const int signal = options.signalWhen()) {
        ::kill(pid, signal);
        signalled = true;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The parent keeps the write end open until here, so that a child reading standard input meets
  // no end of file.
  if (pipeFds[0] >= 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  return result;
}

}  // namespace tarlic::test
