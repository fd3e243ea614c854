#include "E2EFixture.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "drivers/firebird/FirebirdDriver.h"
#include "drivers/sqlite/SqliteDriver.h"

namespace tarlic {

void PrintTo(const Value& v, std::ostream* os) {
  *os << DataTypeName(v.type());
  if (v.type() == DataType::Binary)
    *os << "(" << v.bytes().size() << " bytes)";
  else if (!v.isNull())
    *os << "(" << v.asText().substr(0, 100) << ")";
}

}  // namespace tarlic

namespace tarlic::test {

const char* DbKindName(DbKind kind) {
  return kind == DbKind::Sqlite ? "Sqlite" : "Firebird";
}

Value Null() {
  return Value();
}
Value Int(int64_t v) {
  Value r;
  r.setInt(v);
  return r;
}
Value Dbl(double v) {
  Value r;
  r.setDouble(v);
  return r;
}
Value Bool(bool v) {
  Value r;
  r.setBool(v);
  return r;
}
Value Text(std::string_view v) {
  Value r;
  r.setText(v);
  return r;
}
Value Bin(std::string_view v) {
  Value r;
  r.setBinary(v);
  return r;
}
Value Dec(std::string_view v) {
  Value r;
  r.setDecimal(Decimal::parse(v));
  return r;
}
Value Day(int y, int m, int d) {
  Value r;
  r.setDate(Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)});
  return r;
}
Value Clock(int h, int mi, int s, int us) {
  Value r;
  r.setTime(Time{static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s),
                 static_cast<uint32_t>(us)});
  return r;
}
Value Stamp(int y, int m, int d, int h, int mi, int s, int us) {
  Value r;
  r.setTimestamp(Timestamp{Date{y, static_cast<uint8_t>(m), static_cast<uint8_t>(d)},
                           Time{static_cast<uint8_t>(h), static_cast<uint8_t>(mi),
                                static_cast<uint8_t>(s), static_cast<uint32_t>(us)}});
  return r;
}

Db::Db(DbKind kind, std::string path, bool create) {
  driver::ConnectParams params;
  params.database = std::move(path);
  if (create) params.properties.emplace_back("create", "true");
  if (kind == DbKind::Sqlite) {
    params.protocol = "sqlite-3";
    db_ = driver::OpenSqliteConnection(params);
  } else {
    params.protocol = "firebird-3.0";
    params.user = "SYSDBA";
    params.password = "e2e-not-a-secret";
    db_ = driver::OpenFirebirdConnection(params);
  }
}

int64_t Db::Exec(std::string_view sql, const std::vector<Value>& params) {
  auto st = db_->createStatement();
  st->prepare(sql);
  return st->execute(params);
}

std::vector<Row> Db::Query(std::string_view sql, const std::vector<Value>& params) {
  auto st = db_->createStatement();
  st->prepare(sql);
  st->execute(params);
  std::vector<Row> rows;
  Row row(st->columns().size());
  while (st->fetch(row)) rows.push_back(row);
  return rows;
}

int64_t Db::Count(std::string_view table) {
  return Query("select count(*) from " + std::string(table)).at(0).at(0).asInt();
}

std::string E2ETest::Url(DbKind kind, std::string_view name, bool create) const {
  // An empty host, then the absolute path: four slashes in all.
  std::string url = kind == DbKind::Sqlite ? "zdbc:sqlite-3:///" : "zdbc:firebird-3.0:///";
  url += Path(name);
  if (kind == DbKind::Firebird) url += std::string("?UID=SYSDBA;PWD=") + kPassword;
  if (create) url += kind == DbKind::Sqlite ? "?create=true" : ";create=true";
  return url;
}

std::unique_ptr<Db> E2ETest::Open(DbKind kind, std::string_view name, bool create) const {
  return std::make_unique<Db>(kind, Path(name), create);
}

namespace {

RunResult RunTarlic(const ScratchDir& dir, std::vector<std::string> args, std::string stdinFile) {
  ProcessOptions options;
  options.workDir = dir.path().string();
  options.args = std::move(args);
  options.stdinFile = std::move(stdinFile);
  const ProcessResult process = RunProcess(TARLIC_BINARY, options);
  RunResult result;
  result.exitCode = process.exitCode;
  result.out = process.out;
  std::error_code ec;
  if (std::filesystem::exists(dir.File("out.log"), ec))
    result.log = ReadFileBytes(dir.File("out.log"));
  return result;
}

}  // namespace

RunResult E2ETest::Run(std::string_view script) {
  WriteFileBytes(Path("script.tls"), script);
  std::filesystem::remove(Path("out.log"));
  return RunTarlic(dir_, {"script.tls", "out.log"}, {});
}

RunResult E2ETest::RunFromConsole(std::string_view script) {
  WriteFileBytes(Path("stdin.tls"), script);
  std::filesystem::remove(Path("out.log"));
  return RunTarlic(dir_, {"Con", "out.log"}, Path("stdin.tls"));
}

std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : log) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool HasLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  if (expected.empty()) return true;
  for (size_t i = 0; i + expected.size() <= lines.size(); ++i) {
    if (std::equal(expected.begin(), expected.end(), lines.begin() + i)) return true;
  }
  return false;
}

std::vector<std::string> ReportValues(const std::string& log, std::string_view label) {
  std::vector<std::string> values;
  for (const std::string& line : LogLines(log)) {
    if (line.starts_with(label)) values.push_back(line.substr(label.size()));
  }
  return values;
}

}  // namespace tarlic::test
