#include "move/SortedRows.h"

#include <algorithm>
#include <cstring>

#include "dataset/Errors.h"
#include "move/SpillFile.h"

namespace tarlic {

struct SortedRows::Run {
  SpillFile file;
  std::string record;
  std::string_view key;
  std::string_view rest;

  bool Next() {
    if (!file.Read(record)) return false;
    Split(record, key, rest);
    return true;
  }
};

SortedRows::SortedRows(size_t memoryBytes) : memoryBytes_(std::max<size_t>(memoryBytes, 4096)) {}

SortedRows::~SortedRows() = default;

void SortedRows::Split(std::string_view record, std::string_view& key, std::string_view& rest) {
  uint32_t sizes[2];
  if (record.size() < sizeof sizes) throw Error("A sorted row is cut short");
  std::memcpy(sizes, record.data(), sizeof sizes);
  key = record.substr(sizeof sizes, sizes[0]);
  rest = record.substr(sizeof sizes + sizes[0], sizes[1]);
}

void SortedRows::Add(std::string_view key, std::string_view rest) {
  const size_t size = 8 + key.size() + rest.size();
  if (!starts_.empty() && arena_.size() + size + starts_.size() * sizeof(uint64_t) > memoryBytes_)
    SpillGathered();
  // Taken whole at once: a buffer that doubles as it fills would hold up to twice the bound.
  if (arena_.capacity() < memoryBytes_) arena_.reserve(memoryBytes_);
  starts_.push_back(arena_.size());
  const uint32_t sizes[2] = {static_cast<uint32_t>(key.size()), static_cast<uint32_t>(rest.size())};
  arena_.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
  arena_.append(key);
  arena_.append(rest);
}

void SortedRows::SortGathered() {
  const std::string_view arena = arena_;
  auto keyOf = [&](uint64_t start) {
    uint32_t keySize;
    std::memcpy(&keySize, arena.data() + start, sizeof keySize);
    return arena.substr(start + 8, keySize);
  };
  // string_view compares as unsigned bytes (char_traits<char>::compare is memcmp). Rows of
  // one key keep the order they came in: their starts grow in that order. (A sort rather
  // than stable_sort, whose temporary buffer the sanitizers' allocator takes for a
  // mismatched free.)
  std::sort(starts_.begin(), starts_.end(), [&](uint64_t a, uint64_t b) {
    const std::string_view ka = keyOf(a);
    const std::string_view kb = keyOf(b);
    return ka < kb || (ka == kb && a < b);
  });
}

void SortedRows::SpillGathered() {
  SortGathered();
  auto run = std::make_unique<Run>();
  const std::string_view arena = arena_;
  for (const uint64_t start : starts_) {
    uint32_t sizes[2];
    std::memcpy(sizes, arena.data() + start, sizeof sizes);
    run->file.Write(arena.substr(start, 8 + size_t{sizes[0]} + sizes[1]));
  }
  runs_.push_back(std::move(run));
  arena_.clear();
  starts_.clear();
}

void SortedRows::Finish() {
  finished_ = true;
  next_ = 0;
  if (runs_.empty()) {
    SortGathered();
    return;
  }
  if (!starts_.empty()) SpillGathered();
  std::string().swap(arena_);
  std::vector<uint64_t>().swap(starts_);
  heap_.clear();
  for (size_t r = 0; r < runs_.size(); ++r) {
    runs_[r]->file.Rewind();
    if (runs_[r]->Next()) heap_.push_back(r);
  }
  std::make_heap(heap_.begin(), heap_.end(), [this](size_t a, size_t b) { return Later(a, b); });
  heap_.push_back(runs_.size());  // a place for the run that gives the first row
}

bool SortedRows::Later(size_t a, size_t b) const {
  const int c = runs_[a]->key.compare(runs_[b]->key);
  return c != 0 ? c > 0 : a > b;
}

bool SortedRows::Next() {
  if (!finished_) throw Error("Sorted rows are read before they are finished");
  if (runs_.empty()) {
    if (next_ >= starts_.size()) return false;
    Split(std::string_view(arena_).substr(starts_[next_++]), key_, rest_);
    return true;
  }
  // The run whose row was given last takes its next row first; then the smallest key (the
  // earlier run among equal keys, so that the rows of one key keep their order) is given.
  // The heap is ordered so that its top is the run to give from.
  auto later = [this](size_t a, size_t b) { return Later(a, b); };
  const size_t last = heap_.back();
  heap_.pop_back();
  if (last < runs_.size() && runs_[last]->Next()) {
    heap_.push_back(last);
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
  if (heap_.empty()) return false;
  std::pop_heap(heap_.begin(), heap_.end(), later);
  const Run& run = *runs_[heap_.back()];
  key_ = run.key;
  rest_ = run.rest;
  return true;
}

}  // namespace tarlic
