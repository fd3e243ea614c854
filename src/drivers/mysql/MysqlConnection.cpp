#include "drivers/mysql/MysqlConnection.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "dataset/Errors.h"
#include "drivers/mysql/MysqlDriver.h"
#include "drivers/mysql/MysqlError.h"
#include "drivers/mysql/MysqlLoad.h"
#include "drivers/mysql/MysqlStatement.h"
#include "util/Strings.h"

namespace tarlic::driver {
namespace {

// Properties of the connect string that name the login, the place, the text's character
// set (always utf8mb4) or what the driver sets itself: never passed on.
bool OwnProperty(std::string_view name) {
  // A match is skipped without an error, so charset=latin1 in the connect string changes nothing.
  for (std::string_view own :
       {"uid", "pwd", "username", "password", "user", "codepage", "characterset", "charset",
        "character_set", "host", "port", "dbname", "database", "socket", "time_zone"})
    if (SameText(name, own)) return true;
  return false;
}

// The type behind the pointer that mysql_optionsv receives. Connector/C reads as many bytes as the
// option's own type has, so an entry with the wrong kind would hand over a value of the wrong
// width. Flag is for an option without an argument.
enum class OptionArg : uint8_t { Text, UInt, ULong, Bool, Flag };

struct ClientOption {
  std::string_view name;
  mysql_option option;
  OptionArg arg;
};

// The client options a connect string may set by their Connector/C names.
constexpr ClientOption kClientOptions[] = {
    {"connect_timeout", MYSQL_OPT_CONNECT_TIMEOUT, OptionArg::UInt},
    {"read_timeout", MYSQL_OPT_READ_TIMEOUT, OptionArg::UInt},
    {"write_timeout", MYSQL_OPT_WRITE_TIMEOUT, OptionArg::UInt},
    {"compress", MYSQL_OPT_COMPRESS, OptionArg::Flag},
    {"init_command", MYSQL_INIT_COMMAND, OptionArg::Text},
    {"local_infile", MYSQL_OPT_LOCAL_INFILE, OptionArg::UInt},
    {"max_allowed_packet", MYSQL_OPT_MAX_ALLOWED_PACKET, OptionArg::ULong},
    {"net_buffer_length", MYSQL_OPT_NET_BUFFER_LENGTH, OptionArg::ULong},
    {"ssl_key", MYSQL_OPT_SSL_KEY, OptionArg::Text},
    {"ssl_cert", MYSQL_OPT_SSL_CERT, OptionArg::Text},
    {"ssl_ca", MYSQL_OPT_SSL_CA, OptionArg::Text},
    {"ssl_capath", MYSQL_OPT_SSL_CAPATH, OptionArg::Text},
    {"ssl_cipher", MYSQL_OPT_SSL_CIPHER, OptionArg::Text},
    {"ssl_crl", MYSQL_OPT_SSL_CRL, OptionArg::Text},
    {"ssl_crlpath", MYSQL_OPT_SSL_CRLPATH, OptionArg::Text},
    {"ssl_verify_server_cert", MYSQL_OPT_SSL_VERIFY_SERVER_CERT, OptionArg::Bool},
    {"tls_version", MARIADB_OPT_TLS_VERSION, OptionArg::Text},
    {"server_public_key", MYSQL_SERVER_PUBLIC_KEY, OptionArg::Text},
    {"default_auth", MYSQL_DEFAULT_AUTH, OptionArg::Text},
    {"plugin_dir", MYSQL_PLUGIN_DIR, OptionArg::Text},
};

// Any other text counts as off, "2" and "enabled" included.
bool Truthy(std::string_view value) {
  return SameText(value, "1") || SameText(value, "true") || SameText(value, "yes") ||
         SameText(value, "on");
}

std::string WithoutPassword(std::string message, const std::string& password) {
  if (password.size() >= 4)
    for (size_t at = message.find(password); at != std::string::npos;
         at = message.find(password, at))
      message.replace(at, password.size(), "****");
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// The name goes into the SET text unquoted, so a dot, a space or a quote in it gives false. The
// cast is needed because isalnum is undefined for negative char values.
bool PlainName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Digits only: "600" passes, while "-1" and "1.5" do not and are sent as quoted strings.
bool PlainNumber(std::string_view value) {
  if (value.empty()) return false;
  for (const char c : value)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// `timedOut`: the connect took its whole connect_timeout, which Connector/C's message does
// not say.
[[noreturn]] void ConnectFailed(MYSQL* conn, const ConnectParams& params,
                                const std::string& timedOut) {
  const std::string where =
      params.database.empty() ? std::string("MySQL") : "MySQL database \"" + params.database + "\"";
  throw DatabaseError("cannot connect to " + where + ": " +
                          WithoutPassword(mysql_error(conn), params.password) + timedOut,
                      "08001", static_cast<long>(mysql_errno(conn)), FailureScope::Object);
}

void SetOption(MYSQL* conn, const ClientOption& option, const std::string& value) {
  int rc = 0;
  switch (option.arg) {
    case OptionArg::Text:
      rc = mysql_optionsv(conn, option.option, value.c_str());
      break;
    case OptionArg::UInt: {
      const unsigned number = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
      rc = mysql_optionsv(conn, option.option, &number);
      break;
    }
    case OptionArg::ULong: {
      const unsigned long number = std::strtoul(value.c_str(), nullptr, 10);
      rc = mysql_optionsv(conn, option.option, &number);
      break;
    }
    case OptionArg::Bool: {
      const my_bool flag = Truthy(value) ? 1 : 0;
      rc = mysql_optionsv(conn, option.option, &flag);
      break;
    }
    case OptionArg::Flag:
      // There is no argument that could say "off", so compress=0 skips the call and rc stays 0.
      if (Truthy(value)) rc = mysql_optionsv(conn, option.option, nullptr);
      break;
  }
  if (rc != 0)
    throw DatabaseError(
        "MySQL: the client option " + std::string(option.name) + "=" + value + " is refused",
        "08001", 0, FailureScope::Object);
}

// The first value a query of the server's settings gives; empty when it gives none.
std::string ServerSetting(MYSQL* conn, std::string_view query) {
  if (mysql_real_query(conn, query.data(), query.size()) != 0) return {};
  mysql::ResultHandle result(mysql_store_result(conn));
  if (!result) return {};
  MYSQL_ROW row = mysql_fetch_row(result.get());
  return row != nullptr && row[0] != nullptr ? std::string(row[0]) : std::string();
}

// Whether a lock wait timeout rolls the whole transaction back on this server (a setting
// fixed when the server starts); a server without InnoDB has no such timeout.
bool RollsBackOnTimeout(MYSQL* conn) {
  const std::string setting = ServerSetting(conn, "SELECT @@innodb_rollback_on_timeout");
  return !setting.empty() && setting != "0";
}

// Whether the server reads a client's file for LOAD DATA LOCAL INFILE (MySQL 8 does not by
// default); asked once, as the setting is the server's.
bool ServerTakesLocalFiles(MYSQL* conn) {
  return ServerSetting(conn, "SELECT @@GLOBAL.local_infile") == "1";
}

}  // namespace

namespace mysql {

// The statement works on this connection's Session, so both see the same open transaction and the
// same streaming statement.
std::unique_ptr<Statement> MysqlConnection::createStatement() {
  return std::make_unique<MysqlStatement>(session_);
}

}  // namespace mysql

std::unique_ptr<Connection> OpenMysqlConnection(const ConnectParams& params) {
  mysql::ConnHandle conn(mysql_init(nullptr));
  if (!conn) throw DatabaseError("MySQL: out of memory while connecting");
  MYSQL* c = conn.get();
  // utf8mb4 whatever the server's default: every character travels as it is.
  mysql_optionsv(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // A connection that comes back by itself would have lost its transaction silently.
  const my_bool noReconnect = 0;
  mysql_optionsv(c, MYSQL_OPT_RECONNECT, &noReconnect);

  // A connect that hangs (a host that drops the packets, a server that accepts and says
  // nothing) would otherwise wait for the system's TCP retries, minutes long; half a minute
  // is ample for a server on another continent. No read timeout unless asked for: a long
  // statement sends nothing until it ends.
  const unsigned defaultConnectTimeout = 30;
  mysql_optionsv(c, MYSQL_OPT_CONNECT_TIMEOUT, &defaultConnectTimeout);
  // Batches of appends go as LOAD DATA LOCAL INFILE, fed from the rows themselves; the
  // handler below answers no other request for a file. local_infile=0 turns it off.
  const unsigned localInfileOn = 1;
  mysql_optionsv(c, MYSQL_OPT_LOCAL_INFILE, &localInfileOn);
  bool localInfile = true;
  unsigned connectTimeout = defaultConnectTimeout;
  unsigned readTimeout = 0;
  std::string sessionSettings;
  for (const auto& [name, value] : params.properties) {
    if (OwnProperty(name)) continue;
    if (SameText(name, "connect_timeout"))
      connectTimeout = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    if (SameText(name, "local_infile")) localInfile = std::strtoul(value.c_str(), nullptr, 10) != 0;
    if (SameText(name, "read_timeout"))
      readTimeout = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    const ClientOption* known = nullptr;
    for (const ClientOption& option : kClientOptions)
      if (SameText(option.name, name)) known = &option;
    if (known != nullptr) {
      SetOption(c, *known, value);
      continue;
    }
    // Not Connector/C's: a variable of the server session, which refuses a name it does
    // not know. The name is a plain word and the value a number or a quoted string, so a
    // value cannot turn into SQL of its own.
    if (!PlainName(name))
      throw DatabaseError("MySQL: the connect property \"" + name + "\" is no variable name",
                          "08001", 0, FailureScope::Object);
    std::string quoted;
    if (PlainNumber(value)) {
      quoted = value;
    } else {
      std::string escaped(value.size() * 2 + 1, '\0');
      escaped.resize(mysql_escape_string(escaped.data(), value.data(), value.size()));
      quoted = "'" + escaped + "'";
    }
    sessionSettings += ", SESSION " + LowerCase(name) + " = " + quoted;
  }

  const std::string socket = params.property("socket");
  const char* host = params.host.empty() ? "localhost" : params.host.c_str();
  const auto connectStart = std::chrono::steady_clock::now();
  if (mysql_real_connect(c, host, params.user.empty() ? nullptr : params.user.c_str(),
                         params.password.c_str(),
                         params.database.empty() ? nullptr : params.database.c_str(),
                         params.port > 0 ? static_cast<unsigned>(params.port) : 0,
                         socket.empty() ? nullptr : socket.c_str(), CLIENT_FOUND_ROWS) == nullptr)
    ConnectFailed(
        c, params,
        connectTimeout > 0 &&
                std::chrono::steady_clock::now() - connectStart >=
                    std::chrono::seconds(connectTimeout) - std::chrono::milliseconds(200)
            ? " (no answer within connect_timeout=" + std::to_string(connectTimeout) + " seconds)"
            : std::string());
  if (!SameText(mysql_character_set_name(c), "utf8mb4"))
    throw DatabaseError("MySQL: the server does not speak utf8mb4 on this connection", "08001", 0,
                        FailureScope::Object);

  auto session =
      std::make_shared<mysql::Session>(std::move(conn), params.protocol, RollsBackOnTimeout(c));
  session->setKillRoute({.host = host,
                         .user = params.user,
                         .password = params.password,
                         .socket = socket,
                         .port = params.port > 0 ? static_cast<unsigned>(params.port) : 0});
  session->setReadTimeout(readTimeout);
  session->setLocalInfile(localInfile && ServerTakesLocalFiles(c));
  mysql::ServeLoadsOnly(*session);
  // Timestamps as stored (UTC), a value that does not fit a column refused rather than cut,
  // and explicit transactions read committed.
  session->exec(
      "SET SESSION time_zone = '+00:00', SESSION sql_mode = TRIM(BOTH ',' FROM "
      "CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'))" +
          sessionSettings,
      "MySQL session settings");
  session->exec("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED", "MySQL session settings");
  return std::make_unique<mysql::MysqlConnection>(std::move(session));
}

}  // namespace tarlic::driver
