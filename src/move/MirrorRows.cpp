// The mover's reading by key: a copy that writes only what differs (batCopy) and a comparison
// that writes nothing. Both read the whole source and the destination's rows, bring each
// into the order of its key as the destination column holds it (sorting on our side: two
// servers' ORDER BY need not agree, text keys sort by each server's collation), and walk the
// two together once. Memory stays that of the two sorts whatever the number of rows.
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "move/BatchMover.h"
#include "move/CommitWindow.h"
#include "move/KeyDescription.h"
#include "move/KeyedMerge.h"
#include "move/KeyedRows.h"
#include "move/MoveProgress.h"
#include "move/MoveWriter.h"
#include "move/ReadAhead.h"
#include "move/RowSource.h"
#include "move/SortedRows.h"
#include "move/SpillFile.h"
#include "move/ValueCoding.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr const char* kRepeatedKey =
    "The source holds this key more than once: only its first row is taken";

// A value as a difference line shows it: NULL apart from any text, text quoted, binary in
// hexadecimal.
std::string Shown(const Value& v) {
  switch (v.type()) {
    case DataType::Unknown:
      return "NULL";
    case DataType::Text:
      return "'" + std::string(v.bytes()) + "'";
    case DataType::Binary: {
      static const char* kDigits = "0123456789ABCDEF";
      std::string text = "x'";
      for (const char c : v.bytes()) {
        text += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        text += kDigits[static_cast<unsigned char>(c) & 0xF];
      }
      return text + "'";
    }
    default:
      return v.asText();
  }
}

// The rows a copy writes: those the source holds and the destination lacks or holds
// otherwise, each as its writer gathers it (the paired fields, then the keys). The
// destination's keys that the source lacks wait in a file for the deletes.
class CopyFeed final : public RowFeed {
 public:
  CopyFeed(KeyedMerge& merge, const std::vector<int>& keyPairs, SpillFile& deletes,
           std::function<void(std::span<const Value>)> repeated)
      : merge_(merge), keyPairs_(keyPairs), deletes_(deletes), repeated_(std::move(repeated)) {}

  bool Next(std::span<const Value>& out) override {
    while (merge_.Next()) {
      switch (merge_.Match()) {
        case RowMatch::Equal:
          continue;
        case RowMatch::RepeatedKey:
          repeated_(merge_.SourceRow());
          continue;
        case RowMatch::OnlyDestination: {
          record_.clear();
          for (const int pair : keyPairs_) AppendValue(merge_.DestinationRow()[pair], record_);
          deletes_.Write(record_);
          ++deleteCount_;
          continue;
        }
        case RowMatch::OnlySource:
        case RowMatch::Different: {
          const std::vector<Value>& source = merge_.SourceRow();
          row_.resize(source.size() + keyPairs_.size());
          for (size_t i = 0; i < source.size(); ++i) row_[i].assign(source[i]);
          for (size_t k = 0; k < keyPairs_.size(); ++k)
            row_[source.size() + k].assign(source[keyPairs_[k]]);
          out = row_;
          return true;
        }
      }
    }
    return false;
  }

  size_t Deletes() const { return deleteCount_; }

 private:
  KeyedMerge& merge_;
  const std::vector<int>& keyPairs_;
  SpillFile& deletes_;
  std::function<void(std::span<const Value>)> repeated_;
  std::vector<Value> row_;
  std::string record_;
  size_t deleteCount_ = 0;
};

// The destination keys a copy deletes, back from their file.
class DeleteFeed final : public RowFeed {
 public:
  DeleteFeed(SpillFile& deletes, size_t keys) : deletes_(deletes), row_(keys) { deletes_.Rewind(); }

  bool Next(std::span<const Value>& out) override {
    if (!deletes_.Read(record_)) return false;
    DecodeRow(record_, row_);
    out = row_;
    return true;
  }

 private:
  SpillFile& deletes_;
  std::string record_;
  std::vector<Value> row_;
};

}  // namespace

std::string TDBMove::RowKeyText(std::span<const Value> row) const {
  return DescribeKey(keyFields_, [&](size_t k) -> std::optional<std::string> {
    if (keyPairs_[k] < 0) return std::nullopt;
    return row[static_cast<size_t>(keyPairs_[k])].asText();
  });
}

void TDBMove::RefuseRow(std::span<const Value> row, const std::string& why,
                        std::vector<std::string>& problems, bool stopAtFirst) const {
  problems.push_back(RowKeyText(row) + "; " + why);
  if (stopAtFirst) throw Error(why);
}

std::string TDBMove::DestinationSelect() const {
  auto name = [&](const std::string& n) { return quote_ ? quote_(n) : n; };
  std::string columns;
  const TField* rangeField = nullptr;
  for (const TFieldPair& pair : FieldPairs) {
    if (!columns.empty()) columns += ", ";
    columns += name(pair.DestField->FieldName());
    if (!settings_.RangeField.empty() &&
        SameText(pair.SourceField->FieldName(), settings_.RangeField))
      rangeField = pair.DestField;
  }
  const std::string table = table_.empty() ? destination_->PSGetTableName() : table_;
  std::string sql = "select " + columns + " from " + table;
  std::string where;
  if (!settings_.ExtraCondition.empty()) where = "(" + settings_.ExtraCondition + ")";
  if (!settings_.RangeField.empty()) {
    if (!rangeField)
      throw Error("The packet's key field " + settings_.RangeField +
                  " has no paired destination field: the packet's rows cannot be mirrored");
    const std::string column = name(rangeField->FieldName());
    if (!where.empty()) where += " and ";
    where += "(" + column + " > " + std::to_string(settings_.RangeLow) + " and " + column +
             " <= " + std::to_string(settings_.RangeHigh) + ")";
  }
  if (!where.empty()) sql += " where " + where;
  return sql;
}

void TDBMove::ReadSides(SortedRows& source, SortedRows& destination, bool stopAtFirst,
                        std::vector<std::string>& problems) {
  KeyedLayout sourceLayout;
  for (const TFieldPair& pair : FieldPairs) {
    sourceLayout.fields.push_back(pair.SourceField);
    sourceLayout.types.push_back(pair.DestField->DataType());
  }
  for (const int pair : keyPairs_) sourceLayout.keyColumns.push_back(static_cast<size_t>(pair));
  KeyedLayout destLayout = sourceLayout;

  std::vector<std::string> sourceProblems;
  std::exception_ptr sourceFailure;
  auto readSource = [&]() noexcept {
    try {
      ReadKeyedRows(*source_, sourceLayout, source,
                    [&](std::span<const Value> row, const std::string& why) {
                      RefuseRow(row, why, sourceProblems, stopAtFirst);
                    });
    } catch (...) {
      sourceFailure = std::current_exception();
    }
  };
  // The two sides are read at once where they are two databases: each waits for its own
  // server, and sorts its own rows, meanwhile.
  std::optional<std::thread> sourceThread;
  if (settings_.ReadAhead && CanReadAhead(*source_, *destination_))
    sourceThread.emplace(readSource);
  else
    readSource();

  std::exception_ptr destFailure;
  std::vector<std::string> destProblems;
  try {
    // The destination's rows through a query of their own, closed before anything is
    // written.
    TDataSet rows(destination_->Connection());
    rows.SetCommandText(DestinationSelect());
    rows.Open();
    try {
      for (size_t i = 0; i < FieldPairs.size(); ++i)
        destLayout.fields[i] = &rows.Fields(static_cast<int>(i));
      ReadKeyedRows(rows, destLayout, destination,
                    [&](std::span<const Value> row, const std::string& why) {
                      RefuseRow(row, "destination row: " + why, destProblems, stopAtFirst);
                    });
    } catch (...) {
      try {
        rows.Close();
      } catch (...) {
      }
      throw;
    }
    rows.Close();
  } catch (...) {
    destFailure = std::current_exception();
  }
  if (sourceThread) sourceThread->join();
  problems.insert(problems.end(), sourceProblems.begin(), sourceProblems.end());
  problems.insert(problems.end(), destProblems.begin(), destProblems.end());
  if (sourceFailure) std::rethrow_exception(sourceFailure);
  if (destFailure) std::rethrow_exception(destFailure);
}

void TDBMove::CopyRows(CommitWindow& window) {
  if (!UsesSQL())
    throw Error("batCopy writes through statements, which the destination dataset does not run");
  SortedRows source(sortMemory_ ? sortMemory_ : SortedRows::kDefaultMemory);
  SortedRows destination(sortMemory_ ? sortMemory_ : SortedRows::kDefaultMemory);
  ReadSides(source, destination, settings_.AbortOnProblem, result_.Problems);

  std::vector<DataType> types;
  for (const TFieldPair& pair : FieldPairs) types.push_back(pair.DestField->DataType());
  KeyedMerge merge(source, destination, std::move(types));
  SpillFile deletes;
  MoveProgress progress(*this);
  const size_t rowsPerBatch = RowsPerBatch();
  {
    MoveWriter writer(plan_, FieldPairs, keyFields_, keyPairs_, rowsPerBatch);
    CopyFeed feed(merge, keyPairs_, deletes, [&](std::span<const Value> row) {
      RefuseRow(row, kRepeatedKey, result_.Problems, settings_.AbortOnProblem);
    });
    RowSource rows(feed, settings_.Halt);
    WriteFrom(writer, rows, rowsPerBatch, window, progress);
    if (feed.Deletes() == 0) return;
  }
  // A delete that fails has no source row to keep: it is a problem row, not a reject.
  settings_.Rejects = nullptr;
  const MovePlan deletePlan = MovePlan::MirrorDeletes();
  MoveWriter writer(deletePlan, FieldPairs, keyFields_, keyPairs_, rowsPerBatch);
  DeleteFeed feed(deletes, keyFields_.size());
  RowSource rows(feed, settings_.Halt);
  WriteFrom(writer, rows, rowsPerBatch, window, progress);
}

void TDBMove::CompareRows(size_t listed) {
  SortedRows source(sortMemory_ ? sortMemory_ : SortedRows::kDefaultMemory);
  SortedRows destination(sortMemory_ ? sortMemory_ : SortedRows::kDefaultMemory);
  ReadSides(source, destination, false, compare_.Problems);
  std::vector<DataType> types;
  for (const TFieldPair& pair : FieldPairs) types.push_back(pair.DestField->DataType());
  KeyedMerge merge(source, destination, std::move(types));
  auto list = [&](std::string line) {
    if (compare_.Differences.size() < listed) compare_.Differences.push_back(std::move(line));
  };
  while (merge.Next()) {
    switch (merge.Match()) {
      case RowMatch::Equal:
        ++compare_.Equal;
        break;
      case RowMatch::OnlySource:
        ++compare_.OnlySource;
        list(RowKeyText(merge.SourceRow()) + "; only in the source");
        break;
      case RowMatch::OnlyDestination:
        ++compare_.OnlyDestination;
        list(RowKeyText(merge.DestinationRow()) + "; only in the destination");
        break;
      case RowMatch::Different: {
        ++compare_.Different;
        const size_t field = merge.FirstDifference();
        list(RowKeyText(merge.SourceRow()) + "; " + FieldPairs[field].DestField->FieldName() +
             ": " + Shown(merge.SourceRow()[field]) + " <> " +
             Shown(merge.DestinationRow()[field]));
        break;
      }
      case RowMatch::RepeatedKey:
        compare_.Problems.push_back(RowKeyText(merge.SourceRow()) + "; " + kRepeatedKey);
        break;
    }
  }
}

}  // namespace tarlic
