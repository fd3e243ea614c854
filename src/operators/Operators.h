// The script statements: one operator class per statement group. An operator lives for
// one statement: created, Parse once (reading its arguments through ReadToken), Execute
// once, released. Parse never touches a database and never writes to the log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "dialect/TriggerKinds.h"
#include "move/BatchMode.h"
#include "operators/ArgumentParsing.h"
#include "operators/CommaList.h"

namespace tarlic {

class TOperator {
 public:
  virtual ~TOperator() = default;
  virtual void Execute() {}
};

// Creates the operator class of keyword-table entry `number` and calls its Parse
// with the entry's argument (connection number, option index and kind, or nothing).
// Parse failures propagate as exceptions.
std::unique_ptr<TOperator> CreateOperatorByNumber(int number);

// The run loop's empty-statement step: rolls back the transactions of slots 1 and 2,
// swallowing every failure and writing nothing.
void RollbackOpenTransactions();

// The run loop's restore step: switches on again what the script left switched off
// (triggers while RestoreTriggers is on, then constraints). Failures propagate.
void RestoreSwitchedState();

// --- connection and transaction -------------------------------------------------------------

class TOpConnect : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string ConnectString;
  std::string UserName;
  std::string Password;
};

class TOpStartTransaction : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
};

class TOpCommit : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
};

// ForceWrites1/ForceWrites2: kept for old scripts; the word is checked but has no effect.
class TOpForce : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  bool Value = false;
};

// --- queries --------------------------------------------------------------------------------

class TOpSelect : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string SQL;
};

// Execute1/Execute2.
class TOpSQL : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string SQL;
};

// ExecuteFile1/ExecuteFile2: every statement of a file of SQL, cut by the rules of the
// connection's server, one after the other; the first failure ends it.
class TOpExecuteFile : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string FileName;  // a relative one is taken against the script's folder
};

// SelectFile1/SelectFile2: the one query of a file as the source query, as Select opens it.
class TOpSelectFile : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string FileName;  // a relative one is taken against the script's folder
};

class TOpTest : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string SQL;
  std::string TestExpression;
  std::string ErrorString;
};

// --- batch move -----------------------------------------------------------------------------

class TOpBatchMove : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string FieldMap;
  std::string TableName;
  std::string ExtraCondition;
  TBatchMode BatchMode = batAppend;
  bool AbortOnProblem = true;  // stop at the first problem row
};

// Compares the rows a BatchMove would move with the destination table's, writing nothing.
class TOpCompare : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string TableName;
  std::string FieldMap;
  std::string Condition;
};

// --- copies of tables ----------------------------------------------------------------------

// CreateTable1/CreateTable2 SOURCE [DEST]: creates DEST (by default SOURCE's name) on the
// other connection from SOURCE's definition; an existing DEST is kept as it is.
class TOpCreateTable : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string SourceTable;
  std::string DestTable;  // empty: the source's name
};

// CopyDatabase1/CopyDatabase2 [include [exclude]]: every user table of the connection whose
// name matches a pattern of `Include` (all when empty) and none of `Exclude`, created where
// missing on the other connection, its rows moved, then its indexes, unique constraints,
// foreign keys and identities.
class TOpCopyDatabase : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string Include;  // comma lists of names with * and ?
  std::string Exclude;
};

// --- triggers and constraints ---------------------------------------------------------------

class TOpUnactivate : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string TableName;  // upper case
  TTriggerKinds Kinds;
};

class TOpActivate : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string TableName;  // upper case
  TTriggerKinds Kinds;
};

class TOpConstraint : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string ConstraintName;
  bool SwitchOn = false;
};

// --- generators -----------------------------------------------------------------------------

class TOpSyncGenerators : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string GeneratorNames;  // "*" or a comma list
  int64_t Offset = 0;
  bool Max = false;
};

// --- packet batch move ----------------------------------------------------------------------

class TOpPrepareSelect : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string Identifier;
  std::string SQL;
};

class TOpUnprepareSelect : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string Identifiers;  // a comma list
};

class TOpPacketBM : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;

  int32_t Connection = 0;
  std::string Identifier;
  std::string SourceTableName;
  std::string KeyFieldName;
  int32_t PacketSize = 0;
  std::string FieldMap;
  TBatchMode BatchMode = batAppend;
  std::string TableName;  // destination
  bool Flag1 = false;
  bool Flag2 = false;
};

// --- statements on the interpreter itself ---------------------------------------------------

enum class TOptionKind : uint8_t { Flag, Number };

// Echo, Result, Error, BreakOnError, WaitOnExit, RestoreTriggers (flags) and CommitCount
// (the number option).
class TOpOptions : public TOperator {
 public:
  void Parse(int32_t index, TOptionKind kind);
  void Execute() override;

  int32_t Index = 0;
  std::variant<std::monostate, bool, int32_t> Value;
  bool Pop = false;
  bool Push = false;
};

// In.
class TOpInclude : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string FileName;
};

// Out.
class TOpOutput : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string FileName;
};

class TOpDefine : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string Definition;  // name=value
};

// DefineSelect1/DefineSelect2 NAME "sql": macro NAME holds the text of the first column of
// the query's first row (empty for NULL or no row), in the form a later query compares with.
class TOpDefineSelect : public TOperator {
 public:
  void Parse(int32_t connection);
  void Execute() override;
  // What a check does instead of running the query, whose value only the run knows: NAME is
  // defined empty, so that the statements after it read as they will.
  void DefineUnknown() const;

  int32_t Connection = 0;
  std::string Name;
  std::string SQL;
};

// DefineEnv NAME=VARIABLE and DefineFile NAME=path: a macro whose value is a secret kept
// out of the script, taken from the environment or from a file that only its owner may
// read. The value never shows in the log or on the console.
class TOpDefineSecret : public TOperator {
 public:
  enum class Source : uint8_t { Environment, File };
  void Parse(Source source);
  void Execute() override;

  Source From = Source::Environment;
  std::string Name;
  std::string Where;  // the variable's name or the file's path
};

// Rejects file / Rejects off: where the moves keep the rows they refuse.
class TOpRejects : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string FileName;  // empty for off
};

// Checkpoint table / Checkpoint off: where PacketBM records the packets it moved, so that a
// run that failed halfway goes on where it stopped.
class TOpCheckpoint : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string TableName;  // empty for off
};

// Workers n: how many pairs of connections the following PacketBM statements move their
// packets on at once.
class TOpWorkers : public TOperator {
 public:
  void Parse();
  void Execute() override;

  int32_t Count = 1;
};

class TOpReq : public TOperator {
 public:
  void Parse();
  void Execute() override;

  std::string Version;
};

}  // namespace tarlic
