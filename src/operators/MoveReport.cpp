#include "operators/MoveReport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "move/BatchMover.h"
#include "move/RejectFile.h"
#include "operators/CommaList.h"
#include "operators/OperatorSupport.h"

namespace tarlic {

void WriteMoveReport(const TDBMove& mover, int64_t elapsedSeconds) {
  if (!ResultOn()) return;
  WriteLog("AppendCount  : " + std::to_string(mover.AppendCount));
  WriteLog("UpdateCount  : " + std::to_string(mover.UpdateCount));
  WriteLog("DeleteCount  : " + std::to_string(mover.DeleteCount));
  WriteLog("ProblemCount : " + std::to_string(mover.Problems.size()));
  WriteLog("Used Index   : " + JoinCommaList(mover.KeyFields));
  WriteLog("Time         : " + ElapsedText(elapsedSeconds));
  if (mover.Problems.empty()) return;

  int32_t& warnings = CurrentSession().WarningCount;
  const auto added = static_cast<int64_t>(mover.Problems.size());
  // Saturate rather than wrap: a huge count must never turn into "no warnings".
  warnings = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{warnings} + added));

  WriteLog("Problems info:");
  for (size_t i = 0; i < mover.Problems.size(); ++i) {
    if (i > 0) WriteLog(std::string(40, '-'));
    WriteLog(mover.Problems[i]);
  }
  WriteLog(std::string(40, '='));
}

void RunMove(TDBMove& mover) {
  const auto start = std::chrono::steady_clock::now();
  std::exception_ptr failure;
  RejectBinding rejects(mover, CurrentSession().Rejects.get());
  try {
    mover.Execute();
    rejects.Finish();
  } catch (...) {
    failure = std::current_exception();
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  if (!failure) {
    WriteMoveReport(mover, elapsed.count());
    return;
  }
  // The move's own error is what the run must see; a report that cannot be written on top
  // of it would only hide it.
  try {
    WriteMoveReport(mover, elapsed.count());
  } catch (...) {
  }
  std::rethrow_exception(failure);
}

}  // namespace tarlic
