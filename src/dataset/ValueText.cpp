/*
 * Formats numbers with std::to_chars; its end pointer gives the length, and no terminating zero is
 * written.
 */
#include "dataset/ValueText.h"

#include <charconv>

namespace tarlic {

size_t FormatDouble(double value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kFormatBufferSize, value).ptr - out);
}

size_t FormatInteger(int64_t value, char* out) {
  return static_cast<size_t>(std::to_chars(out, out + kFormatBufferSize, value).ptr - out);
}

}  // namespace tarlic
