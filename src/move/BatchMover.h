// The batch mover: copies the rows of a source dataset into a destination table, one
// insert, update or delete per source row according to the batch mode, through statements
// built once per move and executed with new parameter values for every row. The rows go to
// each statement in batches (many rows per execute where the destination takes them, one
// where it does not) with the same outcome as one by one: the same rows written, counts,
// problems and commit points, whatever the abort flags.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Value.h"
#include "move/MovePlan.h"
#include "move/MoveSettings.h"
#include "move/MoveStatements.h"
#include "move/MoveWriter.h"

namespace tarlic {

class TDataSet;
class TField;
class TParam;
class TParams;
class CommitWindow;
class MoveProgress;
class RowSource;
class SortedRows;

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
  // What runs the statement's batches: the command's own driver statement, taken once when
  // it is prepared, or OwnStatement, which runs each row through ExecuteUpdate.
  driver::Statement* Statement = nullptr;
  std::unique_ptr<driver::Statement> OwnStatement;
};

class TDBMove : private MoveWriter::Statements {
 public:
  TDBMove();
  virtual ~TDBMove();
  TDBMove(const TDBMove&) = delete;
  TDBMove& operator=(const TDBMove&) = delete;

  // Forgets the last move's key, field pairs and problems. What lasts from one move to the
  // next is the source, the destination, the commit count and the statement switch.
  void Reset();
  // Runs the whole move as `settings` ask. Raises on failure; the result then holds what
  // was done up to that point.
  const TMoveResult& Execute(const TMoveSettings& settings);
  // What the last Execute did; its problems gather until the next Reset.
  const TMoveResult& Result() const { return result_; }
  // Reads the source and the destination table by key and compares the paired fields as a
  // copy would before it writes; writes nothing. Lists up to `listed` differing rows (all
  // are counted). Raises on failure.
  const TCompareResult& Compare(const TMoveSettings& settings, size_t listed);
  // Memory each side of a comparison sorts its rows in before the rest waits in temporary
  // files (SortedRows::kDefaultMemory unless set).
  void SetSortMemory(size_t bytes) { sortMemory_ = bytes; }
  // A packet move reports each packet's problems alone.
  void ClearProblems() { result_.Problems.clear(); }

  // Where the rows come from: the slot's source dataset, or a query swapped in for a while.
  TDataSet* Source() const { return source_; }
  void SetSource(TDataSet* source) { source_ = source; }
  // Where they go: a dataset of the destination table that yields its fields, and the
  // table's key fields (empty: none known), as the data module points a move after Reset.
  // `quote` writes a column or key name as the destination's server reads it and `table` is
  // the table as SQL text; without them names go into the statements as they are and the
  // table as the destination dataset's own text names it.
  void Target(TDataSet* destination, std::vector<std::string> keyFields, NameQuoting quote = {},
              std::string table = {});
  TDataSet* Destination() const { return destination_; }
  // A destination dataset about to go: the mover no longer points at it.
  void ForgetDestination(const TDataSet* destination);
  const std::vector<std::string>& KeyFields() const { return keyFields_; }

  // Source rows per transaction when the mover manages its own; 0 or less: none. A slot's
  // mover starts at 100.
  int32_t CommitCount() const { return commitCount_; }
  void SetCommitCount(int32_t count) { commitCount_ = count; }
  // Writes through generated statements where the destination runs SQL (a slot's mover
  // does), else through the destination dataset's own editing.
  bool UseSQL() const { return useSQL_; }
  void SetUseSQL(bool on) { useSQL_ = on; }

  // An append batch that the server refuses is sent again without its refused rows, so a
  // smaller one costs less when rows are refused. Statements by key carry less per row and
  // gain more from fewer round trips.
  static constexpr int32_t kDefaultBatchRows = 256;
  static constexpr int32_t kKeyedBatchRows = 1024;
  // A batch and the rows read ahead for the next are held in memory at once: an append
  // batch that the driver asks for holds at most this many rows and values.
  static constexpr size_t kMaxBatchRows = 16384;
  static constexpr size_t kMaxBatchValues = size_t{1} << 18;

  // Helpers, also read by the move report and by tests.
  // The statements are used (rather than the destination's own editing) when UseSQL is set
  // and the destination, taken by Prepare, runs SQL.
  bool UsesSQL() const;
  // The KeyFields entries joined by ";".
  std::string KeyFieldNames() const;
  // "ID=17;CODE=A": each paired key with the current source row's value; never raises.
  std::string KeyDescription() const;
  // The field map entry that governs a destination field: the first entry named after it,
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
  // One source row through the destination dataset's own editing (without statements).
  virtual void MoveRow();
  virtual bool ApplyUpdate(TUpdateKind kind);
  // Runs the statement of `rec` once with its parameters' values; rows affected.
  virtual int64_t ExecuteUpdate(TUpdateRec& rec);
  // Sends one batch of rows to the statement of `rec`: the one call by which every row
  // written through a statement reaches its driver.
  virtual void WriteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                          std::vector<driver::BatchOutcome>& outcomes);
  // Whether the destination sends a batch in fewer round trips than its rows.
  virtual bool NativeBatch();
  // Rows per batch of appends that the destination asks for; 0: kDefaultBatchRows.
  virtual size_t AppendBatchRows();
  // Whether the destination can undo to a savepoint inside its open transaction.
  virtual bool Savepoints();
  virtual bool InTransaction();
  virtual void StartTransaction();
  virtual void EndTransaction(bool commit);

  // The key values of the current source row, in key order (one value for one key).
  const std::vector<Value>& KeyValues();
  static void SetParamValue(TParam& param, const TField& field);

  // What the move under way does with each row.
  const MovePlan& Plan() const { return plan_; }

  // The destination dataset's provider operations, from Prepare to Unprepare.
  TDataSet* Provider = nullptr;
  TUpdateRec Updates[3];
  TFieldMap FieldPairs;
  std::vector<std::string> DestFieldNames;  // entry i carries FieldPairs[i]
  bool NamedParams = false;

 private:
  friend class CommitWindow;

  void Run(TUpdateKind kind, const driver::ParamRows& rows,
           std::vector<driver::BatchOutcome>& outcomes) override;
  // Opens and prepares the move, runs `body`, and leaves the datasets as they were.
  void RunPrepared(const std::function<void()>& body);
  void RunRows();
  void WriteRows(CommitWindow& window);
  // Writes the rows of `rows`, gathered by `writer`, in batches of up to `rowsPerBatch`.
  void WriteFrom(MoveWriter& writer, RowSource& rows, size_t rowsPerBatch, CommitWindow& window,
                 MoveProgress& progress);
  // A mirroring move: the differing rows updated, the missing ones inserted, then the
  // destination rows the source lacks deleted.
  void CopyRows(CommitWindow& window);
  void CompareRows(size_t listed);
  // Both sides, each in the order of its key converted to the destination's column types.
  // A row of either side that cannot take part goes to `problems` (the source's first);
  // with `stopAtFirst` the first such row of a side ends the reading.
  void ReadSides(SortedRows& source, SortedRows& destination, bool stopAtFirst,
                 std::vector<std::string>& problems);
  // The select of the destination rows a mirroring move compares with.
  std::string DestinationSelect() const;
  // "ID=17" for a row of values in pair order.
  std::string RowKeyText(std::span<const Value> row) const;
  // A row the move cannot take: a problem in `problems`, and the end of the move when it
  // stops at its first.
  void RefuseRow(std::span<const Value> row, const std::string& why,
                 std::vector<std::string>& problems, bool stopAtFirst) const;
  void EditRows(CommitWindow& window);
  // Rows per batch written through statements.
  size_t RowsPerBatch();
  // How a batch is undone when a row of it must not stay written.
  enum class BatchUndo : uint8_t { None, Savepoint, OwnTransaction };
  BatchUndo UndoOfBatches();
  void SendBatch(MoveWriter& writer, size_t count, BatchUndo undo, CommitWindow& window);
  void AbandonBatch(BatchUndo undo) noexcept;
  void Savepoint(const char* sql);
  // A row's failure: a problem line, or the end of the move when it must be. `writer` and
  // `row`: the gathered row that failed; without a writer, the current source row.
  void RowFailed(const std::exception& e, bool managed, const MoveWriter* writer, size_t row);

  TDataSet* source_ = nullptr;       // not owned
  TDataSet* destination_ = nullptr;  // not owned
  std::vector<std::string> keyFields_;
  NameQuoting quote_;
  std::string table_;
  int32_t commitCount_ = 0;
  bool useSQL_ = false;

  TMoveSettings settings_;
  MovePlan plan_;
  TMoveResult result_;
  TCompareResult compare_;
  size_t sortMemory_ = 0;
  std::vector<int> keyPairs_;  // per KeyFields entry: index into FieldPairs, or -1
  // The savepoint statements of the move, prepared on first use, and their texts.
  std::unique_ptr<driver::Statement> savepoints_[3];
  const char* savepointTexts_[3] = {};
  std::vector<Value> keyValues_;
};

}  // namespace tarlic
