#include "move/BatchMover.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/FieldMapCheck.h"
#include "move/KeyMatch.h"
#include "move/MoveProgress.h"
#include "move/MoveStatements.h"
#include "move/ReadAhead.h"
#include "move/RejectFile.h"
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

// RowFailed's row when the failure is that of the current source row.
constexpr size_t kCurrentRow = static_cast<size_t>(-1);

constexpr const char* kTransactionUndone =
    "The destination undid the open transaction after the failure of this row: the rows "
    "moved since the last commit were not written";

bool Needs(TBatchMode mode, TUpdateKind kind) {
  switch (mode) {
    case batAppend:
      return kind == ukInsert;
    case batUpdate:
      return kind == ukModify;
    case batAppendUpdate:
      return kind == ukModify || kind == ukInsert;
    case batDelete:
      return kind == ukDelete;
    default:
      return false;
  }
}

}  // namespace

TDBMove::TDBMove() {
  for (int kind = ukModify; kind <= ukDelete; ++kind)
    Updates[kind].UpdateKind = static_cast<TUpdateKind>(kind);
}

TDBMove::~TDBMove() = default;

void TDBMove::Reset() {
  FieldPairs.clear();
  KeyFields.clear();
  keyPairs_.clear();
  DestFieldNames.clear();
  FieldMap.clear();
  Problems.clear();
  ExtraCondition.clear();
}

// --- helpers ---

bool TDBMove::UsesSQL() const {
  return UseSQL && Provider && Provider->PSIsSQLSupported();
}

std::string TDBMove::KeyFieldNames() const {
  std::string names;
  for (const std::string& key : KeyFields) {
    if (!names.empty()) names += ';';
    names += key;
  }
  return names;
}

std::string TDBMove::KeyDescription() const {
  std::string text;
  try {
    for (size_t i = 0; i < KeyFields.size(); ++i) {
      const TFieldPair* pair = KeyPair(i);
      if (!pair) continue;
      if (!text.empty()) text += ';';
      text += KeyFields[i];
      text += '=';
      text += pair->SourceField->AsString();
    }
  } catch (...) {
    // The description only decorates a problem entry; what was built so far will do.
  }
  return text;
}

int TDBMove::FindMapEntry(std::string_view destField) const {
  int star = -1;
  for (size_t i = 0; i < FieldMap.size(); ++i) {
    const std::string& entry = FieldMap[i];
    const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
    if (SameText(name, destField)) return static_cast<int>(i);
    if (name == "*") star = static_cast<int>(i);
  }
  return star;
}

std::string TDBMove::SourceFieldName(std::string_view destField) const {
  const int index = FindMapEntry(destField);
  if (index < 0) return std::string(destField);
  const std::string& entry = FieldMap[index];
  const size_t equals = entry.find('=');
  if (equals == std::string::npos) return std::string(destField);
  return entry.substr(equals + 1);
}

const TFieldPair* TDBMove::KeyPair(size_t keyIndex) const {
  if (keyIndex >= keyPairs_.size() || keyPairs_[keyIndex] < 0) return nullptr;
  return &FieldPairs[keyPairs_[keyIndex]];
}

const std::vector<Value>& TDBMove::KeyValues() {
  keyValues_.resize(KeyFields.size());
  for (size_t i = 0; i < KeyFields.size(); ++i) {
    const TFieldPair* pair = KeyPair(i);
    if (!pair) throw Error(messages::KeyFieldWithoutPair(KeyFields[i]));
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

void TDBMove::RequireSettings() const {
  if (!Source) throw Error(messages::kNoSourceDataSet);
  if (!Destination) throw Error(messages::kNoDestinationDataSet);
  // A copy has no row step of its own; accepting it would move nothing and report success.
  if (BatchMode == batCopy) throw Error("batCopy is not supported: use batAppendUpdate");
  if (BatchMode > batCopy) throw Error(Format("Unknown batch mode %d", BatchMode));
}

void TDBMove::Prepare() {
  RequireSettings();
  if (KeyFields.empty() && BatchMode != batAppend) throw Error(messages::kNoDestinationKeyFields);

  CheckFieldMap(FieldMap, *Source, *Destination);
  DestFieldNames.clear();
  keyPairs_.assign(KeyFields.size(), -1);
  FieldPairs.clear();
  TDataSet& source = *Source;
  TDataSet& dest = *Destination;
  for (int i = 0; i < dest.FieldCount(); ++i) {
    TField& destField = dest.Fields(i);
    TField* sourceField = nullptr;
    if (FieldMap.empty()) {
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
    const int key = IndexOfText(KeyFields, pair.DestField->FieldName());
    pair.IsKey = key >= 0;
    DestFieldNames.push_back(pair.DestField->FieldName());
    if (pair.IsKey) keyPairs_[key] = static_cast<int>(p);
  }
  if (BatchMode != batAppend) {
    for (size_t k = 0; k < KeyFields.size(); ++k)
      if (keyPairs_[k] < 0) throw Error(messages::KeyFieldWithoutPair(KeyFields[k]));
  }

  Provider = Destination;
  for (int kind = ukModify; kind <= ukDelete; ++kind) {
    TUpdateRec& rec = Updates[kind];
    rec.UpdateKind = static_cast<TUpdateKind>(kind);
    rec.Command.reset();
    rec.SQL.clear();
    rec.Params = nullptr;
    rec.OwnParams.reset();
    if (!Needs(BatchMode, rec.UpdateKind) || !UsesSQL()) continue;
    const std::string table = Provider->PSGetTableName();
    switch (rec.UpdateKind) {
      case ukModify:
        rec.SQL = BuildUpdateSQL(table, &DestFieldNames, &KeyFields, NamedParams);
        break;
      case ukInsert:
        rec.SQL = BuildInsertSQL(table, &DestFieldNames, NamedParams);
        break;
      case ukDelete:
        rec.SQL = BuildDeleteSQL(table, &KeyFields, NamedParams);
        break;
    }
    if (rec.UpdateKind != ukInsert && !ExtraCondition.empty()) rec.SQL += " and " + ExtraCondition;
    PrepareParams(rec);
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
    for (size_t k = 0; k < KeyFields.size(); ++k) {
      const TFieldPair* pair = KeyPair(k);
      if (!pair) throw Error(messages::KeyFieldWithoutPair(KeyFields[k]));
      add(*pair->DestField);
    }
}

void TDBMove::Unprepare() {
  Provider = nullptr;
  for (TUpdateRec& rec : Updates) {
    rec.Command.reset();  // frees the command's own parameters with it
    rec.OwnParams.reset();
    rec.SQL.clear();
    rec.Params = nullptr;
  }
}

// --- the move ---

void TDBMove::Execute() {
  AppendCount = 0;
  UpdateCount = 0;
  DeleteCount = 0;
  RequireSettings();
  TDataSet& source = *Source;
  TDataSet& dest = *Destination;
  const bool sourceWasOpen = source.Active();
  const bool destWasOpen = dest.Active();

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
  try {
    source.Open();
    // Writing through statements needs only the destination's columns, not its rows.
    if (!destWasOpen && UseSQL && dest.PSIsSQLSupported())
      dest.DescribeFields();
    else
      dest.Open();
    Prepare();
    // The statements do the writing: no result set is held on the destination meanwhile.
    if (UsesSQL() && !destWasOpen) dest.Close();
    RunRows();
  } catch (...) {
    cleanUp(true);
    throw;
  }
  cleanUp(false);
}

void TDBMove::RunRows() {
  // A transaction opened by the caller is the caller's to end.
  bool managed = !InTransaction() && CommitCount > 0;
  undoPacket_ = false;
  // The counts as of the last commit that reached the server: the rows of a transaction
  // whose commit fails did not land, and the report must not count them as moved.
  int32_t committed[3] = {AppendCount, UpdateCount, DeleteCount};
  const auto forgetUncommitted = [&] {
    AppendCount = committed[0];
    UpdateCount = committed[1];
    DeleteCount = committed[2];
  };
  const auto commit = [&] {
    try {
      EndTransaction(true);
    } catch (...) {
      forgetUncommitted();
      throw;
    }
    committed[0] = AppendCount;
    committed[1] = UpdateCount;
    committed[2] = DeleteCount;
  };
  MoveProgress progress(*this);
  try {
    int32_t left = CommitCount;
    if (managed) StartTransaction();
    TDataSet& source = *Source;
    const bool readAhead = ReadAhead && !Rejects && CanReadAhead(source, *Destination);
    const size_t rowsPerBatch = RowsPerBatch(managed, readAhead);
    if (rowsPerBatch > 0) {
      BeginBatches(rowsPerBatch);
      // Gone (its thread stopped) before anything else touches the source.
      std::optional<TReadAhead> ahead;
      // A batch ahead: the next one is read while this one is written. The ring's buffers
      // are taken at once, so a batch set larger by hand does not size them.
      if (readAhead) ahead.emplace(source, rowFields_, std::min(rowsPerBatch, kMaxBatchRows));
      while (ahead ? !ahead->Eof() : !source.Eof()) {
        // A batch never runs past a commit point: the packets stay what they are row by row.
        const size_t limit =
            managed ? std::min(rowsPerBatch, static_cast<size_t>(left)) : rowsPerBatch;
        std::exception_ptr pending;
        bool interrupted = false;
        const size_t count = GatherRows(limit, pending, interrupted, ahead ? &*ahead : nullptr);
        // Stopped on request inside a packet that will be undone: the rows read for it need
        // not run. Without a packet the rows before the stop ran one by one, so they run.
        if (interrupted && managed) std::rethrow_exception(pending);
        if (count > 0) {
          SendRows(count);
          WalkRows(count, managed);
          progress.Rows(count);
        }
        if (pending) std::rethrow_exception(pending);
        if (managed && (left -= static_cast<int32_t>(count)) == 0) {
          commit();
          left = CommitCount;
          StartTransaction();
        }
      }
    }
    while (!source.Eof()) {
      ThrowIfInterrupted();
      try {
        MoveRow();
      } catch (const std::exception& e) {
        RowFailed(e, managed, kCurrentRow);
      }
      source.Next();
      progress.Rows(1);
      // Every source row counts, applied, skipped or failed: the transaction size stays
      // bounded by the rows read.
      if (managed && --left == 0) {
        commit();
        left = CommitCount;
        StartTransaction();
      }
    }
    if (managed) {
      managed = false;
      try {
        commit();
      } catch (...) {
        RollbackQuietly();
        throw;
      }
    }
  } catch (const Interrupted&) {
    if (managed) {
      // Stopped on request: only whole packets stay, so that the destination holds exactly
      // the rows of the commits made, and the counters say so.
      RollbackQuietly();
      forgetUncommitted();
    }
    throw;
  } catch (...) {
    if (managed && undoPacket_) {
      RollbackQuietly();
      forgetUncommitted();
    } else if (managed && !StillInTransaction()) {
      // The server has undone the open transaction with the failure: its rows never landed.
      forgetUncommitted();
    } else if (managed) {
      // The rows applied so far stay: a failure ends the move, it does not undo it.
      try {
        commit();
      } catch (const std::exception& e) {
        Problems.push_back(std::string("Transaction.Commit: ") + e.what());
        RollbackQuietly();
      }
    }
    throw;
  }
}

void TDBMove::RowFailed(const std::exception& e, bool managed, size_t batchRow) {
  const auto* failure = dynamic_cast<const DatabaseError*>(&e);
  // A refusal that every further row would meet too (a read-only database, a lost
  // connection, a missing table) ends the move instead of filling the problem list.
  if (failure && !failure->rowOnly()) throw;
  Problems.push_back((batchRow == kCurrentRow ? KeyDescription() : BatchKeyDescription(batchRow)) +
                     "; " + e.what());
  if (Rejects) {
    if (batchRow == kCurrentRow)
      Rejects->Write(*Source, e.what());
    else
      Rejects->WriteKept(batchRow, *Source, e.what());
  }
  if (AbortOnProblem) throw;
  // Some servers (SQLite on a busy or full file) undo the whole transaction rather than
  // the one statement: the rows since the last commit are gone, and the next ones would
  // run outside any transaction.
  if (failure && managed && !InTransaction()) throw Error(kTransactionUndone);
}

// Whether the mover's transaction is still open after a failure; a connection that cannot
// tell is taken as still in it, so that the commit is tried and its own failure decides.
bool TDBMove::StillInTransaction() noexcept {
  try {
    return InTransaction();
  } catch (...) {
    return true;
  }
}

// A commit that failed may leave its transaction open on some servers; the connection must
// not stay inside a transaction that the mover started and nobody will end.
void TDBMove::RollbackQuietly() noexcept {
  try {
    if (InTransaction()) EndTransaction(false);
  } catch (...) {
  }
}

// --- the batched path ---

size_t TDBMove::RowsPerBatch(bool managed, bool readAhead) {
  if (!UsesSQL() || BatchRows == 1) return 0;
  // A problem that ends the move must leave the rows after it unwritten; a batch has run
  // them by the time its outcomes are read.
  if (AbortOnProblem) return 0;
  if (managed && CommitCount == 1) return 0;
  for (const TUpdateRec& rec : Updates)
    if (Needs(BatchMode, rec.UpdateKind) && !rec.Params) return 0;
  if (BatchRows > 1) return static_cast<size_t>(BatchRows);
  // A destination that runs a batch row by row gains nothing from batches, but still from
  // the source read on the other thread meanwhile: its rows then come from the ring one at
  // a time, each written and its outcome taken before the next, as row by row. (A larger
  // batch would run the rows after a failure that undid the transaction outside of it.)
  if (!NativeBatch()) return readAhead ? 1 : 0;
  if (BatchMode != batAppend) return kKeyedBatchRows;
  const size_t asked = AppendBatchRows();
  if (asked == 0) return kDefaultBatchRows;
  // Bounded in values too, so that a wide table does not hold hundreds of megabytes.
  const size_t byWidth = kMaxBatchValues / std::max<size_t>(1, FieldPairs.size());
  return std::min({asked, kMaxBatchRows, std::max<size_t>(kDefaultBatchRows, byWidth)});
}

void TDBMove::BeginBatches(size_t rowsPerBatch) {
  // The first statement's parameters, in the order PrepareParams made them: the paired
  // fields (insert, update), then the keys (update, delete).
  rowFields_.clear();
  keyColumns_.assign(KeyFields.size(), -1);
  const bool fields = BatchMode != batDelete;
  const bool keys = BatchMode != batAppend;
  if (fields) {
    for (const TFieldPair& pair : FieldPairs) rowFields_.push_back(pair.SourceField);
    if (!keys)
      for (size_t k = 0; k < KeyFields.size(); ++k) keyColumns_[k] = keyPairs_[k];
  }
  if (keys) {
    for (size_t k = 0; k < KeyFields.size(); ++k) {
      const TFieldPair* pair = KeyPair(k);
      if (!pair) throw Error(messages::KeyFieldWithoutPair(KeyFields[k]));
      keyColumns_[k] = static_cast<int>(rowFields_.size());
      rowFields_.push_back(pair->SourceField);
    }
  }
  width_ = rowFields_.size();
  rows_.resize(rowsPerBatch * width_);
  if (keys)
    batchKeys_.Reset(rows_, width_, std::vector<size_t>(keyColumns_.begin(), keyColumns_.end()),
                     rowsPerBatch);
  if (BatchMode == batAppendUpdate) insertRows_.resize(rowsPerBatch * FieldPairs.size());
  insertOf_.assign(rowsPerBatch, -1);
  outcomes_.reserve(rowsPerBatch);
  insertOutcomes_.reserve(rowsPerBatch);
}

size_t TDBMove::GatherRows(size_t limit, std::exception_ptr& pending, bool& interrupted,
                           TReadAhead* ahead) {
  TDataSet& source = *Source;
  const bool keyed = BatchMode != batAppend;
  size_t count = 0;
  if (keyed) batchKeys_.Clear();
  try {
    while (count < limit && (ahead ? !ahead->Eof() : !source.Eof())) {
      // With a reading thread, it has looked for a stop request at this row: its answer
      // holds, so that the move stops where a single thread would have.
      if (ahead)
        ahead->CheckRow();
      else
        ThrowIfInterrupted();
      const std::span<const Value> read = ahead ? ahead->Row() : std::span<const Value>();
      const auto value = [&](size_t i) -> const Value& {
        return ahead ? read[i] : rowFields_[i]->AsVariant();
      };
      Value* row = &rows_[count * width_];
      for (size_t i = 0; i < width_; ++i) {
        const Value& v = value(i);
        if (v.isNull())
          row[i].clear();
        else
          row[i].assign(v);
      }
      // Two rows of one key in one batch could meet in another order than row by row
      // (append-update runs its updates before its inserts): the second waits for the
      // next batch, read again then.
      if (keyed && batchKeys_.Repeats(count)) break;
      if (Rejects) Rejects->Keep(count, source);
      ++count;
      if (ahead)
        ahead->Next();
      else
        source.Next();
    }
  } catch (const Interrupted&) {
    interrupted = true;
    pending = std::current_exception();
  } catch (...) {
    pending = std::current_exception();
  }
  return count;
}

void TDBMove::SendRows(size_t count) {
  const std::span<const Value> rows(rows_.data(), count * width_);
  const driver::ParamRows batch{rows, width_};
  // Every row sent has its outcome, unless a failure that ends the batch came first: a
  // destination that says less cannot be trusted with the rest of the move.
  const auto run = [this](TUpdateRec& rec, const driver::ParamRows& sent,
                          std::vector<driver::BatchOutcome>& outcomes) {
    ExecuteBatch(rec, sent, outcomes);
    const bool ended =
        !outcomes.empty() && !outcomes.back().ok() && outcomes.back().scope != FailureScope::Row;
    if (outcomes.size() > sent.count() || (outcomes.size() < sent.count() && !ended)) {
      undoPacket_ = true;  // what it wrote is unknown: the packet goes
      throw Error(Format("The destination gave %zu outcomes for a batch of %zu rows",
                         outcomes.size(), sent.count()));
    }
  };
  switch (BatchMode) {
    case batAppend:
      run(Updates[ukInsert], batch, outcomes_);
      break;
    case batUpdate:
      run(Updates[ukModify], batch, outcomes_);
      break;
    case batDelete:
      run(Updates[ukDelete], batch, outcomes_);
      break;
    case batAppendUpdate: {
      run(Updates[ukModify], batch, outcomes_);
      // The rows whose update found nothing are inserted, in source order; an update row
      // starts with the insert's values.
      const size_t fields = FieldPairs.size();
      size_t inserts = 0;
      for (size_t r = 0; r < count; ++r) {
        insertOf_[r] = -1;
        if (r >= outcomes_.size() || !outcomes_[r].ok() || outcomes_[r].rowsAffected != 0) continue;
        for (size_t i = 0; i < fields; ++i)
          insertRows_[inserts * fields + i].assign(rows_[r * width_ + i]);
        insertOf_[r] = static_cast<int>(inserts++);
      }
      insertOutcomes_.clear();
      if (inserts > 0)
        run(Updates[ukInsert],
            driver::ParamRows{std::span<const Value>(insertRows_.data(), inserts * fields), fields},
            insertOutcomes_);
      break;
    }
    default:
      throw Error(Format("Unknown batch mode %d", BatchMode));
  }
}

void TDBMove::WalkRows(size_t count, bool managed) {
  // After a batch that a wider failure ended, the transaction's state tells of that
  // failure, not of the row failures before it: those stay problems, and the wider one
  // ends the move when the walk reaches it.
  const auto endedWider = [](const std::vector<driver::BatchOutcome>& outcomes) {
    return !outcomes.empty() && !outcomes.back().ok() && outcomes.back().scope != FailureScope::Row;
  };
  const bool checkUndone = managed && !endedWider(outcomes_) && !endedWider(insertOutcomes_);
  for (size_t r = 0; r < count; ++r) {
    try {
      ApplyOutcomes(r);
    } catch (const std::exception& e) {
      const auto* failure = dynamic_cast<const DatabaseError*>(&e);
      // An insert that ends the move after later rows' updates already ran: undoing the
      // packet keeps the destination to the rows the counters show.
      if (BatchMode == batAppendUpdate && failure && !failure->rowOnly() && insertOf_[r] >= 0)
        for (size_t later = r + 1; later < count && later < outcomes_.size(); ++later)
          if (outcomes_[later].ok() && outcomes_[later].rowsAffected > 0) undoPacket_ = true;
      RowFailed(e, checkUndone, r);
    }
  }
}

// Whether the statement applied to its row (one row changed) or found none, raising the
// row's failure as ApplyStatement would.
bool TDBMove::Applied(const std::vector<driver::BatchOutcome>& outcomes, size_t index) const {
  const driver::BatchOutcome& outcome = outcomes.at(index);
  if (!outcome.ok()) std::rethrow_exception(outcome.error);
  if (outcome.rowsAffected > 1)
    throw Error(
        Format("The statement changed %lld rows of the destination table instead of "
               "one: the key (%s) does not single out a row",
               static_cast<long long>(outcome.rowsAffected), KeyFieldNames().c_str()));
  return outcome.rowsAffected == 1;
}

void TDBMove::ApplyOutcomes(size_t row) {
  switch (BatchMode) {
    case batAppend:
      if (Applied(outcomes_, row)) ++AppendCount;
      break;
    case batUpdate:
      if (Applied(outcomes_, row)) ++UpdateCount;
      break;
    case batAppendUpdate:
      if (Applied(outcomes_, row))
        ++UpdateCount;
      else if (Applied(insertOutcomes_, static_cast<size_t>(insertOf_[row])))
        ++AppendCount;
      break;
    case batDelete:
      if (Applied(outcomes_, row)) ++DeleteCount;
      break;
    default:
      throw Error(Format("Unknown batch mode %d", BatchMode));
  }
}

// KeyDescription of a gathered row, from the values kept for it.
std::string TDBMove::BatchKeyDescription(size_t row) const {
  std::string text;
  try {
    for (size_t k = 0; k < KeyFields.size(); ++k) {
      if (keyColumns_[k] < 0) continue;
      if (!text.empty()) text += ';';
      text += KeyFields[k];
      text += '=';
      text += rows_[row * width_ + static_cast<size_t>(keyColumns_[k])].asText();
    }
  } catch (...) {
    // The description only decorates a problem entry; what was built so far will do.
  }
  return text;
}

void TDBMove::ExecuteBatch(TUpdateRec& rec, const driver::ParamRows& rows,
                           std::vector<driver::BatchOutcome>& outcomes) {
  outcomes.clear();
  if (!rec.Params) throw Error(Format("Update operation (type %d) not prepared", rec.UpdateKind));
  TParams& params = *rec.Params;
  const size_t count = rows.count();
  for (size_t r = 0; r < count; ++r) {
    const std::span<const Value> values = rows.row(r);
    driver::BatchOutcome& outcome = outcomes.emplace_back();
    try {
      for (size_t i = 0; i < values.size(); ++i) {
        TParam& param = params.Items(static_cast<int>(i));
        if (values[i].isNull())
          param.Clear();
        else
          param.SetValue(values[i]);
      }
      outcome.rowsAffected = ExecuteUpdate(rec);
    } catch (const DatabaseError& e) {
      outcome.error = std::current_exception();
      outcome.scope = e.scope();
      outcome.message = e.what();
      outcome.sqlState = e.sqlState();
      if (!e.rowOnly()) return;
    } catch (const Interrupted&) {
      throw;
    } catch (const std::exception& e) {
      // Whatever else fails one row is that row's problem, as it is row by row.
      outcome.error = std::current_exception();
      outcome.scope = FailureScope::Row;
      outcome.message = e.what();
    }
  }
}

bool TDBMove::NativeBatch() {
  return false;
}

size_t TDBMove::AppendBatchRows() {
  return 0;
}

void TDBMove::MoveRow() {
  switch (BatchMode) {
    case batAppend:
      if (ApplyUpdate(ukInsert)) ++AppendCount;
      break;
    case batUpdate:
      if (ApplyUpdate(ukModify)) ++UpdateCount;
      break;
    case batAppendUpdate:
      if (ApplyUpdate(ukModify))
        ++UpdateCount;
      else if (ApplyUpdate(ukInsert))
        ++AppendCount;
      break;
    case batDelete:
      if (ApplyUpdate(ukDelete)) ++DeleteCount;
      break;
    default:
      throw Error(Format("Unknown batch mode %d", BatchMode));
  }
}

bool TDBMove::ApplyUpdate(TUpdateKind kind) {
  return UsesSQL() ? ApplyStatement(kind) : ApplyThroughDataSet(kind);
}

bool TDBMove::ApplyStatement(TUpdateKind kind) {
  TUpdateRec& rec = Updates[kind];
  if (!rec.Params) throw Error(Format("Update operation (type %d) not prepared", kind));
  TParams& params = *rec.Params;
  int n = 0;
  if (kind != ukDelete) {
    n = static_cast<int>(FieldPairs.size());
    for (int i = 0; i < n; ++i) SetParamValue(params.Items(i), *FieldPairs[i].SourceField);
  }
  if (kind != ukInsert) {
    for (size_t k = 0; k < KeyFields.size(); ++k) {
      const TFieldPair* pair = KeyPair(k);
      if (!pair) throw Error(messages::KeyFieldWithoutPair(KeyFields[k]));
      SetParamValue(params.Items(n + static_cast<int>(k)), *pair->SourceField);
    }
  }
  const int64_t affected = ExecuteUpdate(rec);
  // More than one row means the key does not single out a row: the statement has already
  // changed them all, so this must show as a problem, never pass as "not found" (which in
  // append-update would add yet another row).
  if (affected > 1)
    throw Error(
        Format("The statement changed %lld rows of the destination table instead of "
               "one: the key (%s) does not single out a row",
               static_cast<long long>(affected), KeyFieldNames().c_str()));
  return affected == 1;
}

bool TDBMove::ApplyThroughDataSet(TUpdateKind kind) {
  TDataSet& dest = *Destination;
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
  if (!Provider) throw Error(Format("Update operation (type %d) not prepared", rec.UpdateKind));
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
