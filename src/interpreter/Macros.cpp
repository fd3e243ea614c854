#include "interpreter/Macros.h"

#include <ctime>
#include <deque>
#include <random>

#include "dataset/Errors.h"
#include "util/Format.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr std::string_view kNewGuid = "NEW_GUID";

// A macro name as a message may quote it; a runaway name can be megabytes long.
std::string QuotedName(const std::string& name) {
  constexpr size_t kShown = 60;
  return "%" + (name.size() > kShown ? name.substr(0, kShown) + "..." : name) + "%";
}

// The text still to scan: a stack of pieces, the top read first. An inserted value is
// pushed as a piece of its own, so the substitution never moves the text behind it and stays
// linear in what it reads and writes, however many references a statement holds.
class PendingText {
 public:
  explicit PendingText(std::string_view text) { Push(text); }
  void Push(std::string_view piece) {
    if (!piece.empty()) pieces_.push_back(piece);
  }
  bool Empty() const { return pieces_.empty(); }
  char Take() {
    std::string_view& top = pieces_.back();
    const char c = top.front();
    top.remove_prefix(1);
    if (top.empty()) pieces_.pop_back();
    return c;
  }
  // Moves the text up to the next "%" into `out` and takes that "%"; false when none is left.
  bool CopyToPercent(std::string& out) {
    while (!pieces_.empty()) {
      std::string_view& top = pieces_.back();
      const size_t pos = top.find('%');
      if (pos == std::string_view::npos) {
        out.append(top);
        pieces_.pop_back();
        continue;
      }
      out.append(top.substr(0, pos));
      top.remove_prefix(pos + 1);
      if (top.empty()) pieces_.pop_back();
      return true;
    }
    return false;
  }

 private:
  std::vector<std::string_view> pieces_;
};

}  // namespace

void MacroTable::Add(std::string definition) {
  entries_.push_back(std::move(definition));
}

const std::string* MacroTable::Find(std::string_view name, size_t& valueStart) const {
  for (const std::string& entry : entries_) {
    const size_t eq = entry.find('=');
    const std::string_view entryName =
        eq == std::string::npos ? std::string_view(entry) : std::string_view(entry).substr(0, eq);
    if (SameText(entryName, name)) {
      valueStart = eq == std::string::npos ? entry.size() : eq + 1;
      return &entry;
    }
  }
  return nullptr;
}

std::string MacroTable::Value(std::string_view name) const {
  if (SameText(name, kNewGuid)) return NewGuidText();
  size_t valueStart = 0;
  const std::string* entry = Find(name, valueStart);
  return entry ? entry->substr(valueStart) : std::string();
}

bool MacroTable::Defined(std::string_view name) const {
  size_t valueStart = 0;
  return Find(name, valueStart) != nullptr;
}

bool MacroTable::Substitute(std::string& text) const {
  const size_t first = text.find('%');
  if (first == std::string::npos) return false;

  std::string out(text, 0, first);
  out.reserve(text.size());
  PendingText pending(std::string_view(text).substr(first));
  std::deque<std::string> guids;  // the pieces point into them
  std::string name;
  size_t references = 0;

  while (pending.CopyToPercent(out)) {
    name.clear();
    if (!pending.CopyToPercent(name)) {
      // No closing "%": the lone "%" and the rest stay as they are.
      out += '%';
      out += name;
      break;
    }
    if (name.empty()) {
      out += '%';  // "%%"
    } else {
      if (++references > Limits.MaxReferences) {
        throw Error(
            Format("Macro substitution stopped after %zu references in one statement (last: %s); "
                   "does a macro refer to itself?",
                   Limits.MaxReferences, QuotedName(name).c_str()));
      }
      std::string_view value;
      if (SameText(name, kNewGuid)) {
        value = guids.emplace_back(NewGuidText());
      } else {
        size_t valueStart = 0;
        if (const std::string* entry = Find(name, valueStart)) {
          value = std::string_view(*entry).substr(valueStart);
        }
      }
      // The scan resumes one character after the start of the inserted value: its first
      // character (or, for an empty value, the character after the reference) is kept as is.
      if (!value.empty()) {
        out += value.front();
        pending.Push(value.substr(1));
      } else if (!pending.Empty()) {
        out += pending.Take();
      }
    }
    if (out.size() > Limits.MaxLength) {
      throw Error(
          Format("Macro substitution stopped: the statement grew beyond %zu characters (last: %s); "
                 "does a macro refer to itself?",
                 Limits.MaxLength, QuotedName(name).c_str()));
    }
  }
  text = std::move(out);
  return true;
}

std::vector<std::string> YearMacros(int year, int month) {
  const int newYear = month >= 6 ? year + 1 : year;
  return {"NEWYEAR=" + std::to_string(newYear), "OLDYEAR=" + std::to_string(newYear - 1)};
}

std::vector<std::string> CurrentYearMacros() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return YearMacros(local.tm_year + 1900, local.tm_mon + 1);
}

std::string NewGuidText() {
  static thread_local std::mt19937_64 random{[] {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device();
  }()};
  uint64_t high = random();
  uint64_t low = random();
  // A version 4 (random) GUID: version nibble 4, variant bits 10.
  high = (high & ~uint64_t{0xF000}) | 0x4000;
  low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);
  return Format("{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
}

}  // namespace tarlic
