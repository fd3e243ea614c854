// Whole-value blob transfer: a blob column's content into a reused string, a string into
// a new blob, in segments.
#pragma once

#include <ibase.h>

#include <string>
#include <string_view>

namespace tarlic::driver::firebird {

// Replaces `out` with the content of blob `id`; `out` keeps its capacity, so a buffer
// reused row after row allocates only when a larger blob first arrives.
void ReadBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id, std::string& out);

// Stores `data` as a new blob in transaction `tr` and returns its id. With `utf8` the
// segments end on character boundaries, so a server that transliterates segment by
// segment never sees half a character.
ISC_QUAD WriteBlob(isc_db_handle* db, isc_tr_handle* tr, std::string_view data, bool utf8);

}  // namespace tarlic::driver::firebird
