// DefineSelect: a macro from a query's first value, such as the watermark of an
// incremental load.
#include <string>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/MacroValueText.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "slots/DataModule.h"
#include "util/MessageText.h"
#include "util/Messages.h"

namespace tarlic {

namespace {

// A fraction of a second is written with as many digits as it has: every server reads
// that, where one that keeps ten-thousandths (Firebird) refuses a literal of six digits.
std::string WithoutTrailingZeros(std::string text) {
  const size_t point = text.rfind('.');
  if (point == std::string::npos) return text;
  size_t end = text.size();
  while (end > point + 1 && text[end - 1] == '0') --end;
  if (end == point + 1) --end;
  text.resize(end);
  return text;
}

// The text that a query of any of our servers compares equal to the value: numbers with
// all their digits (a double in its shortest exact form), dates and times in ISO form,
// booleans as SQL's words, bytes in hexadecimal.
std::string ComparableText(const Value& value) {
  switch (value.type()) {
    case DataType::Boolean:
      return value.rawBool() ? "true" : "false";
    case DataType::Time:
    case DataType::Timestamp:
      return WithoutTrailingZeros(value.asText());
    case DataType::Binary: {
      static constexpr char kHex[] = "0123456789abcdef";
      std::string hex;
      hex.reserve(value.bytes().size() * 2);
      for (const char c : value.bytes()) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
      }
      return hex;
    }
    default:
      return value.asText();  // empty for NULL
  }
}

// The first value of the query's first row; empty when it has none.
std::string FirstValueText(TDataSet& result) {
  if (result.Eof() || result.FieldCount() == 0) return {};
  return ComparableText(result.Fields(0).AsVariant());
}

void RefuseRedefinition(const std::string& name, int32_t connection) {
  // The first definition of a name is the one every reference reads: a watermark that
  // silently kept an earlier value would load the wrong rows.
  if (MacroDefined(name))
    throw Error("Macro \"" + name + "\" is defined already; DefineSelect" +
                std::to_string(connection) + " cannot give it another value");
}

}  // namespace

void TOpDefineSelect::Parse(int32_t connection) {
  Connection = connection;
  Name = ReadRequired("macro name");
  if (Name.empty() || Name.find_first_of("=%") != std::string::npos)
    RaiseExpected(Name, "macro name");
  SQL = ReadRequired("text of SQL-Query");
  ExpectEnd();
}

void TOpDefineSelect::Execute() {
  RefuseRedefinition(Name, Connection);
  TDataSet* result = nullptr;
  if (!DataModule().GetMoveUnit(Connection).OpenQuery(SQL, result))
    throw Error(messages::kCannotRunQuery);
  // Closed at once: a cursor left open keeps the table in use for the statements after it.
  std::string value;
  try {
    value = FirstValueText(*result);
  } catch (...) {
    result->Close();
    throw;
  }
  result->Close();
  RefuseUnscriptable(value, Name,
                     "the first value of DefineSelect" + std::to_string(Connection) + "'s query");
  AddMacro(Name + "=" + EscapedMacroValue(value));
  if (ResultOn()) WriteLog(CutLongTokens("Defined " + Name + "=" + value));
}

void TOpDefineSelect::DefineUnknown() const {
  RefuseRedefinition(Name, Connection);
  AddMacro(Name + "=");
}

}  // namespace tarlic
