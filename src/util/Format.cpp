/*
 * Formats in two passes: the first only measures, the second writes into a string of that size.
 */
#include "util/Format.h"

#include <cstdarg>
#include <cstdio>

namespace tarlic {

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up its argument list, so it works on a copy.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // A formatting error (negative size) gives an empty string, like an empty result.
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    // The extra byte is for the terminating null, which lands on the string's own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return text;
}

}  // namespace tarlic
