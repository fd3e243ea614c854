#include "drivers/postgres/PostgresConnection.h"

#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "dataset/Errors.h"
#include "drivers/postgres/PostgresDriver.h"
#include "drivers/postgres/PostgresStatement.h"
#include "drivers/postgres/PostgresWait.h"
#include "util/Strings.h"

namespace tarlic::driver {
namespace {

// What every session is set to: UTF-8 text whatever the server's encoding (the server
// converts), timestamps with time zone read and written as UTC, ISO dates and the
// shortest exact text of floats wherever text is used.
constexpr std::string_view kSessionOptions =
    "-c TimeZone=UTC -c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=3";

// Properties of the connect string that name the login, the text's character set or
// what the driver sets itself: never passed on.
bool OwnProperty(std::string_view name) {
  for (std::string_view own : {"uid", "pwd", "username", "password", "user", "codepage", "host",
                               "port", "dbname", "client_encoding", "read_timeout"})
    if (SameText(name, own)) return true;
  return false;
}

// The keywords libpq takes as connection parameters.
const std::vector<std::string>& LibpqKeywords() {
  static const std::vector<std::string> keywords = [] {
    std::vector<std::string> names;
    if (PQconninfoOption* options = PQconndefaults()) {
      for (PQconninfoOption* o = options; o->keyword != nullptr; ++o)
        names.emplace_back(o->keyword);
      PQconninfoFree(options);
    }
    return names;
  }();
  return keywords;
}

// One word of libpq's options text. The server splits that text at any white space (line
// breaks too), so every such character and the backslash are escaped: a value can never
// become an option of its own.
void AppendOptionWord(std::string& options, std::string_view word) {
  for (const char c : word) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == '\\') options += '\\';
    options += c;
  }
}

// A connect that hangs (a host that drops the packets, a server that accepts and says
// nothing) would otherwise wait for the system's TCP retries, minutes long; half a minute
// is ample for a server on another continent.
constexpr std::string_view kDefaultConnectTimeout = "30";

// A timeout property: whole seconds, 0 for none.
int TimeoutSeconds(std::string_view name, const std::string& value) {
  int seconds = 0;
  bool valid = !value.empty() && value.size() <= 7;
  for (const char c : value) {
    valid = valid && std::isdigit(static_cast<unsigned char>(c));
    if (valid) seconds = seconds * 10 + (c - '0');
  }
  if (!valid)
    throw DatabaseError(
        "PostgreSQL: " + std::string(name) + "=" + value + " is no number of seconds", "08001", 0,
        FailureScope::Object);
  return seconds;
}

std::string WithoutPassword(std::string message, const std::string& password) {
  // libpq never repeats the password; should a message ever hold it, it is masked.
  if (password.size() >= 4)
    for (size_t at = message.find(password); at != std::string::npos;
         at = message.find(password, at))
      message.replace(at, password.size(), "****");
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

}  // namespace

namespace postgres {

std::unique_ptr<Statement> PostgresConnection::createStatement() {
  return std::make_unique<PostgresStatement>(session_);
}

}  // namespace postgres

std::unique_ptr<Connection> OpenPostgresConnection(const ConnectParams& params) {
  // Keyword and value arrays: every value goes to libpq as it is, so no value can change
  // the meaning of another (as quotes or blanks in a conninfo text could).
  std::vector<std::pair<std::string, std::string>> settings;
  if (!params.host.empty()) settings.emplace_back("host", params.host);
  if (params.port > 0) settings.emplace_back("port", std::to_string(params.port));
  if (!params.database.empty()) settings.emplace_back("dbname", params.database);
  if (!params.user.empty()) settings.emplace_back("user", params.user);
  if (!params.password.empty()) settings.emplace_back("password", params.password);
  settings.emplace_back("client_encoding", "UTF8");
  settings.emplace_back("fallback_application_name", "tarlic");
  std::string userOptions;
  std::string serverSettings;
  std::string connectTimeout(kDefaultConnectTimeout);
  bool connectTimeoutGiven = false;
  int readTimeout = 0;
  for (const auto& [name, value] : params.properties) {
    if (SameText(name, "read_timeout")) readTimeout = TimeoutSeconds("read_timeout", value);
    if (SameText(name, "connect_timeout")) {
      TimeoutSeconds("connect_timeout", value);
      connectTimeout = value;
      connectTimeoutGiven = true;
    }
    if (OwnProperty(name)) continue;
    const std::string keyword = LowerCase(name);
    bool known = false;
    for (const std::string& k : LibpqKeywords()) known = known || k == keyword;
    if (keyword == "options") {
      userOptions = value;  // the user's server options, before the program's own
    } else if (known) {
      settings.emplace_back(keyword, value);
    } else {
      // Not libpq's: a setting of the server session (search_path, statement_timeout),
      // which the server refuses at login when it does not know it.
      serverSettings += " -c ";
      AppendOptionWord(serverSettings, name + "=" + value);
    }
  }
  if (!connectTimeoutGiven) settings.emplace_back("connect_timeout", kDefaultConnectTimeout);
  std::string options = userOptions;
  if (!options.empty()) options += ' ';
  options += kSessionOptions;
  options += serverSettings;
  settings.emplace_back("options", options);

  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [k, v] : settings) {
    keywords.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  postgres::ConnHandle conn(PQconnectdbParams(keywords.data(), values.data(), 0));
  if (!conn) throw DatabaseError("PostgreSQL: out of memory while connecting");
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    const std::string where = params.database.empty()
                                  ? std::string("PostgreSQL")
                                  : "PostgreSQL database \"" + params.database + "\"";
    std::string message = WithoutPassword(PQerrorMessage(conn.get()), params.password);
    // libpq says only "timeout expired": the setting that ran out is named.
    if (message.find("timeout expired") != std::string::npos)
      message += " (connect_timeout=" + connectTimeout + " seconds)";
    throw DatabaseError("cannot connect to " + where + ": " + message, "08001", 0,
                        FailureScope::Object);
  }
  // The server's notices (a table that "does not exist, skipping") are no failures; libpq
  // would print them on standard error, which belongs to the program.
  PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  // Every wait from now on polls the socket itself (PostgresWait.h).
  if (PQsetnonblocking(conn.get(), 1) != 0)
    throw DatabaseError("PostgreSQL: the connection cannot be made non-blocking", "08001", 0,
                        FailureScope::Object);
  postgres::SetReadTimeout(conn.get(), readTimeout);
  return std::make_unique<postgres::PostgresConnection>(
      std::make_shared<postgres::Session>(std::move(conn), params.protocol));
}

}  // namespace tarlic::driver
