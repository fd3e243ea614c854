// The batch mover: copies the rows of a source dataset into a destination table, one
// insert, update or delete per source row according to the batch mode, through statements
// built once per move and executed with new parameter values for every row. Where the
// destination can take them, the rows go to each statement in batches (many rows per
// execute) with the same outcome as one by one: the same rows written, counts, problems
// and commit points.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Value.h"
#include "move/BatchKeys.h"
#include "move/BatchMode.h"

namespace tarlic {

class TDataSet;
class TField;
class TParam;
class TParams;
class TReadAhead;
class RejectTable;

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
  // Source rows sent together through one batched execute of a generated statement. 0:
  // when the destination's driver sends a batch in fewer round trips than its rows,
  // batches of kDefaultBatchRows for appends (or as many as the driver asks for, up to
  // kMaxBatchRows) and of kKeyedBatchRows for statements by key; one row at a time
  // otherwise (taken from the reading thread's ring where ReadAhead applies). 1: one row at
  // a time. More: batches of up to that many rows whatever the driver.
  int32_t BatchRows = 0;
  // An append batch that the server refuses is sent again without its refused rows, so a
  // smaller one costs less when rows are refused. Statements by key carry less per row and
  // gain more from fewer round trips.
  static constexpr int32_t kDefaultBatchRows = 256;
  static constexpr int32_t kKeyedBatchRows = 1024;
  // A batch and the rows read ahead for the next are held in memory at once: an append
  // batch that the driver asks for holds at most this many rows and values.
  static constexpr size_t kMaxBatchRows = 16384;
  static constexpr size_t kMaxBatchValues = size_t{1} << 18;
  // Batches are gathered from a thread that reads the source meanwhile, where the source
  // and the destination allow it (see CanReadAhead); off: the source is read in turn.
  bool ReadAhead = true;
  // Where refused rows are kept besides the problem list; null for nowhere. Not owned.
  RejectTable* Rejects = nullptr;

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
  // Runs the statement of `rec` once per row of `rows` (one value per parameter of
  // rec.Params, in their order) and leaves one outcome per row run, as
  // driver::Statement::executeBatch does. This one sets the parameters and calls
  // ExecuteUpdate for each row.
  virtual void ExecuteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                            std::vector<driver::BatchOutcome>& outcomes);
  // Whether the destination sends a batch in fewer round trips than its rows.
  virtual bool NativeBatch();
  // Rows per batch of appends that the destination asks for; 0: kDefaultBatchRows.
  virtual size_t AppendBatchRows();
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
  // Rows per batched execute; 0 where the rows are read and written in turn instead.
  size_t RowsPerBatch(bool managed, bool readAhead);
  // A row's failure: a problem line, or the end of the move when it must be.
  // `batchRow`: the gathered row that failed, or -1 for the current source row.
  void RowFailed(const std::exception& e, bool managed, size_t batchRow);
  // --- the batched path ---
  void BeginBatches(size_t rowsPerBatch);
  // Reads up to `limit` source rows into the batch; stops before a row whose key might
  // repeat one already read. A failure to read (or an interrupt) is left in `pending`.
  // With `ahead`, the rows come from it instead of the source.
  size_t GatherRows(size_t limit, std::exception_ptr& pending, bool& interrupted,
                    TReadAhead* ahead);
  void SendRows(size_t count);
  void WalkRows(size_t count, bool managed);
  void ApplyOutcomes(size_t row);
  bool Applied(const std::vector<driver::BatchOutcome>& outcomes, size_t index) const;
  std::string BatchKeyDescription(size_t row) const;
  bool ApplyStatement(TUpdateKind kind);
  bool ApplyThroughDataSet(TUpdateKind kind);
  void RollbackQuietly() noexcept;
  bool StillInTransaction() noexcept;

  std::vector<int> keyPairs_;  // per KeyFields entry: index into FieldPairs, or -1
  std::vector<Value> keyValues_;

  // The batched path: the source fields of the first statement's parameters, the rows
  // gathered for it (`width_` values each), the insert rows of those an update did not
  // apply (append-update) and the outcomes of both statements. Sized once per move.
  std::vector<const TField*> rowFields_;
  size_t width_ = 0;
  std::vector<int> keyColumns_;  // per KeyFields entry: its value's place in a row, or -1
  BatchKeys batchKeys_;          // the keys of the rows gathered so far (keyed modes)
  std::vector<Value> rows_;
  std::vector<Value> insertRows_;
  std::vector<int> insertOf_;  // per gathered row: its insert row, or -1
  std::vector<driver::BatchOutcome> outcomes_;
  std::vector<driver::BatchOutcome> insertOutcomes_;
  // Set when statements ran for rows after the one whose failure ends the move: the open
  // transaction must be undone rather than committed, so that it holds no row uncounted.
  bool undoPacket_ = false;
};

}  // namespace tarlic
