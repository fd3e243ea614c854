#include "OwnServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarlic::test {
namespace {

// The script's output lines; raises with them when the script fails.
std::vector<std::string> RunScript(const std::string& script) {
  const std::string command = "bash -c '" + script + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run bash");
  std::string out;
  std::array<char, 4096> buffer;
  while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  if (status != 0) throw std::runtime_error("the server script failed:\n" + out);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Source(const char* script) {
  return std::string("source ") + TARLIC_SOURCE_DIR + "/scripts/" + script;
}

// The last `count` lines of `lines`: what the start printed after the script's own words.
std::vector<std::string> Tail(const std::vector<std::string>& lines, size_t count) {
  if (lines.size() < count) throw std::runtime_error("the server script printed too little");
  return {lines.end() - static_cast<long>(count), lines.end()};
}

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

pid_t PidFromFile(const std::string& path) {
  std::ifstream file(path);
  pid_t pid = 0;
  file >> pid;
  return pid;
}

}  // namespace

// Where the script starts looking for a free port: apart for each test process, since the
// tests run side by side and two scripts looking at once would find the same port free; and
// below the ports the system hands out to outgoing connections (32768 and up), one of which
// the script cannot see but the server could not bind.
static std::string FirstPort(int base) {
  return std::to_string(base + static_cast<int>(::getpid() % 1000) * 2);
}

// Held while a server starts: two scripts that start at once would both find a port free
// and the second server would fail to bind it.
class StartLock {
 public:
  StartLock() : fd_(::open("/tmp/tarlic-own-server.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~StartLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

 private:
  int fd_;
};

OwnServer::OwnServer(Kind kind) : kind_(kind) {
  const StartLock lock;
  char pattern[] = "/tmp/tarlic-own-server-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  // The server runs as a user of its own under root, which must reach its folder.
  ::chmod(pattern, 0755);
  root_ = std::string(pattern) + "/server";
  if (kind == Kind::Postgres) {
    const auto v = Tail(
        RunScript(Source("pg-server.sh") + " && pg_server_start " + root_ + " " + FirstPort(21000) +
                  " && printf \"%s\\n\" \"$PG_SERVER_HOST\" "
                  "\"$PG_SERVER_PORT\" \"$PG_SERVER_USER\" "
                  "\"$PG_SERVER_PASSWORD\" \"$PG_SERVER_SOCKET_DIR\""),
        5);
    pg = {v[0], std::stoi(v[1]), v[2], v[3], v[4]};
  } else if (kind == Kind::Firebird) {
    const auto v = Tail(
        RunScript(Source("fb-server.sh") + " && fb_server_start " + root_ + " " + FirstPort(23000) +
                  " && printf \"%s\\n\" \"$FB_SERVER_PORT\" "
                  "\"$FB_SERVER_PASSWORD\" \"$fb_server_pid\""),
        3);
    fbPort = std::stoi(v[0]);
    fbPassword = v[1];
    fbPid_ = static_cast<pid_t>(std::stoi(v[2]));
    fbFolder = root_;
  } else {
    const auto v = Tail(RunScript(Source("mariadb-server.sh") + " && my_server_start " + root_ +
                                  " " + FirstPort(25000) +
                                  " && printf \"%s\\n\" \"$MY_SERVER_HOST\" "
                                  "\"$MY_SERVER_PORT\" \"$MY_SERVER_USER\" "
                                  "\"$MY_SERVER_PASSWORD\" \"$MY_SERVER_SOCKET\""),
                        5);
    my = {v[0], std::stoi(v[1]), v[2], v[3], v[4]};
  }
}

OwnServer::~OwnServer() {
  Thaw();
  try {
    if (kind_ == Kind::Postgres)
      RunScript(Source("pg-server.sh") + " && pg_server_root=" + root_ +
                " && pg_server_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)" +
                " && pg_server_stop");
    else if (kind_ == Kind::Firebird)
      RunScript(Source("fb-server.sh") + " && fb_server_pid=" + std::to_string(fbPid_) +
                " && fb_server_stop && rm -rf " + root_);
    else
      RunScript(Source("mariadb-server.sh") + " && my_server_root=" + root_ + " && my_server_stop");
  } catch (...) {
    // A server that will not stop is left to the machine's clean-up; the test has its result.
  }
  ::rmdir(root_.substr(0, root_.rfind('/')).c_str());
}

std::vector<pid_t> OwnServer::Processes() const {
  if (kind_ == Kind::Firebird) return {fbPid_};
  const pid_t main =
      PidFromFile(root_ + (kind_ == Kind::Postgres ? "/data/postmaster.pid" : "/mysqld.pid"));
  if (main <= 0) return {};
  std::vector<pid_t> all{main};
  // PostgreSQL runs a process per connection, each a child of the postmaster.
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid > 0 && ParentOf(pid) == main) all.push_back(pid);
    }
    ::closedir(proc);
  }
  return all;
}

void OwnServer::Signal(int signal) {
  for (const pid_t pid : Processes()) ::kill(pid, signal);
}

void OwnServer::Freeze() {
  frozen_ = true;
  Signal(SIGSTOP);
}

void OwnServer::Thaw() {
  if (!frozen_) return;
  Signal(SIGCONT);
  frozen_ = false;
}

}  // namespace tarlic::test
