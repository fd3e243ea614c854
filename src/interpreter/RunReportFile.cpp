// The report as a JSON document, and its file written so that a reader never finds half.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "interpreter/RunReport.h"
#include "util/Interrupt.h"

namespace tarlic {

namespace {

using nlohmann::ordered_json;

// The document's own version: a reader can tell a later layout from this one. A field added
// keeps it; a field removed or changed in meaning raises it.
constexpr int kReportFormat = 1;

// ISO 8601 local time with the zone's offset and milliseconds: "2027-01-03T02:00:00.125+01:00".
std::string IsoTime(RunReport::Clock::time_point at) {
  const auto since = at.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[48];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  n += static_cast<size_t>(
      std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis)));
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &local);  // "+0100"
  std::string result(text, n);
  result += std::string(zone, 3) + ":" + std::string(zone + 3, 2);
  return result;
}

const char* RunOutcome(const RunReport& report) {
  if (report.Signal() != 0) return "interrupted";
  switch (report.ExitCode()) {
    case 0:
      return "success";
    case 2:
      return "warnings";
    default:
      return "error";
  }
}

ordered_json MoveJson(const ReportedMove& move) {
  ordered_json problems = ordered_json::array();
  for (const ReportedProblem& problem : move.listed)
    problems.push_back({{"key", problem.key}, {"message", problem.message}});
  const int64_t written = move.appended + move.updated + move.deleted;
  return {
      {"source", move.source},
      {"table", move.table},
      {"packet", move.packet},
      {"mode", move.mode},
      {"key", move.key},
      {"appended", move.appended},
      {"updated", move.updated},
      {"deleted", move.deleted},
      {"problemCount", move.problems},
      {"problems", std::move(problems)},
      {"seconds", move.seconds},
      {"rowsPerSecond", move.seconds > 0 ? static_cast<double>(written) / move.seconds : 0.0},
      {"rejectFile", move.rejectFile.empty() ? ordered_json() : ordered_json(move.rejectFile)},
      {"completed", move.completed},
  };
}

ordered_json SwitchesJson(const std::vector<ReportedSwitch>& switches, bool withTable) {
  ordered_json list = ordered_json::array();
  for (const ReportedSwitch& entry : switches) {
    ordered_json item = {{"connection", entry.connection}, {"name", entry.name}};
    if (withTable) item["table"] = entry.table;
    item["switchedOn"] = entry.switchedOn;
    item["message"] = entry.message;
    list.push_back(std::move(item));
  }
  return list;
}

ordered_json ReportJson(const RunReport& report) {
  ordered_json statements = ordered_json::array();
  for (const ReportedStatement& statement : report.Statements()) {
    ordered_json moves = ordered_json::array();
    for (const ReportedMove& move : statement.moves) moves.push_back(MoveJson(move));
    statements.push_back({{"keyword", statement.keyword},
                          {"file", statement.file},
                          {"line", statement.line},
                          {"outcome", statement.outcome},
                          {"message", statement.message},
                          {"moves", std::move(moves)}});
  }
  const double seconds = std::chrono::duration<double>(report.End() - report.Start()).count();
  return {
      {"format", kReportFormat},
      {"version", ProgramVersion().Text()},
      {"script", report.Script()},
      {"log", report.Log()},
      {"start", IsoTime(report.Start())},
      {"end", IsoTime(report.End())},
      {"seconds", seconds},
      {"exitCode", report.ExitCode()},
      {"outcome", RunOutcome(report)},
      {"warnings", report.Warnings()},
      {"signal", report.Signal() ? ordered_json(SignalName(report.Signal())) : ordered_json()},
      {"statements", std::move(statements)},
      {"restore",
       {{"triggers", SwitchesJson(report.Triggers(), true)},
        {"constraints", SwitchesJson(report.Constraints(), false)}}},
  };
}

[[noreturn]] void RaiseFileError(const std::string& path, const char* doing) {
  throw Error("Report file \"" + path + "\": cannot " + doing + ": " + std::strerror(errno));
}

// A file descriptor that is closed however the writing ends.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int Close() {
    const int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// A new file beside `path` ("path.XXXXXX"), its name in `temp`; raises when none can be made.
int MakeTempBeside(const std::string& path, std::string& temp) {
  temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) RaiseFileError(path, "create a file in its folder");
  return fd;
}

}  // namespace

void CheckReportPath(const std::string& path) {
  std::string temp;
  FileDescriptor file(MakeTempBeside(path, temp));
  ::unlink(temp.c_str());
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    RaiseFileError(path, "replace it");
  }
}

void WriteRunReport(const RunReport& report, const std::string& path) {
  // Text that is no valid UTF-8 (a server's message in another character set) is written
  // with replacement characters rather than losing the whole document.
  const std::string text =
      ReportJson(report).dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
  std::string temp;
  FileDescriptor file(MakeTempBeside(path, temp));
  const auto fail = [&](const char* doing) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    RaiseFileError(path, doing);
  };
  // mkstemp makes the file its owner's alone; a report is read as any other output file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(file.get(), 0666 & ~mask) != 0) fail("set its permissions");
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(file.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write it");
    done += static_cast<size_t>(n);
  }
  if (::fsync(file.get()) != 0) fail("write it");
  if (file.Close() != 0) fail("write it");
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("replace it");
}

}  // namespace tarlic
