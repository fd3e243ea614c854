/*
 * Readies values for use as macros: one function doubles percent signs, the other throws on
 * characters that no script token can hold.
 */
#include "operators/MacroValueText.h"

#include "dataset/Errors.h"

namespace tarlic {

std::string EscapedMacroValue(const std::string& value) {
  std::string out;
  out.reserve(value.size() + 8);
  for (size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    // A leading "%" stays single: "%a%b" becomes "%a%%b".
    if (value[i] == '%' && i > 0) out += '%';
  }
  return out;
}

void RefuseUnscriptable(const std::string& value, const std::string& name,
                        const std::string& origin) {
  // Only the first offending character is reported.
  const size_t bad = value.find_first_of("\"\r\n");
  if (bad == std::string::npos) return;
  throw Error("The value of macro \"" + name + "\" (" + origin + ") holds " +
              (value[bad] == '"' ? "a double quote" : "a line break") +
              ", which no script token can hold");
}

}  // namespace tarlic
