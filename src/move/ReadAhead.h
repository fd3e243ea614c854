// Reading the source while the mover writes: a thread of its own fetches the source's rows
// into a small ring of reused row buffers, and the mover takes them from there in order.
// The rows, the place in the row stream where a read fails or a stop request is seen, and
// the end of the rows come out exactly as the source itself would give them to a single
// thread, so that what a move does is the same with or without the second thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "dataset/Value.h"

namespace tarlic {

class TDataSet;
class TField;

// Whether `source` may be read on a thread of its own while `dest` is written: never when
// both go through one connection (a driver connection serves one thread at a time) or reach
// one database (the rows read could depend on how far the writing has come), nor when the
// source is not an open dataset of a connected database.
bool CanReadAhead(const TDataSet& source, const TDataSet& dest);

class TReadAhead {
 public:
  // Starts reading the values of `fields` (fields of `source`, which is open) from the
  // current row on, holding up to `rowsAhead` rows (at least kChunks buffers) ahead of the
  // mover. From now until this object is gone, only its thread touches `source`.
  TReadAhead(TDataSet& source, std::span<const TField* const> fields, size_t rowsAhead = 0);
  // Stops the reading thread and waits for it; `source` is then where that thread left it.
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // What the source's Eof would say here; waits until the reading thread knows.
  bool Eof();
  // Raises the stop request or failure that the reading thread met before reading the
  // current row (where a single thread checks for a stop request); nothing otherwise. Only
  // after Eof said false.
  void CheckRow();
  // The current row's values, one per field.
  std::span<const Value> Row() const;
  // Why the current row could not be read whole (TDataSet::RowFailure as the reading
  // thread met it); null for a row read whole.
  const std::exception_ptr& RowFailure() const;
  // Moves on, as the source's Next; raises the failure of the source's own move, if that
  // is what came after the current row.
  void Next();

  // Rows per buffer of the ring, buffers in the ring, and the bytes of texts and blobs after
  // which a buffer is handed over before it is full: the memory held ahead stays bounded
  // whatever the rows hold.
  static constexpr size_t kChunkRows = 128;
  static constexpr size_t kChunks = 4;
  static constexpr size_t kChunkBytes = size_t{1} << 20;

 private:
  struct Chunk {
    std::vector<Value> values;                    // kChunkRows rows of width_ values, reused
    std::vector<std::exception_ptr> rowFailures;  // per row: the source's RowFailure
    size_t rows = 0;                              // rows filled
    std::exception_ptr error;  // what ended the reading after the last row, if anything
    bool errorOnNext = false;  // the failure came from the source's Next after the last row
    bool last = false;         // the source's rows end after the last row
  };

  void Read() noexcept;
  void Fill(Chunk& chunk, size_t& produced);
  // Reader: waits for a free buffer; false when asked to stop.
  bool WaitForRoom(size_t produced);
  void Publish(size_t& produced);
  // Mover: the buffer holding the current row, once the reading thread has handed it over.
  Chunk& Current();
  void Release();

  TDataSet& source_;
  std::vector<const TField*> fields_;
  size_t width_;
  std::vector<Chunk> chunks_;

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t produced_ = 0;            // buffers handed over by the reading thread (guarded)
  size_t consumed_ = 0;            // buffers given back by the mover (guarded)
  std::atomic<bool> stop_{false};  // set under the lock, also read without it

  // The mover's side: the buffer number of the current row and the row in it.
  size_t taken_ = 0;
  size_t seen_ = 0;  // produced_ as the mover last read it
  size_t index_ = 0;

  std::thread thread_;  // last: started once everything above is ready
};

}  // namespace tarlic
