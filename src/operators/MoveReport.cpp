#include "operators/MoveReport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "move/BatchMover.h"
#include "move/BatchRowsSetting.h"
#include "move/RejectFile.h"
#include "operators/CommaList.h"
#include "operators/OperatorSupport.h"
#include "util/MessageText.h"

namespace tarlic {

void WriteMoveReport(const TMoveResult& result, int64_t elapsedSeconds) {
  if (!ResultOn()) return;
  WriteLog("AppendCount  : " + std::to_string(result.AppendCount));
  WriteLog("UpdateCount  : " + std::to_string(result.UpdateCount));
  WriteLog("DeleteCount  : " + std::to_string(result.DeleteCount));
  WriteLog("ProblemCount : " + std::to_string(result.Problems.size()));
  WriteLog("Used Index   : " + JoinCommaList(result.KeyFields));
  WriteLog("Time         : " + ElapsedText(elapsedSeconds));
  if (result.Problems.empty()) return;

  int32_t& warnings = CurrentSession().WarningCount;
  const auto added = static_cast<int64_t>(result.Problems.size());
  // Saturate rather than wrap: a huge count must never turn into "no warnings".
  warnings = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{warnings} + added));

  WriteLog("Problems info:");
  for (size_t i = 0; i < result.Problems.size(); ++i) {
    if (i > 0) WriteLog(std::string(40, '-'));
    // A row's key and the server's refusal may quote a value of any size.
    WriteLog(CutLongTokens(result.Problems[i]));
  }
  WriteLog(std::string(40, '='));
}

TMoveSettings MoveSettingsOf(TBatchMode mode, bool abortOnProblem, std::string_view fieldMap) {
  TMoveSettings settings;
  settings.BatchMode = mode;
  settings.AbortOnProblem = abortOnProblem;
  settings.FieldMap = SplitCommaList(std::string(fieldMap));
  settings.BatchRows = BatchRowsFromEnvironment();
  return settings;
}

void RunMove(TDBMove& mover, TMoveSettings settings) {
  const auto start = std::chrono::steady_clock::now();
  std::exception_ptr failure;
  RejectBinding rejects(mover, CurrentSession().Rejects.get());
  settings.Rejects = rejects.Table();
  try {
    mover.Execute(settings);
    rejects.Finish();
  } catch (...) {
    // A move that stopped at a refused row the reject file could not take ends with the
    // file's failure: the row's own is in the problems, but the file lacks the row.
    failure = rejects.Failure() ? rejects.Failure() : std::current_exception();
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  if (!failure) {
    WriteMoveReport(mover.Result(), elapsed.count());
    return;
  }
  // The move's own error is what the run must see; a report that cannot be written on top
  // of it would only hide it.
  try {
    WriteMoveReport(mover.Result(), elapsed.count());
  } catch (...) {
  }
  std::rethrow_exception(failure);
}

}  // namespace tarlic
