// The common base of connections and datasets. Access classes take "a component" where
// either will do and find out which one they were given.
#pragma once

namespace tarlic {

class TComponent {
 public:
  TComponent() = default;
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
};

}  // namespace tarlic
