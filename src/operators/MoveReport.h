// Running a prepared mover and writing its report to the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "move/BatchMode.h"

namespace tarlic {

class TDBMove;
struct TMoveResult;
struct TMoveSettings;

// The settings of a move that a script statement asks for: its batch mode, whether a
// problem stops it, its field map as written; the batch size from the environment.
TMoveSettings MoveSettingsOf(TBatchMode mode, bool abortOnProblem, std::string_view fieldMap);

// Runs the mover with `settings` (and the run's reject file) and writes the move report
// (counts, key fields, time, problems) while the Result option is on, also when the move
// raises; the problems then count as warnings of the run. The mover's error, if any, goes
// on to the caller after the report. Every move a statement runs through here is also one
// move of the run's report (--report), named by the last SetMoveLabel (MoveProgress.h):
// a statement that moves rows sets the label first, as the live progress needs it too.
void RunMove(TDBMove& mover, TMoveSettings settings);

// Adds a move (or one packet of a packet move) to the run's report file, when one is asked
// for, named by the current move label's table.
void AddMoveToRunReport(const TMoveResult& result, std::string source, TBatchMode mode,
                        int32_t packet, double seconds, bool completed);

// The report of a finished (or failed) move that took `elapsedSeconds`.
void WriteMoveReport(const TMoveResult& result, int64_t elapsedSeconds);

}  // namespace tarlic
