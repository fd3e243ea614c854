// Turning a libfbclient status vector into an exception carrying the server's whole text.
#pragma once

#include <ibase.h>

#include <string>

#include "dataset/Errors.h"

namespace tarlic::driver::firebird {

// True when the status vector of the last call reports an error.
inline bool Failed(const ISC_STATUS* status) {
  return status[0] == 1 && status[1] != 0;
}

// Every line of the status vector, as fb_interpret gives them, joined with "\n"; bytes that
// are not UTF-8 (a name in a WIN1251 connection's bytes) written as \xNN.
std::string StatusText(const ISC_STATUS* status);

// Whether `code` appears anywhere in the status vector (as a primary or chained error).
bool StatusHas(const ISC_STATUS* status, ISC_STATUS code);

// What the failure in the status vector says about the work that follows: the connection
// is gone, the object refuses every row, or only this row was refused.
FailureScope ClassifyStatus(const ISC_STATUS* status);

// Raises DatabaseError (ConnectionLost for a lost connection) with the status text,
// SQLSTATE, SQLCODE and the failure's scope.
[[noreturn]] void ThrowStatus(const ISC_STATUS* status);

// Same, with `context` as the first line (for failures whose server text alone would not
// say what was being done).
[[noreturn]] void ThrowStatus(const ISC_STATUS* status, const std::string& context);

inline void Check(const ISC_STATUS* status) {
  if (Failed(status)) ThrowStatus(status);
}

}  // namespace tarlic::driver::firebird
