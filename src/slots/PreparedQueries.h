// The registry of queries prepared by PrepareSelect: identifiers compared without regard to
// letter case, no duplicates, each entry owning its dataset (made by TMoveUnit::PrepareQuery).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tarlic {

class TDataSet;

class TPreparedQueries {
 public:
  TPreparedQueries();
  ~TPreparedQueries();
  TPreparedQueries(const TPreparedQueries&) = delete;
  TPreparedQueries& operator=(const TPreparedQueries&) = delete;

  // Registers `query` under `name`; raises "String list does not allow duplicates" when the
  // name is taken in any letter case.
  // `connection` and `sql` say where and what it was prepared, for connections opened
  // like that one (packet workers).
  void Add(const std::string& name, std::unique_ptr<TDataSet> query, int32_t connection = 0,
           std::string sql = {});
  TDataSet* Find(std::string_view name) const;
  struct Origin {
    int32_t connection = 0;
    std::string sql;
  };
  // Where and what the query of `name` was prepared; null when no such name is registered.
  const Origin* OriginOf(std::string_view name) const;
  // Releases the query of `name`; false when no such name is registered.
  bool Remove(std::string_view name);
  // Releases every query (before the connections they are bound to go).
  void Clear();
  bool Empty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }

 private:
  struct Less {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::map<std::string, std::unique_ptr<TDataSet>, Less> entries_;
  std::map<std::string, Origin, Less> origins_;
};

}  // namespace tarlic
