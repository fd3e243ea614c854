// Whole-value blob transfer: a blob column's content into a reused string, a string into
// a new blob, in segments.
#pragma once

#include <ibase.h>

#include <string>
#include <string_view>

namespace tarlic::driver::firebird {

class TextCodec;

// Replaces `out` with the content of blob `id`; `out` keeps its capacity, so a buffer
// reused row after row allocates only when a larger blob first arrives.
void ReadBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id, std::string& out);

// Stores `data` as a new blob in transaction `tr` and returns its id. With `utf8` the
// segments end on character boundaries, so a server that transliterates segment by
// segment never sees half a character.
ISC_QUAD WriteBlob(isc_db_handle* db, isc_tr_handle* tr, std::string_view data, bool utf8);

// Stores UTF-8 `text` as a new blob in the codec's character set. The text is converted
// piece by piece, cut between characters, through `scratch`; a character the set cannot
// hold raises ConversionError and no blob is left behind.
ISC_QUAD WriteTextBlob(isc_db_handle* db, isc_tr_handle* tr, std::string_view text,
                       TextCodec& codec, std::string& scratch);

}  // namespace tarlic::driver::firebird
