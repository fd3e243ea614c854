/*
 * Turns a parameter collection into the value array a driver takes, one value per placeholder.
 * Bind, Direct and BindRows first call Map if the collection's address or version differs from the
 * last one mapped, then share direct_ and map_. That check does not look at the placeholders, so a
 * changed list needs Reset first.
 */
#include "dataset/ParamBinding.h"

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

void ParamBinding::Map(const std::vector<std::string>& placeholders, const TParams& params) {
  const int count = static_cast<int>(placeholders.size());
  // Equal counts come first, as the loop indexes both lists with one i. An empty name on either
  // side agrees with anything.
  direct_ = params.Count() == count;
  for (int i = 0; direct_ && i < count; ++i) {
    const std::string& name = params.Items(i).Name();
    if (!name.empty() && !placeholders[i].empty() && !SameText(name, placeholders[i]))
      direct_ = false;
  }
  map_.clear();
  if (!direct_) {
    int positional = 0;
    for (int i = 0; i < count; ++i) {
      int found = -1;
      if (!placeholders[i].empty()) {
        for (int k = 0; k < params.Count() && found < 0; ++k)
          if (SameText(params.Items(k).Name(), placeholders[i])) found = k;
        if (found < 0) throw Error("Parameter '" + placeholders[i] + "' not found");
      } else {
        // seen advances only on nameless parameters, since && stops at a named one. With
        // parameters "a", "", "" the second "?" (positional 1) passes index 1 and takes index 2.
        for (int k = 0, seen = 0; k < params.Count() && found < 0; ++k)
          if (params.Items(k).Name().empty() && seen++ == positional) found = k;
        if (found < 0)
          throw Error("No value for placeholder ? number " + std::to_string(positional + 1) +
                      ": the statement has more positional placeholders than parameters");
        ++positional;
      }
      map_.push_back(found);
    }
    buffer_.resize(map_.size());
  }
  // Recorded last, so a collection whose mapping threw is mapped again on its next use.
  params_ = &params;
  version_ = params.Version();
}

std::span<const Value> ParamBinding::Bind(const std::vector<std::string>& placeholders,
                                          const TParams& params) {
  if (params_ != &params || version_ != params.Version()) Map(placeholders, params);
  const std::span<const Value> values = params.Values();
  if (direct_) return values;
  for (size_t i = 0; i < map_.size(); ++i) buffer_[i].assign(values[map_[i]]);
  return buffer_;
}

bool ParamBinding::Direct(const std::vector<std::string>& placeholders, const TParams& params) {
  if (params_ != &params || version_ != params.Version()) Map(placeholders, params);
  return direct_;
}

driver::ParamRows ParamBinding::BindRows(const std::vector<std::string>& placeholders,
                                         const TParams& params, std::span<const Value> rows) {
  if (params_ != &params || version_ != params.Version()) Map(placeholders, params);
  const size_t width = static_cast<size_t>(params.Count());
  // Testing width for zero first keeps the remainder from dividing by zero.
  if (width == 0 || rows.size() % width != 0)
    throw Error("A batch of parameter rows does not match the statement's " +
                std::to_string(width) + " parameters");
  if (direct_) return driver::ParamRows{rows, width};
  const size_t count = rows.size() / width;
  rowsBuffer_.resize(count * map_.size());
  // With width 2 and map_ {1, 0, 1}, row 1 fills slots 3 to 5 from rows[3], rows[2] and rows[3].
  for (size_t r = 0; r < count; ++r)
    for (size_t i = 0; i < map_.size(); ++i)
      rowsBuffer_[r * map_.size() + i].assign(rows[r * width + static_cast<size_t>(map_[i])]);
  return driver::ParamRows{std::span<const Value>(rowsBuffer_.data(), count * map_.size()),
                           map_.size()};
}

}  // namespace tarlic
