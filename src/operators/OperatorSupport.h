// What the operators' Execute share: the data module, the run's counters and options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarlic {

class TmDB;

// The current session's data module (created on first use).
TmDB& DataModule();

// 2 for connection 1, else 1: operators that move data read their own connection and write
// the other one.
inline int32_t OtherConnection(int32_t n) {
  return n == 1 ? 2 : 1;
}

// The transaction nesting counter of connection 1 or 2.
int32_t& TransactionDepth(int32_t n);

// True while the Result option lets operators write their result lines.
bool ResultOn();

}  // namespace tarlic
