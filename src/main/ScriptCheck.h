// tarlic --check: reads a whole script as a run would, without a database or a log.
#pragma once

#include <cstdio>
#include <string>

namespace tarlic {

// Reads the script named (or standard input for "Con"), follows its includes and applies its
// macro definitions in order, parses every statement's arguments, and writes each error as
// "file:line:char: message" to `out`, each warning as "file:line:char: warning: message"
// (what runs otherwise than it reads: text after a ";" on its line, a CommitCount before any
// Connect), then a closing line. Opens no connection and no log and creates no file.
// Returns the exit code: 0 without errors (warnings or not), 1 with any.
int CheckScript(const std::string& scriptName, std::FILE* out);

}  // namespace tarlic
