#include "drivers/firebird/FirebirdDriver.h"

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

}  // namespace

std::unique_ptr<Connection> OpenFirebirdConnection(const ConnectParams& params) {
  const firebird::CharsetInfo& charset = CharacterSet(params);
  Attachment attachment = OpenAttachment(params, charset.name);
  auto session =
      std::make_shared<firebird::Session>(std::move(attachment), params.protocol, charset);
  session->setRemote(!params.host.empty());
  return std::make_unique<firebird::FirebirdConnection>(std::move(session));
}

}  // namespace tarlic::driver
