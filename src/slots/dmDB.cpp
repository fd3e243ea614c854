/*
 * Holds the numbered connection slots and strips passwords from connect strings for messages.
 * Connection n sits at entry n - 1: TmDB::Connect grows the list and fills the entry, while the
 * lookups never create one. The slot operations give neutral results, and TMoveUnit::Connect ends
 * in a throw, so a slot made for it stays in the list unconnected.
 */
#include "slots/dmDB.h"

#include <string_view>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Bounds only what Connect may create; lookups are bounded by the current list size.
constexpr int32_t kMaxConnection = 9;

[[noreturn]] void RaiseWrongConnection(int32_t n) {
  throw Error("Неверный номер подключения \"" + std::to_string(n) + "\"");
}

bool IsPasswordItem(std::string_view item) {
  // Without a '=' the position is npos and the whole item is taken as the name, so a bare "PWD"
  // matches too.
  const auto eq = item.find('=');
  const std::string_view name = Trim(item.substr(0, eq));
  return SameText(name, "PWD") || SameText(name, "password");
}

// zdbc:protocol://host/database?name=value;...: drop the password items.
std::string ZdbcWithoutPassword(const std::string& s) {
  const auto query = s.find('?');
  if (query == std::string::npos) return s;
  std::string result = s.substr(0, query + 1);
  std::string_view items = std::string_view(s).substr(query + 1);
  // Cleared only when an item is kept, so a dropped leading item leaves no stray ';': "?PWD=b;x=1"
  // becomes "?x=1", and "?x=1;PWD=b;y=2" becomes "?x=1;y=2".
  bool first = true;
  for (;;) {
    const auto semi = items.find(';');
    const std::string_view item = items.substr(0, semi);
    if (!IsPasswordItem(item)) {
      if (!first) result += ';';
      result += item;
      first = false;
    }
    if (semi == std::string_view::npos) break;
    items.remove_prefix(semi + 1);
  }
  return result;
}

// driver://[user:][password@]database: keep the user and the database.
std::string DriverStringWithoutPassword(const std::string& s, size_t afterScheme) {
  const auto at = s.find('@', afterScheme);
  if (at == std::string::npos) return s;
  const auto colon = s.find(':', afterScheme);
  const size_t passwordStart = (colon != std::string::npos && colon < at) ? colon + 1 : afterScheme;
  return s.substr(0, passwordStart) + s.substr(at);
}

}  // namespace

std::string ConnectStringWithoutPassword(const std::string& connectString) {
  // Tested first, because these strings contain "://" as well and would otherwise be cut by the
  // driver rule.
  if (StartsWithText(connectString, "zdbc:")) return ZdbcWithoutPassword(connectString);
  const auto scheme = connectString.find("://");
  // The 3 skips "://", so that the colon of the scheme is not taken for the one after the user.
  if (scheme != std::string::npos) return DriverStringWithoutPassword(connectString, scheme + 3);
  return connectString;
}

// --- TMoveUnit ------------------------------------------------------------------------------

TMoveUnit::TMoveUnit() : Mover(std::make_unique<TMoverSettings>()) {}
TMoveUnit::~TMoveUnit() {
  Disconnect();
}

void TMoveUnit::Connect(const std::string& connectString) {
  Disconnect();
  // No access class is built in yet, so no connect string is accepted.
  throw Error("Не возможно открыть соединение \"" + ConnectStringWithoutPassword(connectString) +
              "\"");
}

void TMoveUnit::Disconnect() {}

bool TMoveUnit::StartTransaction() {
  return false;
}
bool TMoveUnit::EndTransaction(bool /*commit*/) {
  return false;
}

int64_t TMoveUnit::ExecSQL(const std::string& sql) {
  LastSQL = sql;
  return 0;
}

void TMoveUnit::SetSelect(const std::string& /*sql*/) {}

// --- TmDB -----------------------------------------------------------------------------------

TmDB::TmDB() = default;

TmDB::~TmDB() {
  // Slots go from the last to the first, as they were created at the earliest in that order.
  while (!units_.empty()) units_.pop_back();
}

// Null covers both an out-of-range number and an entry that was skipped over and never filled.
TMoveUnit* TmDB::FindMoveUnit(int32_t n) {
  if (n < 1 || n > MoveUnitCount()) return nullptr;
  return units_[n - 1].get();
}

TMoveUnit& TmDB::GetMoveUnit(int32_t n) {
  TMoveUnit* unit = FindMoveUnit(n);
  if (unit == nullptr) RaiseWrongConnection(n);
  return *unit;
}

TMoveUnit& TmDB::Connect(int32_t n, const std::string& connectString) {
  if (n < 1 || n > kMaxConnection) RaiseWrongConnection(n);
  // Connecting 3 on an empty list makes three entries, with 1 and 2 null. Growing moves the
  // pointers, not the slots, so references returned earlier stay valid.
  if (MoveUnitCount() < n) units_.resize(n);
  auto& entry = units_[n - 1];
  // An existing slot is reused, so its mover settings survive a reconnect.
  if (!entry) entry = std::make_unique<TMoveUnit>();
  entry->Connect(connectString);
  return *entry;
}

}  // namespace tarlic
