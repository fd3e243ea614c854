// Running a prepared mover and writing its report to the log.
#pragma once

#include <cstdint>

namespace tarlic {

class TDBMove;

// Runs the mover and writes the move report (counts, key fields, time, problems) while the
// Result option is on, also when the move raises; the problems then count as warnings of
// the run. The mover's error, if any, goes on to the caller after the report.
void RunMove(TDBMove& mover);

// The report of a finished (or failed) move that took `elapsedSeconds`.
void WriteMoveReport(const TDBMove& mover, int64_t elapsedSeconds);

}  // namespace tarlic
