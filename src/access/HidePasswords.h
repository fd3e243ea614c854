// Connect texts as a log, a console or a message may show them. Every place that writes a
// connect text, or an error quoting one, goes through here, so that a password is never
// shown whatever shape the text has: a zdbc: URL, properties after ";" or "&" without a
// "?", a driver string with user:password@, or no URL at all.
#pragma once

#include <string>
#include <string_view>

namespace tarlic {

// What stands in for a password; it does not tell how long the real one is.
inline constexpr std::string_view kPasswordMask = "********";

// `connectText` with the value of every password property (PWD, PASSWORD, PASSWD, any
// letter case, at the start or after "?", ";" or "&") masked up to the next ";" or "&";
// a value in single or double quotes is masked to its closing quote and on to the next
// separator. A driver string "driver://[user:]password@database" gets its password masked
// too.
std::string HidePasswords(std::string_view connectText);

// `message` with every occurrence of a password of `connectText` masked: for the text of
// an error that may quote the connect text or a part of it (a driver naming the database
// when the properties ran into the database part).
std::string HidePasswordsIn(std::string message, std::string_view connectText);

}  // namespace tarlic
