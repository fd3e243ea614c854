// printf-style formatting into a std::string: the message templates of the system are
// printf texts ("Operations executed : %d from %d. (%d %%)"), checked by the compiler.
#pragma once

#include <string>

namespace tarlic {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarlic
