// Rows brought into the order of their key bytes, however many: they gather in memory up to
// a bound, each full gathering is sorted and written to a temporary file of its own, and the
// rows are read back through one merge of those files. Rows of the same key keep the order
// in which they were added. Memory stays the bound whatever the number of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic {

class SpillFile;

class SortedRows {
 public:
  // Small enough that memory is flat from about 100,000 rows on; the merge then reads from
  // one file per 8 MB of rows (a small buffer each), a few hundred at 10,000,000 rows.
  static constexpr size_t kDefaultMemory = size_t{8} << 20;

  explicit SortedRows(size_t memoryBytes = kDefaultMemory);
  ~SortedRows();
  SortedRows(const SortedRows&) = delete;
  SortedRows& operator=(const SortedRows&) = delete;

  // A row: its key bytes (compared as unsigned bytes) and what it carries besides.
  void Add(std::string_view key, std::string_view rest);
  // No more rows: the next Next gives the first row in key order.
  void Finish();
  // To the next row; false after the last.
  bool Next();
  std::string_view Key() const { return key_; }
  std::string_view Rest() const { return rest_; }
  // Sorted runs written to temporary files so far.
  size_t Runs() const { return runs_.size(); }

 private:
  struct Run;
  void SpillGathered();
  void SortGathered();
  // Whether run a's current row comes after run b's.
  bool Later(size_t a, size_t b) const;
  static void Split(std::string_view record, std::string_view& key, std::string_view& rest);

  size_t memoryBytes_;
  std::string arena_;             // records: key size, rest size, key, rest
  std::vector<uint64_t> starts_;  // where each gathered record starts in arena_
  std::vector<std::unique_ptr<Run>> runs_;
  std::vector<size_t> heap_;  // runs with a current record, smallest key on top
  size_t next_ = 0;           // the next gathered record to give, without runs
  bool finished_ = false;
  std::string_view key_;
  std::string_view rest_;
};

}  // namespace tarlic
