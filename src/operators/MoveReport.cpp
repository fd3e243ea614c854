#include "operators/MoveReport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "dataset/DataSet.h"
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "interpreter/RunReport.h"
#include "move/BatchMover.h"
#include "move/BatchRowsSetting.h"
#include "move/MoveProgress.h"
#include "move/RejectFile.h"
#include "operators/ArgumentParsing.h"
#include "operators/CommaList.h"
#include "operators/OperatorSupport.h"
#include "util/MessageText.h"

namespace tarlic {

namespace {

std::string ModeWord(TBatchMode mode) {
  for (size_t i = 0; i < BatchModeValues.size(); ++i)
    if (BatchModeValues[i] == mode) return std::string(BatchModeWords[i]);
  return std::to_string(static_cast<int>(mode));
}

// The run's report (when one is asked for) gets every move, also one that failed, named as
// the live progress names it.
void AddToRunReport(const TDBMove& mover, const TMoveSettings& settings, double seconds,
                    bool completed) {
  const TDataSet* source = mover.Source();
  AddMoveToRunReport(mover.Result(), source ? source->CommandText() : std::string(),
                     settings.BatchMode, MoveLabelPacket(), seconds, completed);
}

}  // namespace

void AddMoveToRunReport(const TMoveResult& result, std::string source, TBatchMode mode,
                        int32_t packet, double seconds, bool completed) {
  RunReport* report = CurrentSession().Report;
  if (!report) return;
  ReportedMove move;
  move.source = std::move(source);
  move.table = MoveLabelTable();
  move.packet = packet;
  move.mode = ModeWord(mode);
  move.key = result.KeyFields;
  move.appended = result.AppendCount;
  move.updated = result.UpdateCount;
  move.deleted = result.DeleteCount;
  move.seconds = seconds;
  if (const RejectFile* rejects = CurrentSession().Rejects.get()) move.rejectFile = rejects->Path();
  move.completed = completed;
  report->MoveEnded(std::move(move), result.Problems);
}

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
  const auto took = std::chrono::steady_clock::now() - start;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(took);
  try {
    AddToRunReport(mover, settings, std::chrono::duration<double>(took).count(), !failure);
  } catch (...) {
    // A move's outcome must reach the log and the caller even when the report cannot grow.
  }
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
