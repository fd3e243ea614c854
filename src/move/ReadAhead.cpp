#include "move/ReadAhead.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "dataset/CustomConnection.h"
#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// A database name as both sides would spell the same one: a file path in its canonical
// form (symbolic links resolved as far as they exist), anything else as written.
std::string NormalDatabase(const std::string& name) {
  if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
    return LowerCase(name);
  std::error_code failed;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(name, failed);
  return LowerCase(failed ? std::filesystem::path(name).lexically_normal().string()
                          : canonical.string());
}

// A host that may well be this machine under another name.
bool LocalHost(std::string_view host) {
  return host.empty() || SameText(host, "localhost") || host.starts_with("127.") || host == "::1";
}

// Whether two connections might reach one database. Erring towards "might" only costs the
// second thread.
bool SameDatabase(const TCustomConnection& a, const TCustomConnection& b) {
  const std::optional<TCustomConnection::Place> pa = a.Where();
  const std::optional<TCustomConnection::Place> pb = b.Where();
  if (!pa || !pb) return true;  // nothing tells where they lead
  if (NormalDatabase(pa->database) != NormalDatabase(pb->database)) return false;
  return SameText(pa->host, pb->host) || LocalHost(pa->host) || LocalHost(pb->host);
}

// Room kept in each text or blob value of the ring when it is made, so that the usual
// values fit without the buffers growing while the rows flow.
size_t TextRoom(const TField& field) {
  const DataType type = field.DataType();
  if (type != DataType::Text && type != DataType::Binary) return 0;
  return field.DataSize() > 0 ? std::min<size_t>(static_cast<size_t>(field.DataSize()), 1024) : 64;
}

// The ring's slots were last read by the mover, on another core, and the ring is larger
// than a core's cache: copying a row into them stalls on every line. Asked for ahead, while
// the source fetches the rows before, those lines arrive in the meantime. `ahead` holds the
// values of the row after next, whose own lines are asked for; `next` those of the next
// row, whose text buffers are asked for (its values' lines were asked for one row before).
void PrefetchRing(const Value* next, const Value* ahead, size_t width) {
  if (ahead != nullptr) {
    const char* end = reinterpret_cast<const char*>(ahead + width);
    for (const char* p = reinterpret_cast<const char*>(ahead); p < end; p += 64)
      __builtin_prefetch(p, 1);
  }
  if (next != nullptr)
    for (size_t i = 0; i < width; ++i) __builtin_prefetch(next[i].bytes().data(), 1);
}

}  // namespace

bool CanReadAhead(const TDataSet& source, const TDataSet& dest) {
  if (&source == &dest || !source.Active()) return false;
  const TCustomConnection* from = source.Connection();
  const TCustomConnection* to = dest.Connection();
  if (!from || !to || from == to || !from->Connected() || !to->Connected()) return false;
  return !SameDatabase(*from, *to);
}

TReadAhead::TReadAhead(TDataSet& source, std::span<const TField* const> fields, size_t rowsAhead)
    : source_(source), fields_(fields.begin(), fields.end()), width_(fields.size()) {
  chunks_.resize(std::max(kChunks, (rowsAhead + kChunkRows - 1) / kChunkRows));
  for (Chunk& chunk : chunks_) {
    chunk.values.resize(kChunkRows * width_);
    chunk.rowFailures.resize(kChunkRows);
    for (size_t i = 0; i < chunk.values.size(); ++i)
      if (const size_t room = TextRoom(*fields_[i % width_]))
        chunk.values[i].buffer().reserve(room);
  }
  thread_ = std::thread([this] { Read(); });
}

TReadAhead::~TReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// --- the reading thread ---

void TReadAhead::Read() noexcept {
  size_t produced = 0;
  if (WaitForRoom(produced)) Fill(chunks_[0], produced);
}

// Reads rows into the ring from `chunk` (the free buffer number `produced`) on, as a single
// thread would read them: a stop request is looked at before each row, the source moved
// on after it. Returns when the rows end, a failure is met or the mover asks it to stop.
void TReadAhead::Fill(Chunk& start, size_t& produced) {
  Chunk* chunk = &start;
  chunk->rows = 0;
  chunk->error = nullptr;
  chunk->last = false;
  size_t bytes = 0;
  while (true) {
    if (stop_.load(std::memory_order_relaxed)) return;
    if (source_.Eof()) {
      chunk->last = true;
      return Publish(produced);
    }
    try {
      ThrowIfInterrupted();
      // A row with a value that could not be read travels with its failure, for the mover
      // to turn into that row's problem.
      chunk->rowFailures[chunk->rows] = source_.RowFailure();
      Value* row = &chunk->values[chunk->rows * width_];
      for (size_t i = 0; i < width_; ++i) {
        const Value& value = fields_[i]->ValueAsRead();
        if (value.isNull()) {
          row[i].clear();
        } else {
          row[i].assign(value);
          bytes += row[i].bytes().size();
        }
      }
    } catch (...) {
      chunk->error = std::current_exception();
      chunk->errorOnNext = false;
      return Publish(produced);
    }
    ++chunk->rows;
    const Value* values = chunk->values.data();
    PrefetchRing(chunk->rows < kChunkRows ? values + chunk->rows * width_ : nullptr,
                 chunk->rows + 1 < kChunkRows ? values + (chunk->rows + 1) * width_ : nullptr,
                 width_);
    try {
      source_.Next();
    } catch (...) {
      chunk->error = std::current_exception();
      chunk->errorOnNext = true;
      return Publish(produced);
    }
    if (chunk->rows == kChunkRows || bytes >= kChunkBytes) {
      if (source_.Eof()) chunk->last = true;
      const bool last = chunk->last;
      Publish(produced);
      if (last || !WaitForRoom(produced)) return;
      chunk = &chunks_[produced % chunks_.size()];
      chunk->rows = 0;
      chunk->error = nullptr;
      chunk->last = false;
      bytes = 0;
    }
  }
}

bool TReadAhead::WaitForRoom(size_t produced) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stop_ || produced - consumed_ < chunks_.size(); });
  return !stop_;
}

void TReadAhead::Publish(size_t& produced) {
  {
    std::lock_guard lock(mutex_);
    produced_ = ++produced;
  }
  changed_.notify_all();
}

// --- the mover's side ---

TReadAhead::Chunk& TReadAhead::Current() {
  if (taken_ >= seen_) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return produced_ > taken_; });
    seen_ = produced_;
  }
  return chunks_[taken_ % chunks_.size()];
}

void TReadAhead::Release() {
  {
    std::lock_guard lock(mutex_);
    consumed_ = ++taken_;
  }
  index_ = 0;
  changed_.notify_all();
}

bool TReadAhead::Eof() {
  while (true) {
    const Chunk& chunk = Current();
    if (index_ < chunk.rows || chunk.error) return false;
    if (chunk.last) return true;
    Release();
  }
}

void TReadAhead::CheckRow() {
  const Chunk& chunk = Current();
  if (index_ >= chunk.rows && chunk.error) std::rethrow_exception(chunk.error);
}

std::span<const Value> TReadAhead::Row() const {
  const Chunk& chunk = chunks_[taken_ % chunks_.size()];
  return {chunk.values.data() + index_ * width_, width_};
}

const std::exception_ptr& TReadAhead::RowFailure() const {
  return chunks_[taken_ % chunks_.size()].rowFailures[index_];
}

void TReadAhead::Next() {
  const Chunk& chunk = Current();
  ++index_;
  if (index_ == chunk.rows && chunk.error && chunk.errorOnNext) std::rethrow_exception(chunk.error);
}

}  // namespace tarlic
