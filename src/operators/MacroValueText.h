// Values that a statement makes into macros (a secret, a query's result): how they are kept
// so that a reference to the macro pastes exactly them into a later statement.
#pragma once

#include <string>

namespace tarlic {

// Substitution reads a "%" in an inserted value, after its first character, as the start of
// a reference; doubled, it stands for itself, so that the value arrives as it was.
std::string EscapedMacroValue(const std::string& value);

// The value is pasted into the statement text, where a double quote ends the token that
// holds it (the rest would become tokens of its own, shown and sent where they do not
// belong) and a line break is no part of any one token. Such a value is refused, naming the
// macro and `origin` (where the value came from), never the value.
void RefuseUnscriptable(const std::string& value, const std::string& name,
                        const std::string& origin);

}  // namespace tarlic
