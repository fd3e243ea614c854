// libFuzzer target: arbitrary bytes as a script through the reader — pre-scan or
// statement-by-statement reading, includes, macro substitution and tokens.
//
// Input layout: if the bytes hold a 0x01, what comes before it is a list of macro
// definitions (one "name=value" per line) and what follows is the script. The first byte
// of the script chooses pre-scanned (odd) or streamed (even) reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptReader.h"
#include "util/Strings.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads all tokens of the current statement; every token read must move the position on.
void ReadAllTokens(tarlic::ScriptReader& reader, size_t statementSize) {
  std::string token;
  size_t steps = 0;
  while (reader.ReadToken(token)) {
    Check(++steps <= statementSize + 2);
    Check(reader.TokenLine >= 0 &&
          static_cast<size_t>(reader.TokenLine) < reader.StatementLines.size());
    Check(reader.TokenChar >= 1);
    if (tarlic::SameText(token, "In") && reader.ReadToken(token)) {
      // Include the rest of the statement as a script of its own: exercises the stack.
      reader.OpenScriptText("In", token + ";\n" + token);
    }
  }
  Check(reader.AtEnd());
  static_cast<void>(tarlic::FindKeyword(token));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view macros;
  const size_t split = bytes.find('\x01');
  if (split != std::string_view::npos) {
    macros = bytes.substr(0, split);
    bytes.remove_prefix(split + 1);
  }
  const bool preScan = !bytes.empty() && (static_cast<unsigned char>(bytes.front()) & 1);

  tarlic::SessionScope scope;
  tarlic::ScriptReader& reader = *scope.session().Reader;
  reader.Macros.Limits.MaxReferences = 2000;
  reader.Macros.Limits.MaxLength = 1 << 20;
  for (const std::string& line : tarlic::SplitLines(macros)) reader.Macros.Add(line);

  reader.OpenScriptText("fuzz", std::string(bytes));
  if (preScan) reader.PreScan();
  size_t statements = 0;
  while (!reader.ScriptFinished()) {
    Check(++statements <= size + 64 * 64);
    try {
      const std::string text = reader.FetchStatement();
      ReadAllTokens(reader, text.size());
    } catch (const tarlic::Error&) {
      // Unclosed quotes, runaway macros, refused includes: messages, not crashes.
    }
  }
  Check(reader.FileStack.Empty());
  return 0;
}
