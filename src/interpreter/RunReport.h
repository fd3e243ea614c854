// What a run did, gathered while it runs for a report that a scheduler reads (tarlic
// --report run.json): the statements with their outcome, each move and packet with its
// counts and problems, what the end-of-run restore switched on again, and how the run
// ended. The places that log these feed it: the run loop its statements, the one function
// that writes every move report its moves, the restore what it switched.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarlic {

struct ReportedProblem {
  std::string key;  // "ID=17;CODE=A"; empty where the row has no key or it is no row's
  std::string message;
};

struct ReportedMove {
  std::string source;            // the source query
  std::string table;             // the destination table
  int32_t packet = 0;            // the packet of a packet move, 0 for a plain move
  std::string mode;              // the batch mode's word
  std::vector<std::string> key;  // the destination's key the rows were found by
  int64_t appended = 0;
  int64_t updated = 0;
  int64_t deleted = 0;
  int64_t problems = 0;                 // all of them
  std::vector<ReportedProblem> listed;  // the first kListedProblems
  double seconds = 0;
  std::string rejectFile;  // where refused rows were kept; empty for nowhere
  bool completed = true;   // false when the move ended with a failure
};

struct ReportedStatement {
  std::string keyword;  // as written
  std::string file;     // the script or include file it was read from
  int line = 0;         // its first line there
  // "ok", "warnings" (rows refused), "error" or "interrupted" (a stop signal ended it).
  std::string outcome;
  std::string message;  // the failure, as the log has it
  std::vector<ReportedMove> moves;
};

// One trigger or constraint that the end-of-run restore switched on, or failed to.
struct ReportedSwitch {
  int32_t connection = 0;
  std::string name;
  std::string table;  // a trigger's table
  bool switchedOn = false;
  std::string message;  // why not
};

class RunReport {
 public:
  static constexpr size_t kListedProblems = 100;
  using Clock = std::chrono::system_clock;

  void Started(std::string script, std::string log);
  void StatementStarted(std::string file, int line);
  void StatementKeyword(std::string keyword);
  bool InStatement() const { return open_; }
  // The open statement has ended: without a failure, or with one.
  void StatementEnded();
  void StatementFailed(std::string message, bool interrupted);
  // A move of the open statement; a move outside the run loop belongs to no statement.
  // `problems` are the mover's texts, each its row's key, "; " and the refusal.
  void MoveEnded(ReportedMove move, const std::vector<std::string>& problems);
  void TriggerRestored(ReportedSwitch restored) { triggers_.push_back(std::move(restored)); }
  void ConstraintRestored(ReportedSwitch restored) { constraints_.push_back(std::move(restored)); }
  void Ended(int exitCode, int32_t warnings, int signal);

  const std::string& Script() const { return script_; }
  const std::string& Log() const { return log_; }
  Clock::time_point Start() const { return start_; }
  Clock::time_point End() const { return end_; }
  int ExitCode() const { return exitCode_; }
  int32_t Warnings() const { return warnings_; }
  int Signal() const { return signal_; }
  const std::vector<ReportedStatement>& Statements() const { return statements_; }
  const std::vector<ReportedSwitch>& Triggers() const { return triggers_; }
  const std::vector<ReportedSwitch>& Constraints() const { return constraints_; }

 private:
  std::string script_;
  std::string log_;
  Clock::time_point start_{};
  Clock::time_point end_{};
  int exitCode_ = 1;
  int32_t warnings_ = 0;
  int signal_ = 0;
  std::vector<ReportedStatement> statements_;
  bool open_ = false;  // the last statement has not ended yet
  std::vector<ReportedSwitch> triggers_;
  std::vector<ReportedSwitch> constraints_;
};

// Makes sure that the report can be written where `path` names it (a file can be made in its
// folder), before the run does anything; raises naming the path otherwise.
void CheckReportPath(const std::string& path);

// Writes the report as one JSON document: into a new file of the same folder, then renamed
// over `path`, so that a reader finds the old document or the whole new one, never part.
void WriteRunReport(const RunReport& report, const std::string& path);

}  // namespace tarlic
