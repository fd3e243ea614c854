// The live line of a running move, for a person watching a terminal.
#pragma once

namespace tarlic {

// Shows the figures of every move on standard error, one line rewritten in place, when
// standard error is a terminal; does nothing otherwise, so that pipes, files and logs see
// exactly what they would without it. Lives for the whole process once installed.
void InstallLiveProgress();

}  // namespace tarlic
