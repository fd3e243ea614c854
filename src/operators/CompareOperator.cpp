// Compare: proves that a table holds what a move of the current source would write.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "move/BatchMover.h"
#include "move/MoveProgress.h"
#include "operators/CommaList.h"
#include "operators/MoveReport.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "util/MessageText.h"

namespace tarlic {

namespace {

// The differing rows the log lists; all of them are counted.
constexpr size_t kListedDifferences = 100;

void WriteCompareReport(const TCompareResult& result, int64_t elapsedSeconds) {
  // A difference is what a compare is run to find: it counts as a warning whether or not
  // the report is written, so that the run's exit code tells of it.
  const int64_t found = result.DifferentRows() + static_cast<int64_t>(result.Problems.size());
  int32_t& warnings = CurrentSession().WarningCount;
  warnings = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{warnings} + found));
  if (!ResultOn()) return;
  WriteLog("SourceOnly   : " + std::to_string(result.OnlySource));
  WriteLog("DestOnly     : " + std::to_string(result.OnlyDestination));
  WriteLog("DiffCount    : " + std::to_string(result.Different));
  WriteLog("EqualCount   : " + std::to_string(result.Equal));
  WriteLog("ProblemCount : " + std::to_string(result.Problems.size()));
  WriteLog("Used Index   : " + JoinCommaList(result.KeyFields));
  WriteLog("Time         : " + ElapsedText(elapsedSeconds));
  auto list = [](const char* title, const std::vector<std::string>& lines, int64_t total) {
    if (lines.empty()) return;
    WriteLog(title);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) WriteLog(std::string(40, '-'));
      WriteLog(CutLongTokens(lines[i]));
    }
    if (total > static_cast<int64_t>(lines.size()))
      WriteLog("... " + std::to_string(total - static_cast<int64_t>(lines.size())) +
               " more not listed");
    WriteLog(std::string(40, '='));
  };
  list("Differences info:", result.Differences, result.DifferentRows());
  list("Problems info:", result.Problems, static_cast<int64_t>(result.Problems.size()));
}

}  // namespace

void TOpCompare::Parse(int32_t connection) {
  Connection = connection;
  TableName = ReadRequired("table name");
  std::string token;
  if (ReadToken(token)) {
    FieldMap = token;
    token.clear();
    if (ReadToken(token)) {
      Condition = token;
      ExpectEnd();
    }
  }
}

void TOpCompare::Execute() {
  TTableName table;
  TDBMove& mover = MoverInto(TableName, Connection, table);
  TMoveSettings settings = MoveSettingsOf(batCopy, false, FieldMap);
  settings.ExtraCondition = Condition;
  const auto start = std::chrono::steady_clock::now();
  const TCompareResult& result = mover.Compare(settings, kListedDifferences);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  WriteCompareReport(result, elapsed.count());
}

}  // namespace tarlic
