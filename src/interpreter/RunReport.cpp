#include "interpreter/RunReport.h"

#include <algorithm>
#include <utility>

namespace tarlic {

namespace {

// A problem's text is its row's key, "; " and the refusal; a failed commit's names no row.
ReportedProblem SplitProblem(const std::string& text) {
  if (text.starts_with("Transaction.Commit: ")) return {{}, text};
  const size_t separator = text.find("; ");
  if (separator == std::string::npos) return {{}, text};
  return {text.substr(0, separator), text.substr(separator + 2)};
}

}  // namespace

void RunReport::Started(std::string script, std::string log) {
  script_ = std::move(script);
  log_ = std::move(log);
  start_ = Clock::now();
}

void RunReport::StatementStarted(std::string file, int line) {
  ReportedStatement& statement = statements_.emplace_back();
  statement.file = std::move(file);
  statement.line = line;
  open_ = true;
}

void RunReport::StatementKeyword(std::string keyword) {
  if (open_) statements_.back().keyword = std::move(keyword);
}

void RunReport::StatementEnded() {
  if (!open_) return;
  open_ = false;
  ReportedStatement& statement = statements_.back();
  // A statement of blanks only is no statement.
  if (statement.keyword.empty()) {
    statements_.pop_back();
    return;
  }
  statement.outcome = "ok";
  for (const ReportedMove& move : statement.moves)
    if (move.problems > 0) statement.outcome = "warnings";
}

void RunReport::StatementFailed(std::string message, bool interrupted) {
  if (!open_) return;
  open_ = false;
  ReportedStatement& statement = statements_.back();
  statement.outcome = interrupted ? "interrupted" : "error";
  statement.message = std::move(message);
}

void RunReport::MoveEnded(ReportedMove move, const std::vector<std::string>& problems) {
  if (!open_) return;
  move.problems = static_cast<int64_t>(problems.size());
  const size_t listed = std::min(problems.size(), kListedProblems);
  move.listed.reserve(listed);
  for (size_t i = 0; i < listed; ++i) move.listed.push_back(SplitProblem(problems[i]));
  statements_.back().moves.push_back(std::move(move));
}

void RunReport::Ended(int exitCode, int32_t warnings, int signal) {
  end_ = Clock::now();
  exitCode_ = exitCode;
  warnings_ = warnings;
  signal_ = signal;
  // A statement still open had its failure reported outside the run loop (the start-up or
  // the tear-down of the session).
  if (open_) StatementFailed({}, signal != 0);
}

}  // namespace tarlic
