// Maps a statement's placeholders onto a parameter collection. When the collection matches
// the placeholders one to one (same count, and names agreeing where both have one) its
// value array goes to the driver unchanged; otherwise each ":name" placeholder takes the
// first parameter of its name and the n-th "?" the n-th nameless parameter, copied into a
// reused buffer. The mapping is worked out again only when the collection changes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "dataset/Params.h"
#include "dataset/Value.h"

namespace tarlic {

class ParamBinding {
 public:
  // The values for `placeholders`, in placeholder order. Raises when a placeholder has no
  // parameter. The span is valid until the next call or until the parameters change.
  std::span<const Value> Bind(const std::vector<std::string>& placeholders, const TParams& params);

  // Many rows at once: `rows` holds one value per parameter for each row, in parameter
  // order; the result holds one value per placeholder for each row. Rows whose layout
  // already matches the placeholders go through unchanged, others are copied into a
  // buffer that the next call reuses.
  driver::ParamRows BindRows(const std::vector<std::string>& placeholders, const TParams& params,
                             std::span<const Value> rows);

  // Whether the parameters are the placeholders one for one, in order: rows in parameter
  // order are then rows in placeholder order as they stand.
  bool Direct(const std::vector<std::string>& placeholders, const TParams& params);

  // Call when the placeholder list changes.
  void Reset() { params_ = nullptr; }

 private:
  void Map(const std::vector<std::string>& placeholders, const TParams& params);

  const TParams* params_ = nullptr;
  uint64_t version_ = 0;
  bool direct_ = false;
  std::vector<int> map_;  // placeholder -> parameter index
  std::vector<Value> buffer_;
  std::vector<Value> rowsBuffer_;
};

}  // namespace tarlic
