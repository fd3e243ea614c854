#include "drivers/firebird/FirebirdError.h"

#include <iterator>

#include "dataset/Errors.h"
#include "util/MessageText.h"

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
  // The names and values in the text come in the connection's character set, which the
  // status vector does not tell: what is not UTF-8 is shown as \xNN, never passed on.
  return ValidUtf8(text);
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

// Codes that say the connection is gone: nothing more can be done through it.
constexpr ISC_STATUS kConnectionCodes[] = {
    isc_network_error, isc_net_read_err,       isc_net_write_err, isc_net_server_shutdown,
    isc_conn_lost,     isc_lost_db_connection, isc_att_shutdown,  isc_shutdown,
    isc_bad_db_handle, isc_unavailable,
};

// Codes that say the database, the table or the rights refuse every row alike.
constexpr ISC_STATUS kObjectCodes[] = {
    isc_read_only_database,
    isc_read_only_trans,
    isc_read_only_rel,
    isc_read_only_view,
    isc_read_only_field,
    isc_no_priv,
    isc_relnotdef,
    isc_dsql_relation_err,
    isc_dsql_field_err,
    isc_io_error,
    isc_io_write_err,
    isc_io_read_err,
    isc_io_open_err,
    isc_io_create_err,
    isc_io_access_err,
    isc_db_corrupt,
    isc_bad_db_format,
    isc_io_32bit_exceeded_err,
    // A statement cancelled (a stop signal, a read timeout): never the row's own fault.
    isc_cancelled,
};

bool StatusHasAny(const ISC_STATUS* status, const ISC_STATUS* begin, const ISC_STATUS* end) {
  for (const ISC_STATUS* code = begin; code != end; ++code)
    if (StatusHas(status, *code)) return true;
  return false;
}

[[noreturn]] void Raise(const ISC_STATUS* status, std::string message) {
  char state[6] = {};
  fb_sqlstate(state, status);
  const long sqlCode = isc_sqlcode(status);
  switch (ClassifyStatus(status)) {
    case FailureScope::Connection:
      throw ConnectionLost(message, std::string(state), sqlCode);
    case FailureScope::Object:
      throw DatabaseError(message, std::string(state), sqlCode, FailureScope::Object);
    case FailureScope::Row:
      break;
  }
  throw DatabaseError(message, std::string(state), sqlCode);
}

}  // namespace

FailureScope ClassifyStatus(const ISC_STATUS* status) {
  if (StatusHasAny(status, std::begin(kConnectionCodes), std::end(kConnectionCodes)))
    return FailureScope::Connection;
  if (StatusHasAny(status, std::begin(kObjectCodes), std::end(kObjectCodes)))
    return FailureScope::Object;
  // Keys, checks, NOT NULL, conversions, truncations, transliteration, lock and update
  // conflicts, and whatever is not recognised: the row's own refusal.
  return FailureScope::Row;
}

void ThrowStatus(const ISC_STATUS* status) {
  Raise(status, StatusText(status));
}

void ThrowStatus(const ISC_STATUS* status, const std::string& context) {
  Raise(status, context + "\n" + StatusText(status));
}

}  // namespace tarlic::driver::firebird
