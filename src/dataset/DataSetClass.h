// A class reference for dataset classes. The access class registry orders and matches
// families by ancestry ("is this dataset's class the family root or derived from it"), so
// every dataset class names its parent here; C++ RTTI cannot answer that for a class that
// is only known by reference.
#pragma once

namespace tarlic {

struct TDataSetClass {
  const char* ClassName;
  const TDataSetClass* Parent;  // null for the root of all datasets

  // True when this class is `ancestor` or derives from it.
  bool InheritsFrom(const TDataSetClass* ancestor) const {
    for (const TDataSetClass* c = this; c != nullptr; c = c->Parent)
      if (c == ancestor) return true;
    return false;
  }
};

}  // namespace tarlic
