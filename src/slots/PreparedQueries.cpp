#include "slots/PreparedQueries.h"

#include <algorithm>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"

namespace tarlic {

// Folds a to z only: "ab" equals "AB", while other bytes compare by their unsigned value.
bool TPreparedQueries::Less::operator()(std::string_view a, std::string_view b) const {
  auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return upper(x) < upper(y); });
}

// Defined here, where TDataSet is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete one.
TPreparedQueries::TPreparedQueries() = default;
TPreparedQueries::~TPreparedQueries() = default;

void TPreparedQueries::Add(const std::string& name, std::unique_ptr<TDataSet> query,
                           int32_t connection, std::string sql) {
  if (entries_.find(name) != entries_.end()) throw Error("String list does not allow duplicates");
  entries_.emplace(name, std::move(query));
  origins_[name] = Origin{connection, std::move(sql)};
}

const TPreparedQueries::Origin* TPreparedQueries::OriginOf(std::string_view name) const {
  const auto it = origins_.find(name);
  return it == origins_.end() ? nullptr : &it->second;
}

TDataSet* TPreparedQueries::Find(std::string_view name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second.get();
}

bool TPreparedQueries::Remove(std::string_view name) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  origins_.erase(origins_.find(name));
  return true;
}

void TPreparedQueries::Clear() {
  entries_.clear();
  origins_.clear();
}

}  // namespace tarlic
