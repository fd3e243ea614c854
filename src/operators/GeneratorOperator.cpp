// SyncGenerators.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"
#include "util/Format.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// "max" sets the flag; any other token is the offset, 0 when it is no number.
void ApplyOption(const std::string& token, TOpSyncGenerators& op) {
  if (SameText(token, "max")) {
    op.Max = true;
  } else {
    op.Offset = ParseInt64(token).value_or(0);
  }
}

constexpr size_t kLineWidth = 80;

std::string NamePart(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

// The value part of a name=value entry; `fallback` when it is no number.
int64_t ValuePart(const std::string& entry, int64_t fallback) {
  const auto eq = entry.find('=');
  if (eq == std::string::npos) return fallback;
  return ParseInt64(std::string_view(entry).substr(eq + 1)).value_or(fallback);
}

// Appends one "name(value)" item, starting a new line before an item that would take the
// current line past 80 characters.
void AppendItem(std::string& text, size_t& lineLength, const std::string& item) {
  if (!text.empty()) {
    text += ", ";
    lineLength += 2;
  }
  if (lineLength + item.size() > kLineWidth) {
    text += "\r\n";
    lineLength = 0;
  }
  text += item;
  lineLength += item.size();
}

}  // namespace

void TOpSyncGenerators::Parse(int32_t connection) {
  Connection = connection;
  GeneratorNames = ReadRequired("names of generators");
  std::string token;
  if (!ReadToken(token)) return;
  ApplyOption(token, *this);
  if (!ReadToken(token)) return;
  ApplyOption(token, *this);
  // Nothing may follow, not even an empty quoted token: a dropped argument would pass
  // unnoticed.
  ExpectEnd();
}

void TOpSyncGenerators::Execute() {
  TmDB& db = DataModule();
  TMoveUnit& source = db.GetMoveUnit(Connection);
  TMoveUnit& destination = db.GetMoveUnit(OtherConnection(Connection));

  std::vector<std::string> list;
  if (GeneratorNames != "*") list = SplitCommaList(GeneratorNames);
  source.GetGenerators(list);

  // Which generators to set, and to what source value.
  for (std::string& entry : list) {
    const std::string name = NamePart(entry);
    const int64_t value = ValuePart(entry, -1);
    if (Max) {
      int64_t current = -1;
      try {
        current = destination.GetGeneratorValue(name);
      } catch (const std::exception&) {
        // A generator the destination cannot read (on Firebird: one it does not have) is
        // left alone, as one it reads as -1; it must not stop the others.
      }
      entry =
          (current < 0 || current >= value) ? std::string() : name + "=" + std::to_string(value);
    } else {
      entry = value < 0 ? std::string() : name + "=" + std::to_string(value);
    }
  }

  // Checked before any generator is set: a generator set to a wrapped-round value would
  // hand out keys that are already taken.
  std::vector<std::pair<std::string, int64_t>> targets;
  for (const std::string& entry : list) {
    if (entry.empty()) continue;
    const std::string name = NamePart(entry);
    int64_t target = 0;
    if (__builtin_add_overflow(ValuePart(entry, 1), Offset, &target))
      throw Error("Generator " + name + ": value " + std::to_string(ValuePart(entry, 1)) +
                  " plus offset " + std::to_string(Offset) + " does not fit a 64-bit integer");
    targets.emplace_back(name, target);
  }

  int count = 0;
  size_t lineLength = 0;
  std::string text;
  for (const auto& [name, value] : targets) {
    if (!destination.SetGenerator(name, value)) continue;
    ++count;
    AppendItem(text, lineLength, name + "(" + std::to_string(value) + ")");
  }
  WriteLog(Format("Syncronize %d generators:\r\n%s", count, text.c_str()));
}

}  // namespace tarlic
