// Connect texts as a log, a console or a message may show them. Every place that writes a
// connect text, or an error quoting one, goes through here, so that a password is never
// shown whatever shape the text has: a zdbc: URL, properties after ";" or "&" without a
// "?", a driver string with user:password@ (also with a mistyped "://"), a path with user
// and password written into one token, or no URL at all.
#pragma once

#include <string>
#include <string_view>

namespace tarlic {

// What stands in for a password; it does not tell how long the real one is.
inline constexpr std::string_view kPasswordMask = "********";

// `connectText` with every text that a connect string parser could take for a password
// masked:
// - the value of every password property (PWD, PASSWORD, PASSWD, any letter case, at the
//   start or after "?", ";" or "&") up to the next ";", a quoted or braced value to its
//   closing quote or brace, and on over the items without "=" that follow it (the pieces of
//   a password that a ";" cut);
// - the password of "driver://[user:]password@database", also when the "://" is mistyped
//   (":/", "//", ":") or missing, and of Oracle's "user/password@database";
// - the words after the second of a path, user and password written as one text.
std::string HidePasswords(std::string_view connectText);

// `message` with every occurrence of a password of `connectText` masked, in any letter
// case: for the text of an error that may quote the connect text or a part of it (a driver
// naming the database when the properties ran into the database part, a server that folds
// what it quotes to lower case).
std::string HidePasswordsIn(std::string message, std::string_view connectText);

// The first occurrence of `needle` in `text` from `from` on, letters A to Z compared without
// regard to case; npos when there is none.
size_t FindAnyCase(std::string_view text, std::string_view needle, size_t from = 0);

}  // namespace tarlic
