// Define.
#include "interpreter/Interpreter.h"
#include "operators/Operators.h"

namespace tarlic {

void TOpDefine::Parse() {
  Definition = ReadRequired("macros definition");
  // A definition without "=" is refused here, while parsing; Execute then hands the text over
  // unsplit.
  if (Definition.find('=') == std::string::npos) RaiseExpected({}, "=");
  ExpectEnd();
}

void TOpDefine::Execute() {
  AddMacro(Definition);
}

}  // namespace tarlic
