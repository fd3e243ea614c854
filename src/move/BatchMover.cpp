#include "move/BatchMover.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "dataset/CustomConnection.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/CommitWindow.h"
#include "move/FieldMapCheck.h"
#include "move/KeyDescription.h"
#include "move/MoveProgress.h"
#include "move/MoveStatements.h"
#include "move/ReadAhead.h"
#include "move/RejectFile.h"
#include "move/RowSource.h"
#include "util/Format.h"
#include "util/Messages.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

int IndexOfText(const std::vector<std::string>& list, std::string_view name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameText(list[i], name)) return static_cast<int>(i);
  return -1;
}

constexpr const char* kCannotUndo =
    "The statement changed more than one row of the destination table and cannot be undone "
    "inside this transaction (the destination takes no savepoints): the move ends and its "
    "uncommitted rows are undone";

constexpr const char* kTransactionUndone =
    "The destination undid the open transaction after the failure of this row: the rows "
    "moved since the last commit were not written";

std::string NotPrepared(TUpdateKind kind) {
  return Format("Update operation (type %d) not prepared", kind);
}

// A statement without a command of its own: each row goes through the mover's
// ExecuteUpdate, with the values set into the statement's parameters; a batch is the plain
// loop that every driver statement starts with.
class UpdateStatement final : public driver::Statement {
 public:
  using Execute = int64_t (*)(TDBMove&, TUpdateRec&);
  UpdateStatement(TDBMove& move, TUpdateRec& rec, Execute execute)
      : move_(move), rec_(rec), execute_(execute) {}

  void prepare(std::string_view) override {}
  const std::vector<driver::ColumnInfo>& params() const override { return none_; }
  const std::vector<driver::ColumnInfo>& columns() const override { return none_; }
  int64_t execute(std::span<const Value> values) override {
    TParams& params = *rec_.Params;
    for (size_t i = 0; i < values.size(); ++i) {
      TParam& param = params.Items(static_cast<int>(i));
      if (values[i].isNull()) {
        param.Clear();
        continue;
      }
      param.SetValue(values[i]);
      if (values[i].type() == DataType::Decimal)
        param.SetNumericScale(values[i].rawDecimal().scale);
    }
    return execute_(move_, rec_);
  }
  bool fetch(std::span<Value>) override { return false; }
  void closeCursor() override {}
  bool cursorOpen() const override { return false; }

 private:
  TDBMove& move_;
  TUpdateRec& rec_;
  Execute execute_;
  std::vector<driver::ColumnInfo> none_;
};

}  // namespace

TDBMove::TDBMove() {
  for (int kind = ukModify; kind <= ukDelete; ++kind)
    Updates[kind].UpdateKind = static_cast<TUpdateKind>(kind);
}

TDBMove::~TDBMove() = default;

void TDBMove::Reset() {
  FieldPairs.clear();
  keyFields_.clear();
  keyPairs_.clear();
  DestFieldNames.clear();
  result_.Problems.clear();
}

void TDBMove::Target(TDataSet* destination, std::vector<std::string> keyFields, NameQuoting quote,
                     std::string table) {
  destination_ = destination;
  keyFields_ = std::move(keyFields);
  quote_ = std::move(quote);
  table_ = std::move(table);
}

void TDBMove::ForgetDestination(const TDataSet* destination) {
  if (destination_ == destination) destination_ = nullptr;
}

// --- helpers ---

bool TDBMove::UsesSQL() const {
  return useSQL_ && Provider && Provider->PSIsSQLSupported();
}

std::string TDBMove::KeyFieldNames() const {
  return JoinKeyNames(keyFields_);
}

std::string TDBMove::KeyDescription() const {
  return DescribeKey(keyFields_, [&](size_t k) -> std::optional<std::string> {
    const TFieldPair* pair = KeyPair(k);
    if (!pair) return std::nullopt;
    // Also on a row with a value that could not be read: what could be read names it.
    return pair->SourceField->ValueAsRead().asText();
  });
}

int TDBMove::FindMapEntry(std::string_view destField) const {
  const std::vector<std::string>& map = settings_.FieldMap;
  int star = -1;
  for (size_t i = 0; i < map.size(); ++i) {
    const std::string& entry = map[i];
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    if (SameText(name, destField)) return static_cast<int>(i);
    if (name == "*") star = static_cast<int>(i);
  }
  return star;
}

std::string TDBMove::SourceFieldName(std::string_view destField) const {
  const int index = FindMapEntry(destField);
  if (index < 0) return std::string(destField);
  const std::string& entry = settings_.FieldMap[index];
  const size_t equals = entry.find('=');
  if (equals == std::string::npos) return std::string(destField);
  return entry.substr(equals + 1);
}

const TFieldPair* TDBMove::KeyPair(size_t keyIndex) const {
  if (keyIndex >= keyPairs_.size() || keyPairs_[keyIndex] < 0) return nullptr;
  return &FieldPairs[keyPairs_[keyIndex]];
}

const std::vector<Value>& TDBMove::KeyValues() {
  keyValues_.resize(keyFields_.size());
  for (size_t i = 0; i < keyFields_.size(); ++i) {
    const TFieldPair* pair = KeyPair(i);
    if (!pair) throw Error(messages::KeyFieldWithoutPair(keyFields_[i]));
    keyValues_[i].assign(pair->SourceField->AsVariant());
  }
  return keyValues_;
}

void TDBMove::SetParamValue(TParam& param, const TField& field) {
  if (field.IsNull())
    param.Clear();
  else
    param.SetValue(field.AsVariant());
  if (field.DataType() == DataType::Decimal) param.SetNumericScale(field.Size());
}

// --- preparation ---

void TDBMove::Prepare() {
  if (keyFields_.empty() && plan_.keyed) throw Error(messages::kNoDestinationKeyFields);

  CheckFieldMap(settings_.FieldMap, *source_, *destination_);
  DestFieldNames.clear();
  keyPairs_.assign(keyFields_.size(), -1);
  FieldPairs.clear();
  TDataSet& source = *source_;
  TDataSet& dest = *destination_;
  for (int i = 0; i < dest.FieldCount(); ++i) {
    TField& destField = dest.Fields(i);
    TField* sourceField = nullptr;
    if (settings_.FieldMap.empty()) {
      if (i >= source.FieldCount()) break;
      sourceField = &source.Fields(i);  // by position: names play no part
    } else {
      const std::string name = SourceFieldName(destField.FieldName());
      if (!name.empty()) sourceField = source.FindField(name);
    }
    if (sourceField) FieldPairs.push_back(TFieldPair{sourceField, &destField, false});
  }
  for (size_t p = 0; p < FieldPairs.size(); ++p) {
    TFieldPair& pair = FieldPairs[p];
    const int key = IndexOfText(keyFields_, pair.DestField->FieldName());
    pair.IsKey = key >= 0;
    DestFieldNames.push_back(pair.DestField->FieldName());
    if (pair.IsKey) keyPairs_[key] = static_cast<int>(p);
  }
  if (plan_.keyed) {
    for (size_t k = 0; k < keyFields_.size(); ++k)
      if (keyPairs_[k] < 0) throw Error(messages::KeyFieldWithoutPair(keyFields_[k]));
  }

  Provider = destination_;
  for (int kind = ukModify; kind <= ukDelete; ++kind) {
    TUpdateRec& rec = Updates[kind];
    rec.UpdateKind = static_cast<TUpdateKind>(kind);
    rec.Command.reset();
    rec.SQL.clear();
    rec.Params = nullptr;
    rec.OwnParams.reset();
    rec.Statement = nullptr;
    rec.OwnStatement.reset();
    if (!plan_.prepares[kind] || !UsesSQL()) continue;
    const std::string table = table_.empty() ? Provider->PSGetTableName() : table_;
    switch (rec.UpdateKind) {
      case ukModify:
        rec.SQL = BuildUpdateSQL(table, &DestFieldNames, &keyFields_, NamedParams, quote_);
        break;
      case ukInsert:
        rec.SQL = BuildInsertSQL(table, &DestFieldNames, NamedParams, quote_);
        break;
      case ukDelete:
        rec.SQL = BuildDeleteSQL(table, &keyFields_, NamedParams, quote_);
        break;
    }
    if (rec.UpdateKind != ukInsert && !settings_.ExtraCondition.empty())
      rec.SQL += " and " + settings_.ExtraCondition;
    PrepareParams(rec);
    if (rec.Params && !rec.Statement) {
      rec.OwnStatement = std::make_unique<UpdateStatement>(
          *this, rec, [](TDBMove& move, TUpdateRec& r) { return move.ExecuteUpdate(r); });
      rec.Statement = rec.OwnStatement.get();
    }
  }
}

void TDBMove::PrepareParams(TUpdateRec& rec) {
  if (!rec.Params) {
    rec.OwnParams = std::make_unique<TParams>();
    rec.Params = rec.OwnParams.get();
  }
  TParams& params = *rec.Params;
  params.Clear();
  auto add = [&](const TField& field) {
    TParam& param =
        params.CreateParam(field.DataType(), NamedParams ? field.FieldName() : std::string());
    param.SetSize(field.DataSize());
  };
  if (rec.UpdateKind != ukDelete)
    for (const TFieldPair& pair : FieldPairs) add(*pair.DestField);
  if (rec.UpdateKind != ukInsert)
    for (size_t k = 0; k < keyFields_.size(); ++k) {
      const TFieldPair* pair = KeyPair(k);
      if (!pair) throw Error(messages::KeyFieldWithoutPair(keyFields_[k]));
      add(*pair->DestField);
    }
}

void TDBMove::Unprepare() {
  for (auto& statement : savepoints_) statement.reset();
  Provider = nullptr;
  for (TUpdateRec& rec : Updates) {
    rec.Statement = nullptr;
    rec.OwnStatement.reset();
    rec.Command.reset();  // frees the command's own parameters with it
    rec.OwnParams.reset();
    rec.SQL.clear();
    rec.Params = nullptr;
  }
}

// --- the move ---

const TMoveResult& TDBMove::Execute(const TMoveSettings& settings) {
  result_.AppendCount = 0;
  result_.UpdateCount = 0;
  result_.DeleteCount = 0;
  result_.KeyFields = keyFields_;
  if (!source_) throw Error(messages::kNoSourceDataSet);
  if (!destination_) throw Error(messages::kNoDestinationDataSet);
  settings_ = settings;
  plan_ = MovePlan::For(settings.BatchMode);
  RunPrepared([&] { RunRows(); });
  return result_;
}

const TCompareResult& TDBMove::Compare(const TMoveSettings& settings, size_t listed) {
  compare_ = TCompareResult{};
  compare_.KeyFields = keyFields_;
  if (!source_) throw Error(messages::kNoSourceDataSet);
  if (!destination_) throw Error(messages::kNoDestinationDataSet);
  settings_ = settings;
  settings_.Rejects = nullptr;
  plan_ = MovePlan::Comparison();
  RunPrepared([&] { CompareRows(listed); });
  return compare_;
}

void TDBMove::RunPrepared(const std::function<void()>& body) {
  TDataSet& source = *source_;
  TDataSet& dest = *destination_;
  const bool sourceWasOpen = source.Active();
  const bool destWasOpen = dest.Active();
  // A source that an earlier statement read to its end has no rows left: compared with it,
  // every row of the table would be one the source lacks, and a copy would delete them all.
  if (plan_.mirrors && sourceWasOpen && source.Eof() && source.SteppedPast())
    throw Error(
        "The source query was read to its end by an earlier statement: select it again before "
        "comparing or copying, or every row of the table would count as one the source lacks");

  // Leaves both datasets as they were and releases the statements; a failure here is
  // raised only when the move itself went well.
  auto cleanUp = [&](bool moveFailed) {
    std::exception_ptr first;
    auto step = [&](auto&& action) {
      try {
        action();
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    };
    if (!destWasOpen) step([&] { dest.Close(); });
    if (!sourceWasOpen) step([&] { source.Close(); });
    dest.EnableControls();
    source.EnableControls();
    step([&] { Unprepare(); });
    if (first && !moveFailed) std::rethrow_exception(first);
  };

  source.DisableControls();
  dest.DisableControls();
  // A row with a value that cannot be read is that row's problem, not the end of the move.
  source.SetKeepsUnreadableRows(true);
  try {
    source.Open();
    // Writing through statements needs only the destination's columns, not its rows.
    if (!destWasOpen && useSQL_ && dest.PSIsSQLSupported())
      dest.DescribeFields();
    else
      dest.Open();
    Prepare();
    // The statements do the writing: no result set is held on the destination meanwhile.
    if (UsesSQL() && !destWasOpen) dest.Close();
    body();
  } catch (...) {
    cleanUp(true);
    throw;
  }
  cleanUp(false);
}

void TDBMove::RunRows() {
  CommitWindow window(*this, result_, commitCount_, settings_.LastStepInTransaction);
  try {
    if (plan_.mirrors)
      CopyRows(window);
    else if (UsesSQL())
      WriteRows(window);
    else
      EditRows(window);
    window.Finish();
  } catch (const Interrupted&) {
    window.Fail(true);
    throw;
  } catch (...) {
    window.Fail(false);
    throw;
  }
}

void TDBMove::WriteRows(CommitWindow& window) {
  TDataSet& source = *source_;
  RejectTable* rejects = settings_.Rejects;
  const size_t rowsPerBatch = RowsPerBatch();
  MoveWriter writer(plan_, FieldPairs, keyFields_, keyPairs_, rowsPerBatch);
  MoveProgress progress(*this);
  const bool readAhead = settings_.ReadAhead && !rejects && CanReadAhead(source, *destination_);
  // Gone (its thread stopped) before anything else touches the source. A batch ahead: the
  // next one is read while this one is written. The ring's buffers are taken at once, so a
  // batch set larger by hand does not size them.
  std::optional<TReadAhead> ahead;
  if (readAhead) ahead.emplace(source, writer.Fields(), std::min(rowsPerBatch, kMaxBatchRows));
  RowSource rows(source, writer.Fields(), ahead ? &*ahead : nullptr, settings_.Halt);
  WriteFrom(writer, rows, rowsPerBatch, window, progress);
}

void TDBMove::WriteFrom(MoveWriter& writer, RowSource& rows, size_t rowsPerBatch,
                        CommitWindow& window, MoveProgress& progress) {
  TDataSet& source = *source_;
  RejectTable* rejects = settings_.Rejects;
  const BatchUndo undo = UndoOfBatches();
  for (;;) {
    std::exception_ptr pending;
    bool interrupted = false;
    const size_t count =
        writer.Gather(rows, window.Room(rowsPerBatch), source, rejects, pending, interrupted);
    // Stopped on request inside a packet that will be undone: the rows read for it need
    // not run. Without a packet the rows before the stop run, as one by one they would.
    if (interrupted && window.Managed()) std::rethrow_exception(pending);
    if (count == 0 && !pending) break;
    if (count > 0) {
      try {
        SendBatch(writer, count, undo, window);
      } catch (...) {
        AbandonBatch(undo);
        window.UndoOnFailure();  // what the destination wrote is unknown: the packet goes
        throw;
      }
      // After a batch that a wider failure ended, the transaction's state tells of that
      // failure, not of the row failures before it: those stay problems, and the wider one
      // ends the move when the walk reaches it.
      const bool checkUndone = window.Managed() && !writer.EndedWider();
      for (size_t r = 0; r < count; ++r) {
        try {
          writer.Apply(r, result_);
        } catch (const std::exception& e) {
          const auto* failure = dynamic_cast<const DatabaseError*>(&e);
          // An insert that ends the move after later rows' updates already ran: undoing the
          // packet keeps the destination to the rows the counters show.
          if (failure && !failure->rowOnly() && writer.Inserted(r) && writer.LaterRowsWrote(r))
            window.UndoOnFailure();
          RowFailed(e, checkUndone, &writer, r);
        }
      }
      progress.Rows(count);
    }
    if (pending) std::rethrow_exception(pending);
    window.Advance(count);
  }
}

void TDBMove::EditRows(CommitWindow& window) {
  TDataSet& source = *source_;
  MoveProgress progress(*this);
  while (!source.Eof()) {
    ThrowIfInterrupted();
    try {
      MoveRow();
    } catch (const std::exception& e) {
      RowFailed(e, window.Managed(), nullptr, 0);
    }
    source.Next();
    progress.Rows(1);
    window.Advance(1);
  }
}

void TDBMove::RowFailed(const std::exception& e, bool managed, const MoveWriter* writer,
                        size_t row) {
  const auto* failure = dynamic_cast<const DatabaseError*>(&e);
  // A refusal that every further row would meet too (a read-only database, a lost
  // connection, a missing table) ends the move instead of filling the problem list.
  if (failure && !failure->rowOnly()) throw;
  result_.Problems.push_back((writer ? writer->KeyDescription(row) : KeyDescription()) + "; " +
                             e.what());
  if (RejectTable* rejects = settings_.Rejects) {
    if (writer)
      rejects->WriteKept(row, *source_, e.what());
    else
      rejects->Write(*source_, e.what());
  }
  if (settings_.AbortOnProblem) throw;
  // Some servers (SQLite on a busy or full file) undo the whole transaction rather than
  // the one statement: the rows since the last commit are gone, and the next ones would
  // run outside any transaction.
  if (failure && managed && !InTransaction()) throw Error(kTransactionUndone);
}

// A statement by key may change more rows than one (the key does not single out a row):
// that must not stay, so a batch of such statements can be undone, to a savepoint inside
// the open transaction, or as a transaction of its own where none is open (each row then
// goes alone, so that every row still commits by itself). Inserts change one row each.
TDBMove::BatchUndo TDBMove::UndoOfBatches() {
  if (!plan_.keyed) return BatchUndo::None;
  if (!InTransaction()) return BatchUndo::OwnTransaction;
  return Savepoints() ? BatchUndo::Savepoint : BatchUndo::None;
}

void TDBMove::SendBatch(MoveWriter& writer, size_t count, BatchUndo undo, CommitWindow& window) {
  const bool stop = settings_.AbortOnProblem;
  if (undo == BatchUndo::Savepoint) Savepoint("SAVEPOINT tarlic_move");
  if (undo == BatchUndo::OwnTransaction) StartTransaction();
  writer.Send(*this, count, stop);
  // The batch is undone and sent again while a row of it must not stay written: a
  // statement that changed more rows than its key names (the row is withheld, and a
  // problem), and, in a move that stops at its first problem, an insert of append-update
  // refused after a later row's update (which a batch runs before its inserts). A move that
  // stops then goes up to that row, as row by row it would, with nothing after it written.
  // A transaction that the server undid by itself is not written into again.
  while (plan_.keyed && InTransaction()) {
    const size_t many = writer.WithholdRowsThatChangedMany();
    const size_t refused =
        stop && plan_.insertWhenNone ? writer.InsertRefusedAfterLaterWrites() : MoveWriter::npos;
    if (many == MoveWriter::npos && refused == MoveWriter::npos) break;
    if (undo == BatchUndo::None) {
      // Nothing can undo the statement inside this transaction: the packet goes with the
      // move, so that the destination keeps what it held.
      window.UndoOnFailure();
      throw Error(writer.KeyDescription(std::min(many, refused)) + "; " + kCannotUndo);
    }
    if (undo == BatchUndo::Savepoint) {
      Savepoint("ROLLBACK TO SAVEPOINT tarlic_move");
    } else {
      EndTransaction(false);
      StartTransaction();
    }
    if (stop) count = std::min(many, refused) + 1;
    writer.Send(*this, count, stop);
  }
  if (!InTransaction()) return;
  if (undo == BatchUndo::Savepoint) Savepoint("RELEASE SAVEPOINT tarlic_move");
  if (undo == BatchUndo::OwnTransaction) EndTransaction(true);
}

// After a failure in the middle of a batch nothing of it is known to be right: it goes.
void TDBMove::AbandonBatch(BatchUndo undo) noexcept {
  try {
    if (undo == BatchUndo::None || !InTransaction()) return;
    if (undo == BatchUndo::Savepoint)
      Savepoint("ROLLBACK TO SAVEPOINT tarlic_move");
    else
      EndTransaction(false);
  } catch (...) {
  }
}

void TDBMove::Savepoint(const char* sql) {
  // Prepared once per move on the destination's connection, so that a batch, or a row
  // going alone, allocates nothing for them.
  std::unique_ptr<driver::Statement>* slot = &savepoints_[0];
  while (slot->get() && savepointTexts_[slot - savepoints_] != sql) ++slot;
  if (!*slot) {
    *slot = Provider->Connection()->Driver().createStatement();
    (*slot)->prepare(sql);
    savepointTexts_[slot - savepoints_] = sql;
  }
  (*slot)->execute({});
}

size_t TDBMove::RowsPerBatch() {
  if (settings_.BatchRows == 1) return 1;
  const BatchUndo undo = UndoOfBatches();
  // Where no transaction is open each row by key commits by itself: it goes alone, in a
  // transaction of its own that can undo it.
  if (undo == BatchUndo::OwnTransaction) return 1;
  // Append-update that stops at its first problem, where no savepoint can undo a batch: a
  // refused insert must not follow later rows' updates, which a batch runs before its
  // inserts.
  if (settings_.AbortOnProblem && plan_.insertWhenNone && undo == BatchUndo::None) return 1;
  if (settings_.BatchRows > 1) return static_cast<size_t>(settings_.BatchRows);
  // A destination that runs a batch row by row gains nothing from batches, but still from
  // the source read on the other thread meanwhile: its rows then come from the ring one at
  // a time, each written and its outcome taken before the next. (A larger batch would run
  // the rows after a failure that undid the transaction outside of it.)
  if (!NativeBatch()) return 1;
  if (plan_.keyed) return kKeyedBatchRows;
  const size_t asked = AppendBatchRows();
  if (asked == 0) return kDefaultBatchRows;
  // Bounded in values too, so that a wide table does not hold hundreds of megabytes.
  const size_t byWidth = kMaxBatchValues / std::max<size_t>(1, FieldPairs.size());
  return std::min({asked, kMaxBatchRows, std::max<size_t>(kDefaultBatchRows, byWidth)});
}

void TDBMove::Run(TUpdateKind kind, const driver::ParamRows& rows,
                  std::vector<driver::BatchOutcome>& outcomes) {
  TUpdateRec& rec = Updates[kind];
  if (rec.Params && rec.Statement) return WriteBatch(rec, rows, outcomes);
  // Each row fails alone, as it would one by one.
  outcomes.clear();
  for (size_t r = 0; r < rows.count(); ++r) {
    outcomes.emplace_back().fail(std::make_exception_ptr(Error(NotPrepared(kind))));
    if (rows.stopAtRefusal) break;
  }
}

void TDBMove::WriteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                         std::vector<driver::BatchOutcome>& outcomes) {
  rec.Statement->executeBatch(rows, outcomes);
}

bool TDBMove::NativeBatch() {
  return false;
}

size_t TDBMove::AppendBatchRows() {
  return 0;
}

bool TDBMove::Savepoints() {
  return false;
}

void TDBMove::MoveRow() {
  if (ApplyUpdate(plan_.first))
    result_.Count(plan_.firstCounts);
  else if (plan_.insertWhenNone && ApplyUpdate(ukInsert))
    result_.Count(MoveCounter::Appended);
}

bool TDBMove::ApplyUpdate(TUpdateKind kind) {
  TDataSet& dest = *destination_;
  switch (kind) {
    case ukModify:
      if (!dest.Locate(KeyFieldNames(), KeyValues())) return false;
      dest.Edit();
      for (const TFieldPair& pair : FieldPairs)
        if (!pair.IsKey && !pair.DestField->ReadOnly()) pair.DestField->Assign(*pair.SourceField);
      dest.Post();
      return true;
    case ukInsert:
      dest.Append();
      for (const TFieldPair& pair : FieldPairs) pair.DestField->Assign(*pair.SourceField);
      dest.Post();
      return true;
    case ukDelete:
      if (!dest.Locate(KeyFieldNames(), KeyValues())) return false;
      dest.Delete();
      return true;
  }
  return false;
}

int64_t TDBMove::ExecuteUpdate(TUpdateRec& rec) {
  if (!Provider) throw Error(NotPrepared(rec.UpdateKind));
  return Provider->PSExecuteStatement(rec.SQL, rec.Params);
}

// --- transactions, through the destination's provider ---

bool TDBMove::InTransaction() {
  return Provider && Provider->PSInTransaction();
}

void TDBMove::StartTransaction() {
  if (Provider) Provider->PSStartTransaction();
}

void TDBMove::EndTransaction(bool commit) {
  if (Provider) Provider->PSEndTransaction(commit);
}

}  // namespace tarlic
