#include "move/BatchKeys.h"

#include <bit>
#include <string_view>
#include <utility>

#include "move/KeyMatch.h"

namespace tarlic {

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  // splitmix64's finaliser over the running hash: cheap and spreads consecutive keys.
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// The text as KeysMightMatch sees it: without trailing blanks, ASCII letters in one case.
// False for a text with a byte outside ASCII, which may match any letter.
bool HashText(std::string_view text, uint64_t& h) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  uint64_t t = 0xCBF29CE484222325ull;  // FNV-1a
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) return false;
    t ^= (byte >= 'A' && byte <= 'Z') ? byte - 'A' + 'a' : byte;
    t *= 0x100000001B3ull;
  }
  h = Mix(h, t ^ text.size());
  return true;
}

}  // namespace

void BatchKeys::Reset(const std::vector<Value>& rows, size_t width, std::vector<size_t> keyColumns,
                      size_t maxRows) {
  rows_ = rows.data();
  width_ = width;
  columns_ = std::move(keyColumns);
  types_.assign(columns_.size(), DataType::Unknown);
  // At most half full, so that a probe ends soon.
  slots_.assign(std::bit_ceil(std::max<size_t>(maxRows * 2, 16)), -1);
  mask_ = slots_.size() - 1;
  Clear();
}

void BatchKeys::Clear() {
  std::fill(slots_.begin(), slots_.end(), -1);
  added_ = 0;
  hashing_ = true;
}

bool BatchKeys::Hash(size_t row, uint64_t& hash) {
  hash = 0;
  for (size_t k = 0; k < columns_.size(); ++k) {
    const Value& v = rows_[row * width_ + columns_[k]];
    // Keys of two types might match by a conversion that the hash does not make.
    if (added_ > 0 && v.type() != types_[k]) return false;
    switch (v.type()) {
      case DataType::Integer:
        hash = Mix(hash, static_cast<uint64_t>(v.rawInt()));
        break;
      case DataType::Text:
        if (!HashText(v.bytes(), hash)) return false;
        break;
      default:
        return false;
    }
  }
  if (added_ == 0)
    for (size_t k = 0; k < columns_.size(); ++k)
      types_[k] = rows_[row * width_ + columns_[k]].type();
  return true;
}

bool BatchKeys::MightMatch(size_t a, size_t b) const {
  for (const size_t column : columns_)
    if (!KeysMightMatch(rows_[a * width_ + column], rows_[b * width_ + column])) return false;
  return true;
}

bool BatchKeys::Repeats(size_t row) {
  uint64_t hash = 0;
  if (hashing_ && Hash(row, hash)) {
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
      const int32_t earlier = slots_[slot];
      if (earlier < 0) {
        slots_[slot] = static_cast<int32_t>(row);
        ++added_;
        return false;
      }
      if (MightMatch(static_cast<size_t>(earlier), row)) return true;
    }
  }
  for (size_t earlier = 0; earlier < added_; ++earlier)
    if (MightMatch(earlier, row)) return true;
  hashing_ = false;
  ++added_;
  return false;
}

}  // namespace tarlic
