// The batch mover: copies the rows of a source dataset into a destination table, one
// insert, update or delete per source row according to the batch mode, through statements
// built once per move and executed with new parameter values for every row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Value.h"
#include "move/BatchMode.h"

namespace tarlic {

class TDataSet;
class TField;
class TParam;
class TParams;

enum TUpdateKind : uint8_t { ukModify = 0, ukInsert = 1, ukDelete = 2 };

struct TFieldPair {
  TField* SourceField = nullptr;
  TField* DestField = nullptr;
  bool IsKey = false;
};
using TFieldMap = std::vector<TFieldPair>;

struct TUpdateRec {
  TUpdateKind UpdateKind = ukModify;
  std::unique_ptr<TDataSet> Command;  // the prepared command running the statement, if any
  std::string SQL;                    // empty when the statement is not prepared
  TParams* Params = nullptr;          // one per placeholder; owned by Command or OwnParams
  std::unique_ptr<TParams> OwnParams;
};

class TDBMove {
 public:
  TDBMove();
  virtual ~TDBMove();
  TDBMove(const TDBMove&) = delete;
  TDBMove& operator=(const TDBMove&) = delete;

  // Empties the field pairs, key fields, field map, problems and extra condition.
  void Reset();
  // Runs the whole move. Raises on failure; the counters and Problems then hold what was
  // done up to that point.
  void Execute();

  // Set by callers before Execute.
  TDataSet* Source = nullptr;       // not owned
  TDataSet* Destination = nullptr;  // not owned
  std::vector<std::string> KeyFields;
  std::vector<std::string> FieldMap;
  std::string ExtraCondition;
  int32_t CommitCount = 0;
  bool UseSQL = false;
  bool NamedParams = false;
  bool AbortOnProblem = false;
  TBatchMode BatchMode = batAppendUpdate;

  // Results of the last Execute.
  std::vector<std::string> Problems;
  int32_t AppendCount = 0;
  int32_t UpdateCount = 0;
  int32_t DeleteCount = 0;

  // Helpers, also read by the move report and by tests.
  // The statements are used (rather than the destination's own editing) when UseSQL is set
  // and the destination, taken by Prepare, runs SQL.
  bool UsesSQL() const;
  // The KeyFields entries joined by ";".
  std::string KeyFieldNames() const;
  // "ID=17;CODE=A": each paired key with its source value; never raises.
  std::string KeyDescription() const;
  // The FieldMap entry that governs a destination field: the first entry named after it,
  // else the last "*" entry; -1 for none.
  int FindMapEntry(std::string_view destField) const;
  // The source field name a destination field takes its value from; empty for none.
  std::string SourceFieldName(std::string_view destField) const;
  // The pair a KeyFields entry carries after Prepare; null when the key has none.
  const TFieldPair* KeyPair(size_t keyIndex) const;

 protected:
  // The virtual steps of Execute.
  virtual void Prepare();
  virtual void PrepareParams(TUpdateRec& rec);
  virtual void Unprepare();
  virtual void MoveRow();
  virtual bool ApplyUpdate(TUpdateKind kind);
  virtual int64_t ExecuteUpdate(TUpdateRec& rec);
  virtual bool InTransaction();
  virtual void StartTransaction();
  virtual void EndTransaction(bool commit);

  // The key values of the current source row, in key order (one value for one key).
  const std::vector<Value>& KeyValues();
  static void SetParamValue(TParam& param, const TField& field);

  // The destination dataset's provider operations, from Prepare to Unprepare.
  TDataSet* Provider = nullptr;
  TUpdateRec Updates[3];
  TFieldMap FieldPairs;
  std::vector<std::string> DestFieldNames;  // entry i carries FieldPairs[i]

 private:
  void RequireSettings() const;
  void RunRows();
  bool ApplyStatement(TUpdateKind kind);
  bool ApplyThroughDataSet(TUpdateKind kind);
  void RollbackQuietly() noexcept;
  bool StillInTransaction() noexcept;

  std::vector<int> keyPairs_;  // per KeyFields entry: index into FieldPairs, or -1
  std::vector<Value> keyValues_;
};

}  // namespace tarlic
