// The statement keywords and, beside each, how its operator is made: the operator class and
// the argument its Parse takes. One table, so that a keyword cannot drift from its
// operator. An entry's position is its operator number, which FindKeyword returns and
// CreateOperatorByNumber takes; 0 is the empty statement.
#include <iterator>
#include <string_view>

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/Operators.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

using Factory = std::unique_ptr<TOperator> (*)();

// The base class itself serves as the operator of entry 0: its Execute does nothing, and it has no
// Parse, so making it reads no token.
std::unique_ptr<TOperator> Empty() {
  return std::make_unique<TOperator>();
}

// The connection is a template argument rather than a parameter, so that each instantiation is a
// plain function whose address fits Factory. Connect1 and Connect2 share one class this way and
// differ only in the number handed to Parse.
template <class Op, int32_t Connection>
std::unique_ptr<TOperator> WithConnection() {
  auto op = std::make_unique<Op>();
  // Parse is not virtual and TOperator has none, so it must be called here, while the concrete
  // type is still known. When it throws, the unique_ptr frees the half-read operator and the
  // exception goes on to the caller.
  op->Parse(Connection);
  return op;
}

template <class Op>
std::unique_ptr<TOperator> Plain() {
  auto op = std::make_unique<Op>();
  op->Parse();
  return op;
}

// DefineEnv and DefineFile share TOpDefineSecret; the argument tells its Parse which of the two
// sources the statement named.
template <TOpDefineSecret::Source From>
std::unique_ptr<TOperator> Secret() {
  auto op = std::make_unique<TOpDefineSecret>();
  op->Parse(From);
  return op;
}

// Index and Kind are fixed together in the table entry, so that Parse learns both which option is
// meant and whether its value is a flag or a number.
template <int32_t Index, TOptionKind Kind>
std::unique_ptr<TOperator> Option() {
  auto op = std::make_unique<TOpOptions>();
  op->Parse(Index, Kind);
  return op;
}

constexpr TOptionKind kFlag = TOptionKind::Flag;
constexpr int32_t kCommitCount = 1;  // the one number option

struct Keyword {
  std::string_view word;
  Factory make;
};

// The order matters: an entry put in the middle shifts the number of every later one, so Select2
// is 4 only while four entries stand before it.
constexpr Keyword kKeywords[] = {
    {"", Empty},
    {"Connect1", WithConnection<TOpConnect, 1>},
    {"Connect2", WithConnection<TOpConnect, 2>},
    {"Select1", WithConnection<TOpSelect, 1>},
    {"Select2", WithConnection<TOpSelect, 2>},
    {"BatchMove1", WithConnection<TOpBatchMove, 1>},
    {"BatchMove2", WithConnection<TOpBatchMove, 2>},
    {"Execute1", WithConnection<TOpSQL, 1>},
    {"Execute2", WithConnection<TOpSQL, 2>},
    {"In", Plain<TOpInclude>},
    {"Out", Plain<TOpOutput>},
    {"Echo", Option<optEcho, kFlag>},
    {"Result", Option<optResult, kFlag>},
    {"Error", Option<optError, kFlag>},
    {"BreakOnError", Option<optBreakOnError, kFlag>},
    {"StartTransaction1", WithConnection<TOpStartTransaction, 1>},
    {"StartTransaction2", WithConnection<TOpStartTransaction, 2>},
    {"Commit1", WithConnection<TOpCommit, 1>},
    {"Commit2", WithConnection<TOpCommit, 2>},
    {"Define", Plain<TOpDefine>},
    {"Unactivate1", WithConnection<TOpUnactivate, 1>},
    {"Unactivate2", WithConnection<TOpUnactivate, 2>},
    {"Activate1", WithConnection<TOpActivate, 1>},
    {"Activate2", WithConnection<TOpActivate, 2>},
    {"SyncGenerators1", WithConnection<TOpSyncGenerators, 1>},
    {"SyncGenerators2", WithConnection<TOpSyncGenerators, 2>},
    {"WaitOnExit", Option<optWaitOnExit, kFlag>},
    {"PrepareSelect1", WithConnection<TOpPrepareSelect, 1>},
    {"PrepareSelect2", WithConnection<TOpPrepareSelect, 2>},
    {"UnprepareSelect", Plain<TOpUnprepareSelect>},
    {"PacketBM1", WithConnection<TOpPacketBM, 1>},
    {"PacketBM2", WithConnection<TOpPacketBM, 2>},
    {"CommitCount", Option<kCommitCount, TOptionKind::Number>},
    {"ForceWrites1", WithConnection<TOpForce, 1>},
    {"ForceWrites2", WithConnection<TOpForce, 2>},
    {"RestoreTriggers", Option<optRestoreTriggers, kFlag>},
    {"Test1", WithConnection<TOpTest, 1>},
    {"Test2", WithConnection<TOpTest, 2>},
    {"Req", Plain<TOpReq>},
    {"Constraint1", WithConnection<TOpConstraint, 1>},
    {"Constraint2", WithConnection<TOpConstraint, 2>},
    {"DefineEnv", Secret<TOpDefineSecret::Source::Environment>},
    {"DefineFile", Secret<TOpDefineSecret::Source::File>},
    {"Rejects", Plain<TOpRejects>},
    {"ExecuteFile1", WithConnection<TOpExecuteFile, 1>},
    {"ExecuteFile2", WithConnection<TOpExecuteFile, 2>},
    {"SelectFile1", WithConnection<TOpSelectFile, 1>},
    {"SelectFile2", WithConnection<TOpSelectFile, 2>},
    {"Checkpoint", Plain<TOpCheckpoint>},
    {"Workers", Plain<TOpWorkers>},
    {"DefineSelect1", WithConnection<TOpDefineSelect, 1>},
    {"DefineSelect2", WithConnection<TOpDefineSelect, 2>},
    {"CreateTable1", WithConnection<TOpCreateTable, 1>},
    {"CreateTable2", WithConnection<TOpCreateTable, 2>},
    {"CopyDatabase1", WithConnection<TOpCopyDatabase, 1>},
    {"CopyDatabase2", WithConnection<TOpCopyDatabase, 2>},
    {"Compare1", WithConnection<TOpCompare, 1>},
    {"Compare2", WithConnection<TOpCompare, 2>},
};

}  // namespace

std::unique_ptr<TOperator> CreateOperatorByNumber(int number) {
  // Both ends are checked before indexing, so the -1 that FindKeyword returns for an unknown word
  // ends in the error, not in a read before the table.
  if (number < 0 || number >= static_cast<int>(std::size(kKeywords))) {
    throw Error("error create operator");
  }
  // Making the operator also parses it, which consumes the statement's argument tokens; a second
  // call for the same statement would read on from where the first stopped.
  return kKeywords[number].make();
}

// Scans from the top and compares whole words, so "Connect" without its digit finds nothing, an
// empty token gives 0, and of two equal words the first would win.
int FindKeyword(std::string_view token) {
  for (size_t i = 0; i < std::size(kKeywords); ++i) {
    if (SameText(token, kKeywords[i].word)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace tarlic
