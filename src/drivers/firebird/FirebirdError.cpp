#include "drivers/firebird/FirebirdError.h"

#include "dataset/Errors.h"

namespace tarlic::driver::firebird {

std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  const ISC_STATUS* cursor = status;
  char line[1024];
  while (fb_interpret(line, sizeof line, &cursor) > 0) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  if (text.empty()) text = "Firebird error " + std::to_string(status[1]);
  return text;
}

bool StatusHas(const ISC_STATUS* status, ISC_STATUS code) {
  // The vector is a list of (kind, value) clusters; only isc_arg_gds clusters carry codes.
  for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
    const ISC_STATUS kind = *p++;
    if (kind == isc_arg_gds && *p == code) return true;
    p += (kind == isc_arg_cstring) ? 2 : 1;
  }
  return false;
}

namespace {

[[noreturn]] void Raise(const ISC_STATUS* status, std::string message) {
  char state[6] = {};
  fb_sqlstate(state, status);
  throw DatabaseError(message, std::string(state), isc_sqlcode(status));
}

}  // namespace

void ThrowStatus(const ISC_STATUS* status) {
  Raise(status, StatusText(status));
}

void ThrowStatus(const ISC_STATUS* status, const std::string& context) {
  Raise(status, context + "\n" + StatusText(status));
}

}  // namespace tarlic::driver::firebird
