// The macro table and the substitution of %name% references in a statement text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

// Bounds of one statement's substitution. A macro whose value refers to itself (directly or
// through others) would otherwise expand for ever; these stop it with a clear message.
struct MacroLimits {
  size_t MaxReferences = 1'000'000;     // references with a name, per statement
  size_t MaxLength = 64 * 1024 * 1024;  // characters of the substituted text
};

class MacroTable {
 public:
  // Appends a "name=value" entry. Entries are never changed: the first of a name wins.
  void Add(std::string definition);
  const std::vector<std::string>& Entries() const { return entries_; }

  // The value of a name (without regard to case): a new GUID for NEW_GUID, the first
  // entry's value, or the empty text.
  std::string Value(std::string_view name) const;
  // Whether an entry of the name is in the table (NEW_GUID is none).
  bool Defined(std::string_view name) const;

  // Replaces the references in `text`; true when the text held a "%". "%%" gives one "%";
  // a "%" with no closing "%" after it stays an ordinary character. The scan goes on one
  // character after the start of each inserted value, so values may hold references too.
  bool Substitute(std::string& text) const;

  MacroLimits Limits;

 private:
  // Value of an entry of the table, or nullptr.
  const std::string* Find(std::string_view name, size_t& valueStart) const;

  std::vector<std::string> entries_;
};

// The two year macros of a run started in the given month: NEWYEAR moves on to the next
// year in June, OLDYEAR is the year before it.
std::vector<std::string> YearMacros(int year, int month);
// YearMacros of the local date now.
std::vector<std::string> CurrentYearMacros();

// A new random GUID in its braced upper-case text form, 38 characters.
std::string NewGuidText();

}  // namespace tarlic
