// The classes behind the keyword table: entry number -> operator class and Parse argument.
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/Operators.h"

namespace tarlic {

namespace {

using Factory = std::unique_ptr<TOperator> (*)();

std::unique_ptr<TOperator> Empty() {
  return std::make_unique<TOperator>();
}

template <class Op, int32_t Connection>
std::unique_ptr<TOperator> WithConnection() {
  auto op = std::make_unique<Op>();
  op->Parse(Connection);
  return op;
}

template <class Op>
std::unique_ptr<TOperator> Plain() {
  auto op = std::make_unique<Op>();
  op->Parse();
  return op;
}

template <int32_t Index, TOptionKind Kind>
std::unique_ptr<TOperator> Option() {
  auto op = std::make_unique<TOpOptions>();
  op->Parse(Index, Kind);
  return op;
}

constexpr TOptionKind kFlag = TOptionKind::Flag;
constexpr int32_t kCommitCount = 1;  // the one number option

// Indexed by the operator number of the keyword table.
constexpr Factory kFactories[] = {
    Empty,                                      // 0  (empty keyword)
    WithConnection<TOpConnect, 1>,              // 1  Connect1
    WithConnection<TOpConnect, 2>,              // 2  Connect2
    WithConnection<TOpSelect, 1>,               // 3  Select1
    WithConnection<TOpSelect, 2>,               // 4  Select2
    WithConnection<TOpBatchMove, 1>,            // 5  BatchMove1
    WithConnection<TOpBatchMove, 2>,            // 6  BatchMove2
    WithConnection<TOpSQL, 1>,                  // 7  Execute1
    WithConnection<TOpSQL, 2>,                  // 8  Execute2
    Plain<TOpInclude>,                          // 9  In
    Plain<TOpOutput>,                           // 10 Out
    Option<optEcho, kFlag>,                     // 11 Echo
    Option<optResult, kFlag>,                   // 12 Result
    Option<optError, kFlag>,                    // 13 Error
    Option<optBreakOnError, kFlag>,             // 14 BreakOnError
    WithConnection<TOpStartTransaction, 1>,     // 15 StartTransaction1
    WithConnection<TOpStartTransaction, 2>,     // 16 StartTransaction2
    WithConnection<TOpCommit, 1>,               // 17 Commit1
    WithConnection<TOpCommit, 2>,               // 18 Commit2
    Plain<TOpDefine>,                           // 19 Define
    WithConnection<TOpUnactivate, 1>,           // 20 Unactivate1
    WithConnection<TOpUnactivate, 2>,           // 21 Unactivate2
    WithConnection<TOpActivate, 1>,             // 22 Activate1
    WithConnection<TOpActivate, 2>,             // 23 Activate2
    WithConnection<TOpSyncGenerators, 1>,       // 24 SyncGenerators1
    WithConnection<TOpSyncGenerators, 2>,       // 25 SyncGenerators2
    Option<optWaitOnExit, kFlag>,               // 26 WaitOnExit
    WithConnection<TOpPrepareSelect, 1>,        // 27 PrepareSelect1
    WithConnection<TOpPrepareSelect, 2>,        // 28 PrepareSelect2
    Plain<TOpUnprepareSelect>,                  // 29 UnprepareSelect
    WithConnection<TOpPacketBM, 1>,             // 30 PacketBM1
    WithConnection<TOpPacketBM, 2>,             // 31 PacketBM2
    Option<kCommitCount, TOptionKind::Number>,  // 32 CommitCount
    WithConnection<TOpForce, 1>,                // 33 ForceWrites1
    WithConnection<TOpForce, 2>,                // 34 ForceWrites2
    Option<optRestoreTriggers, kFlag>,          // 35 RestoreTriggers
    WithConnection<TOpTest, 1>,                 // 36 Test1
    WithConnection<TOpTest, 2>,                 // 37 Test2
    Plain<TOpReq>,                              // 38 Req
    WithConnection<TOpConstraint, 1>,           // 39 Constraint1
    WithConnection<TOpConstraint, 2>,           // 40 Constraint2
};
static_assert(std::size(kFactories) == 41);

}  // namespace

std::unique_ptr<TOperator> CreateOperatorByNumber(int number) {
  if (number < 0 || number >= static_cast<int>(std::size(kFactories))) {
    throw Error("error create operator");
  }
  return kFactories[number]();
}

}  // namespace tarlic
