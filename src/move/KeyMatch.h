// Whether two key values might pick the same destination row. The server compares keys
// under its own rules (collations that ignore letter case, padding with blanks, numbers of
// different types), which the mover does not know; so the answer errs towards "might":
// a false "might" only splits a batch, a false "cannot" would change what a move does.
#pragma once

#include "dataset/Value.h"

namespace tarlic {

// False only when the server cannot find a row whose key equals both values: a null
// matches nothing (key = null is never true); numbers compare by value, whatever their
// types; texts compare without trailing blanks and letter case, every character outside
// ASCII counting as equal to any letter; values of kinds that a server might convert to
// one another count as equal.
bool KeysMightMatch(const Value& a, const Value& b);

}  // namespace tarlic
