// The statement text as PostgreSQL takes it: the layers above write placeholders as "?",
// the server numbers them $1, $2, ...
#pragma once

#include <string>
#include <string_view>

namespace tarlic::driver::postgres {

// `sql` with every "?" placeholder written as $1, $2, ... in order. A "?" inside a string
// constant ('...', E'...' with backslash escapes), a quoted name ("..."), a dollar-quoted
// string ($$...$$, $tag$...$tag$) or a comment (-- and nested /* */) is left alone.
std::string NumberPlaceholders(std::string_view sql);

// Whether the statement ends or opens a transaction or works on savepoints (BEGIN, COMMIT,
// ROLLBACK, SAVEPOINT, ...): such a statement cannot run inside a savepoint of the
// driver's own.
bool ControlsTransaction(std::string_view sql);

}  // namespace tarlic::driver::postgres
