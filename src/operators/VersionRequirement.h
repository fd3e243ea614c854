// The version check of the Req statement.
#pragma once

#include <string_view>

#include "interpreter/Interpreter.h"

namespace tarlic {

// Reads "major[.minor[.release[.build]]]"; missing parts are 0 and text after the fourth
// part is ignored. A part that is no integer raises "'<part>' is not a valid integer value";
// one outside 0..65535 raises too, since a version part is 16 bits wide.
FileVersion ParseRequiredVersion(std::string_view text);

// Major and minor must be equal; release and build, taken as one number, at least the
// required ones.
bool VersionMeets(const FileVersion& program, const FileVersion& required);

}  // namespace tarlic
