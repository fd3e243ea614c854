// Reject files: the rows a move refused, kept in a SQLite database so that a user can fix
// them with any SQLite tool and load them again with an ordinary script. One table per
// destination table, named after it (its schema left out); its columns are the source row's
// columns, in the source's order and under the source's names, with the values exactly as they were
// read (integers, exact decimals, blobs and NULLs kept), followed by REJECT_REASON (the refusal, as
// the log lists it) and REJECTED_AT (local time).
#pragma once

#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Value.h"

namespace tarlic {

class TDataSet;
class TDBMove;
class RejectFile;

// The refused rows of one destination table. The mover calls Keep for every row it
// gathers into a batch (it has moved past that row by the time the batch's outcomes tell
// which rows failed) and Write or WriteKept for each refused row. A row the file cannot
// take does not raise there, in the middle of a batch whose other rows' outcomes are still
// to be counted: its failure is kept, no later row is written, and ThrowIfFailed raises it
// where the mover can end the move with its counts right.
class RejectTable {
 public:
  RejectTable(RejectFile& file, std::string name);
  RejectTable(const RejectTable&) = delete;
  RejectTable& operator=(const RejectTable&) = delete;

  // Copies the current row of `source` into place `slot` of the gathered rows.
  void Keep(size_t slot, TDataSet& source);
  // Copies into place `slot` a source row that the move holds as values rather than as the
  // source's current row (a copy's rows, read into sorted runs long before they are
  // written): for each of the `width` source columns, `values[columns[c]]`, or null where
  // `columns[c]` is -1 (a column the move does not take).
  void Keep(size_t slot, size_t width, const Value* values, std::span<const int> columns);
  // Keeps the current row of `source` as refused for `reason`.
  void Write(TDataSet& source, std::string_view reason);
  // Keeps the row gathered into place `slot` from `source` as refused for `reason`.
  void WriteKept(size_t slot, TDataSet& source, std::string_view reason);
  // Raises the failure of the first row the file could not take in this move, if any.
  void ThrowIfFailed() const;
  const std::exception_ptr& Failure() const { return failure_; }
  // A new move: an earlier move's failure is that move's.
  void Rebind() { failure_ = nullptr; }
  // The table's name in the file.
  const std::string& Name() const { return name_; }

 private:
  // Takes the source's columns on first use (creating the table when the file has none of
  // that name); later moves into the same table must bring the same columns.
  void Describe(TDataSet& source);
  void Insert(const Value* values, std::string_view reason);
  // Place `slot` of the gathered rows, `width` values, grown to hold it.
  Value* KeptRow(size_t slot, size_t width);

  RejectFile& file_;
  std::string name_;
  std::vector<std::string> columns_;  // the source's column names
  bool described_ = false;
  std::unique_ptr<driver::Statement> insert_;
  std::vector<Value> kept_;  // the gathered rows, columns_.size() values each
  std::vector<Value> row_;   // the row being written: columns, reason, time
  std::exception_ptr failure_;
};

class RejectFile {
 public:
  // Opens the SQLite database at `path`, creating it when it does not exist.
  explicit RejectFile(std::string path);
  ~RejectFile();
  RejectFile(const RejectFile&) = delete;
  RejectFile& operator=(const RejectFile&) = delete;

  const std::string& Path() const { return path_; }
  // The refused rows of destination table `name` (letter case ignored), in a table of the
  // file named after the destination's table alone (see UniqueTableName).
  RejectTable& Table(std::string_view name);
  // A reject table of its own for one of several moves into `name` that run at once (the
  // workers of a packet move), writing into the same table of the file as Table(name).
  std::unique_ptr<RejectTable> SeparateTable(std::string_view name);
  // Held around every use of the file's connection: moves on several threads share it.
  std::mutex& WriteMutex() { return writeMutex_; }

  // A move's writes go in one transaction, opened by its first refused row and committed
  // when the move ends, so that many refusals do not cost a disk sync each.
  void BeginWrite();
  void Commit();
  driver::Connection& Connection() { return *connection_; }
  // A failure of the reject file itself, naming the file.
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  std::string UniqueTableName(std::string_view destination);

  std::string path_;
  std::unique_ptr<driver::Connection> connection_;
  std::map<std::string, std::unique_ptr<RejectTable>> tables_;  // by upper-case name
  std::set<std::string> usedNames_;  // upper case: SQLite's names ignore the case of A to Z
  std::mutex writeMutex_;
};

// The table name of a destination written as SQL names it, without schema and quotes:
// "PUBLIC.sec_t" and "\"PUBLIC\".\"sec_t\"" give sec_t.
std::string RejectTableName(std::string_view destination);

// Binds a reject file (or none) to one move: the mover's destination table chooses the
// reject table, which the move's settings then carry. Finish commits what the move refused
// and raises the failure of a row the file could not take; a binding that ends without
// Finish (the move failed) still commits, so that no refused row is lost.
class RejectBinding {
 public:
  RejectBinding(const TDBMove& mover, RejectFile* file);
  ~RejectBinding();
  RejectBinding(const RejectBinding&) = delete;
  RejectBinding& operator=(const RejectBinding&) = delete;

  // The reject table of the move; null without a reject file.
  RejectTable* Table() const { return table_; }
  void Finish();
  // The failure of a row the file could not take in this move; null for none.
  std::exception_ptr Failure() const;

 private:
  RejectFile* file_;
  RejectTable* table_ = nullptr;
};

}  // namespace tarlic
