#include "drivers/firebird/FirebirdDriver.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "dataset/Errors.h"
#include "drivers/firebird/FirebirdConnection.h"
#include "drivers/firebird/FirebirdError.h"
#include "drivers/firebird/FirebirdHandles.h"
#include "drivers/firebird/FirebirdSession.h"

namespace tarlic::driver {

namespace {

using firebird::Attachment;

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string Property(const ConnectParams& params, std::string_view name) {
  for (const auto& [key, value] : params.properties)
    if (SameName(key, name)) return value;
  return {};
}

bool IsTrue(std::string_view value) {
  return SameName(value, "true") || SameName(value, "yes") || SameName(value, "on") || value == "1";
}

// The properties a Firebird connect string may carry. A misspelt one (timeout for
// connect_timeout) would otherwise be dropped without a word and the run go on without it.
constexpr std::string_view kProperties[] = {"codepage", "connect_timeout", "create",
                                            "lc_ctype", "read_timeout",    "role"};
// The login, which the URL and the connection already carry.
constexpr std::string_view kLogin[] = {"uid", "pwd", "user", "username", "password"};
// What a dbExpress driver section names for the library it would load (dbxdrivers.ini):
// the client library here is always libfbclient.
constexpr std::string_view kDbxEntries[] = {"VendorLib", "LibraryName", "GetDriverFunc",
                                            "DriverName"};

void RequireKnownProperties(const ConnectParams& params) {
  for (const auto& [name, value] : params.properties) {
    bool known = false;
    for (std::string_view k : kProperties) known = known || SameName(k, name);
    for (std::string_view k : kLogin) known = known || SameName(k, name);
    for (std::string_view k : kDbxEntries) known = known || SameName(k, name);
    if (known) continue;
    std::string names;
    for (std::string_view k : kProperties) names.append(names.empty() ? "" : ", ").append(k);
    throw Error("Unknown Firebird connect property \"" + name + "\"; the known ones are " + names +
                " (and the login: UID, PWD)");
  }
}

// Whole seconds, 0 for none; at most what the parameter block carries.
int TimeoutSeconds(const ConnectParams& params, std::string_view name, int byDefault) {
  const std::string value = Property(params, name);
  if (value.empty()) return byDefault;
  int seconds = 0;
  bool valid = value.size() <= 7;
  for (const char c : value) {
    valid = valid && c >= '0' && c <= '9';
    if (valid) seconds = seconds * 10 + (c - '0');
  }
  if (!valid)
    throw Error("Firebird: " + std::string(name) + "=" + value + " is no number of seconds");
  return seconds;
}

// A connect that hangs (a host that drops the packets, a server that accepts and says
// nothing) would otherwise wait for the system's TCP retries, minutes long; half a minute
// is ample for a server on another continent.
constexpr int kDefaultConnectTimeout = 30;

// The connection character set from "codepage" (win1251 -> WIN1251); UTF8 without it.
// Only a set whose text can be converted to and from UTF-8 is accepted, so that no value
// ever crosses the connection in bytes nobody translated.
const firebird::CharsetInfo& CharacterSet(const ConnectParams& params) {
  std::string name = Property(params, "codepage");
  if (name.empty()) name = Property(params, "lc_ctype");
  if (name.empty()) return *firebird::CharsetByName("UTF8");
  const firebird::CharsetInfo* charset = firebird::CharsetByName(name);
  if (charset == nullptr)
    throw Error("Unknown Firebird character set in the codepage property: " + name);
  return *charset;
}

class ParameterBlock {
 public:
  explicit ParameterBlock(char version) { bytes_.push_back(version); }
  // `what` names the item in a message; the value itself is never shown (it may be a
  // password).
  void add(char item, std::string_view value, const char* what) {
    if (value.size() > 255) throw Error(std::string("The ") + what + " is too long");
    bytes_.push_back(item);
    bytes_.push_back(static_cast<char>(value.size()));
    bytes_.append(value);
  }
  void addInt(char item, int value) {
    bytes_.push_back(item);
    bytes_.push_back(4);
    for (int shift = 0; shift < 32; shift += 8)
      bytes_.push_back(static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xff));
  }
  void addByte(char item, char value) {
    bytes_.push_back(item);
    bytes_.push_back(1);
    bytes_.push_back(value);
  }
  std::string_view view() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string DatabasePath(const ConnectParams& params) {
  if (params.host.empty()) return params.database;
  std::string path = params.host;
  if (params.port != 0) path.append(1, '/').append(std::to_string(params.port));
  return path.append(1, ':').append(params.database);
}

// Opens the database; with create=true a missing one is created first (with the
// connection character set as its default and dialect 3).
Attachment OpenAttachment(const ConnectParams& params, const std::string& charset) {
  if (params.database.empty()) throw Error("No Firebird database given");
  const std::string path = DatabasePath(params);
  ParameterBlock dpb(isc_dpb_version1);
  if (!params.user.empty()) dpb.add(isc_dpb_user_name, params.user, "user name");
  if (!params.password.empty()) dpb.add(isc_dpb_password, params.password, "password");
  dpb.add(isc_dpb_lc_ctype, charset, "character set name");
  // Only a connect through a server can hang; the embedded engine opens a file.
  if (!params.host.empty())
    dpb.addInt(isc_dpb_connect_timeout,
               TimeoutSeconds(params, "connect_timeout", kDefaultConnectTimeout));
  const std::string role = Property(params, "role");
  if (!role.empty()) dpb.add(isc_dpb_sql_role_name, role, "role name");

  if (!IsTrue(Property(params, "create"))) return Attachment::Attach(path, dpb.view());

  ParameterBlock create = dpb;
  create.addByte(isc_dpb_sql_dialect, SQL_DIALECT_V6);
  create.add(isc_dpb_set_db_charset, charset, "character set name");
  if (params.host.empty()) {
    // A local file: whether it exists is known without asking the engine.
    std::error_code unknown;  // cannot tell: let the attach report the real problem
    if (std::filesystem::exists(params.database, unknown) || unknown)
      return Attachment::Attach(path, dpb.view());
    return Attachment::Create(path, create.view());
  }
  // On a server only the failed attach tells that the file is missing.
  Attachment attachment;
  ISC_STATUS_ARRAY status;
  if (Attachment::TryAttach(path, dpb.view(), attachment, status)) return attachment;
  if (!firebird::StatusHas(status, isc_io_error)) firebird::ThrowStatus(status);
  return Attachment::Create(path, create.view());
}

// The attach, with the connect timeout named when a server connect ran out of it (the
// client library says only that the network request failed).
Attachment OpenNamingTimeout(const ConnectParams& params, const std::string& charset) {
  const auto start = std::chrono::steady_clock::now();
  try {
    return OpenAttachment(params, charset);
  } catch (const DatabaseError& e) {
    const int timeout = TimeoutSeconds(params, "connect_timeout", kDefaultConnectTimeout);
    if (params.host.empty() || timeout == 0 ||
        std::chrono::steady_clock::now() - start <
            std::chrono::seconds(timeout) - std::chrono::milliseconds(200))
      throw;
    throw DatabaseError(std::string(e.what()) + "\n(no answer within connect_timeout=" +
                            std::to_string(timeout) + " seconds)",
                        e.sqlState(), e.code(), FailureScope::Object);
  }
}

}  // namespace

std::unique_ptr<Connection> OpenFirebirdConnection(const ConnectParams& params) {
  RequireKnownProperties(params);
  const firebird::CharsetInfo& charset = CharacterSet(params);
  Attachment attachment = OpenNamingTimeout(params, charset.name);
  auto session =
      std::make_shared<firebird::Session>(std::move(attachment), params.protocol, charset);
  session->setRemote(!params.host.empty());
  // No read timeout unless asked for: a long statement sends nothing until it ends.
  session->setReadTimeout(TimeoutSeconds(params, "read_timeout", 0));
  return std::make_unique<firebird::FirebirdConnection>(std::move(session));
}

}  // namespace tarlic::driver
