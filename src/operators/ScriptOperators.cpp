// In and Out: another script input, another log.
#include "interpreter/Interpreter.h"
#include "operators/Operators.h"

namespace tarlic {

void TOpInclude::Parse() {
  FileName = ReadRequired("file name");
  ExpectEnd();
}

void TOpInclude::Execute() {
  OpenScript(FileName);
}

void TOpOutput::Parse() {
  FileName = ReadRequired("file name");
  ExpectEnd();
}

void TOpOutput::Execute() {
  OpenLog(FileName);
}

}  // namespace tarlic
