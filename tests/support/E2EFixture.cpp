/*
 * Opens, fills and queries the databases of end-to-end tests. E2ETest::Open makes a database on
 * request and returns a Db, which passes its statements to the helpers of DriverRows. The objects
 * that stand for created databases collect in made_, so they outlive the connections handed out.
 */
#include "E2EFixture.h"

#include <utility>

#include "DriverRows.h"

namespace tarlic::test {

const Backend& Sqlite() {
  return BackendNamed("Sqlite");
}

const Backend& Firebird() {
  return BackendNamed("Firebird");
}

Db::Db(const driver::ConnectParams& params) : db_(TestDatabase(params).Connect()) {}

int64_t Db::Exec(std::string_view sql, const std::vector<Value>& params) {
  return ExecSql(*db_, sql, params);
}

std::vector<Row> Db::Query(std::string_view sql, const std::vector<Value>& params) {
  return QueryRows(*db_, sql, params);
}

// The table name goes into the SQL as given, so a name that needs quotes must arrive quoted.
int64_t Db::Count(std::string_view table) {
  return Query("select count(*) from " + std::string(table)).at(0).at(0).asInt();
}

std::string E2ETest::Url(const Backend& backend, std::string_view name) const {
  return ZdbcUrlOf(backend.Params(dir_, name));
}

std::unique_ptr<Db> E2ETest::Open(const Backend& backend, std::string_view name, bool create) {
  if (create) made_.push_back(backend.Create(dir_, name));
  return std::make_unique<Db>(backend.Params(dir_, name));
}

void E2ETest::MakeFirebirdDestinationWithTriggerAndKey() {
  // The temporary Db closes at the end of this statement, which frees the file for tarlic; dest
  // closes likewise on return.
  Open(Sqlite(), "src", true)->Exec("create table UNUSED (X integer)");
  auto dest = Open(Firebird(), "dst", true);
  // P comes before T because T's foreign key refers to it.
  dest->Exec("create table P (ID integer not null primary key)");
  dest->Exec(
      "create table T (ID integer not null primary key, P_ID integer, NAME varchar(20), "
      "constraint FK_T_P foreign key (P_ID) references P (ID))");
  dest->Exec("create trigger T_BI for T before insert as begin new.NAME = 'by trigger'; end");
  dest->Exec("insert into P values (1)");
}

std::string BackendPairName(const ::testing::TestParamInfo<BackendPair>& info) {
  return std::get<0>(info.param)->Name() + "To" + std::get<1>(info.param)->Name();
}

// Doubles the quote character inside the name: a"b becomes "a""b", while on MySQL the same name
// becomes `a"b`.
std::string QuotedName(const Backend& backend, std::string_view name) {
  const char quote = backend.Kind() == skMySQL ? '`' : '"';
  std::string out(1, quote);
  for (char c : name) {
    out += c;
    if (c == quote) out += c;
  }
  return out + quote;
}

std::vector<std::string> ReportValues(const std::string& log, std::string_view label) {
  return ValuesAfter(LogLines(log), label);
}

}  // namespace tarlic::test
