// The batch modes of a move. The numbering is the mover's own; the script words that select
// them are listed (in another order) with the operators.
#pragma once

#include <cstdint>

namespace tarlic {

enum TBatchMode : uint8_t {
  batAppend = 0,
  batUpdate = 1,
  batAppendUpdate = 2,
  batDelete = 3,
  batCopy = 4,
};

}  // namespace tarlic
