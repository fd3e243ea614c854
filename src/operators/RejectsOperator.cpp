// Rejects: where the moves keep the rows they refuse.
#include "interpreter/Interpreter.h"
#include "move/RejectFile.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "util/Strings.h"

namespace tarlic {

void TOpRejects::Parse() {
  FileName = ReadRequired("reject file name");
  if (SameText(FileName, "off")) FileName.clear();
  ExpectEnd();
}

void TOpRejects::Execute() {
  Session& session = CurrentSession();
  // The file opens here, so that one that cannot be made fails before any move runs.
  session.Rejects = FileName.empty() ? nullptr : std::make_unique<RejectFile>(FileName);
  if (ResultOn())
    WriteLog(FileName.empty() ? "Rejected rows are not kept"
                              : "Rejected rows are kept in " + FileName);
}

}  // namespace tarlic
