// The registry of queries prepared by PrepareSelect: identifiers compared without regard to
// letter case, no duplicates, each entry owning its query.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tarlic {

// A query prepared on a slot's connection. The move engine gives it its dataset; the
// registry only needs to own and release it.
class TPreparedQuery {
 public:
  virtual ~TPreparedQuery() = default;
};

class TPreparedQueries {
 public:
  // Registers `query` under `name`; raises "String list does not allow duplicates" when the
  // name is taken in any letter case.
  void Add(const std::string& name, std::unique_ptr<TPreparedQuery> query);
  TPreparedQuery* Find(std::string_view name) const;
  // Releases the query of `name`; false when no such name is registered.
  bool Remove(std::string_view name);
  bool Empty() const { return entries_.empty(); }
  size_t Count() const { return entries_.size(); }

 private:
  struct Less {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::map<std::string, std::unique_ptr<TPreparedQuery>, Less> entries_;
};

}  // namespace tarlic
