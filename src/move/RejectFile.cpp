#include "move/RejectFile.h"

#include <sys/time.h>
#include <algorithm>
#include <ctime>
#include <exception>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "drivers/DriverRegistry.h"
#include "move/BatchMover.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

constexpr std::string_view kReasonColumn = "REJECT_REASON";
constexpr std::string_view kTimeColumn = "REJECTED_AT";

// Doubles each inner quote, so that a name such as a"b becomes "a""b" and cannot end the
// identifier early.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + '"';
}

// Declared types that the SQLite driver reads back as the type they were written with.
// Decimals go in as their exact text ("12.30"): a REAL would keep 15 digits only, and a
// text is what a person fixing the row reads and writes without surprise.
std::string DeclaredType(DataType type) {
  switch (type) {
    case DataType::Boolean:
      return "BOOLEAN";
    case DataType::Integer:
      return "BIGINT";
    case DataType::Float:
      return "DOUBLE";
    case DataType::Decimal:
      return "TEXT";
    case DataType::Date:
      return "DATE";
    case DataType::Time:
      return "TIME";
    case DataType::Timestamp:
      return "TIMESTAMP";
    case DataType::Text:
      return "TEXT";
    case DataType::Binary:
      return "BLOB";
    case DataType::Unknown:
      break;
  }
  return "";  // no affinity: every value is stored as it comes
}

// The parts of a name as SQL writes it ("PUBLIC.t", "\"My Schema\".\"T\"", [dbo].[T]), each
// without its quotes.
std::vector<std::string> NameParts(std::string_view name) {
  return SplitQuotedName(name, "\"`[");
}

std::string Unquoted(std::string_view name) {
  std::string joined;
  for (const std::string& part : NameParts(name)) {
    if (!joined.empty()) joined += '.';
    joined += part;
  }
  return joined;
}

Timestamp LocalNow() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  Timestamp ts;
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 stand for January 2024.
  ts.date.year = local.tm_year + 1900;
  ts.date.month = static_cast<uint8_t>(local.tm_mon + 1);
  ts.date.day = static_cast<uint8_t>(local.tm_mday);
  ts.time.hour = static_cast<uint8_t>(local.tm_hour);
  ts.time.minute = static_cast<uint8_t>(local.tm_min);
  // tm_sec may reach 60 in a leap second, which is stored as 59.
  ts.time.second = static_cast<uint8_t>(std::min(local.tm_sec, 59));
  return ts;
}

}  // namespace

std::string RejectTableName(std::string_view destination) {
  const std::vector<std::string> parts = NameParts(destination);
  return parts.back().empty() ? Unquoted(destination) : parts.back();
}

// --- RejectFile ---

RejectFile::RejectFile(std::string path) : path_(std::move(path)) {
  const driver::DriverEntry* sqlite = driver::FindDriver("sqlite-3");
  // Fail needs path_, which the initializer list has already set, and it never returns, so sqlite
  // is not null below.
  if (!sqlite) Fail("SQLite is not built in");
  driver::ConnectParams params;
  params.protocol = "sqlite-3";
  params.database = path_;
  params.properties.emplace_back("create", "true");
  try {
    connection_ = sqlite->open(params);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

RejectFile::~RejectFile() {
  try {
    if (connection_ && connection_->inTransaction()) connection_->commit();
  } catch (...) {
    // Commit reports its failures while a move ends; a file closed later has nothing open.
  }
}

RejectTable& RejectFile::Table(std::string_view name) {
  auto& table = tables_[UpperCase(name)];
  if (!table) table = std::make_unique<RejectTable>(*this, UniqueTableName(name));
  return *table;
}

std::unique_ptr<RejectTable> RejectFile::SeparateTable(std::string_view name) {
  return std::make_unique<RejectTable>(*this, Table(name).Name());
}

// The destination's table name alone, without its schema and its quotes, as a person looks
// for it in the file; the schema comes back only where two destinations of this file share
// the name.
std::string RejectFile::UniqueTableName(std::string_view destination) {
  const std::string table = RejectTableName(destination);
  std::string name = table;
  if (usedNames_.count(UpperCase(name))) name = Unquoted(destination);
  for (int n = 2; usedNames_.count(UpperCase(name)); ++n) name = table + "_" + std::to_string(n);
  usedNames_.insert(UpperCase(name));
  return name;
}

void RejectFile::BeginWrite() {
  try {
    // Insert calls this before every row; only the first one opens the transaction and the later
    // ones join it.
    if (!connection_->inTransaction()) connection_->startTransaction();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void RejectFile::Commit() {
  const std::lock_guard lock(writeMutex_);
  try {
    if (connection_->inTransaction()) connection_->commit();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void RejectFile::Fail(std::string_view what) const {
  // Not a DatabaseError: a reject file that cannot take a row must end the move, never
  // pass for one more refused row.
  throw Error("Reject file \"" + path_ + "\": " + std::string(what));
}

// --- RejectTable ---

RejectTable::RejectTable(RejectFile& file, std::string name)
    : file_(file), name_(std::move(name)) {}

void RejectTable::Describe(TDataSet& source) {
  const int count = source.FieldCount();
  if (described_) {
    bool same = static_cast<int>(columns_.size()) == count;
    for (int i = 0; same && i < count; ++i)
      same = SameText(columns_[i], source.Fields(i).FieldName());
    if (!same)
      file_.Fail("the rows refused for " + name_ +
                 " come from a query with other columns than the earlier ones");
    return;
  }
  columns_.clear();
  std::string create = "create table if not exists " + Quoted(name_) + " (";
  std::string names;
  std::string marks;
  for (int i = 0; i < count; ++i) {
    const TField& field = source.Fields(i);
    if (SameText(field.FieldName(), kReasonColumn) || SameText(field.FieldName(), kTimeColumn))
      file_.Fail("the source has a column " + field.FieldName() +
                 ", a name the reject table keeps for itself");
    columns_.push_back(field.FieldName());
    const std::string quoted = Quoted(field.FieldName());
    create += quoted + " " + DeclaredType(field.DataType()) + ", ";
    names += quoted + ", ";
    marks += "?, ";
  }
  create += std::string(kReasonColumn) + " TEXT, " + std::string(kTimeColumn) + " TIMESTAMP)";
  names += std::string(kReasonColumn) + ", " + std::string(kTimeColumn);
  marks += "?, ?";
  try {
    const std::lock_guard lock(file_.WriteMutex());
    auto statement = file_.Connection().createStatement();
    statement->prepare(create);
    statement->execute({});
    // A SELECT of the values rather than a VALUES row: the SQLite driver then stores each
    // value as the value it is, not converted to the type declared for its column, which
    // would refuse what a source without types of its own may hold (a text in an integer
    // column of a SQLite file). The declared types still bring the values that have them
    // back as those types when the file is read.
    insert_ = file_.Connection().createStatement();
    insert_->prepare("insert into " + Quoted(name_) + " (" + names + ") select " + marks);
  } catch (const std::exception& e) {
    file_.Fail("table " + name_ + ": " + e.what());
  }
  row_.resize(columns_.size() + 2);
  described_ = true;
}

Value* RejectTable::KeptRow(size_t slot, size_t width) {
  if (kept_.size() < (slot + 1) * width) kept_.resize((slot + 1) * width);
  return &kept_[slot * width];
}

void RejectTable::Keep(size_t slot, TDataSet& source) {
  const size_t width = static_cast<size_t>(source.FieldCount());
  Value* row = KeptRow(slot, width);
  for (size_t i = 0; i < width; ++i) {
    const TField& field = source.Fields(static_cast<int>(i));
    // A value that could not be read is kept as the null it was read as; the reason names it.
    row[i].assign(field.ValueAsRead());
  }
}

void RejectTable::Keep(size_t slot, size_t width, const Value* values,
                       std::span<const int> columns) {
  Value* row = KeptRow(slot, width);
  for (size_t i = 0; i < width; ++i) {
    if (columns[i] < 0)
      row[i].clear();
    else
      row[i].assign(values[columns[i]]);
  }
}

void RejectTable::Write(TDataSet& source, std::string_view reason) {
  if (failure_) return;
  try {
    Describe(source);
    for (size_t i = 0; i < columns_.size(); ++i)
      row_[i].assign(source.Fields(static_cast<int>(i)).ValueAsRead());
    Insert(nullptr, reason);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void RejectTable::WriteKept(size_t slot, TDataSet& source, std::string_view reason) {
  if (failure_) return;
  try {
    // The source has moved past the row, but its columns are those the row was kept with.
    Describe(source);
    if ((slot + 1) * columns_.size() > kept_.size())
      file_.Fail("the refused row of " + name_ + " was not kept");
    Insert(&kept_[slot * columns_.size()], reason);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void RejectTable::ThrowIfFailed() const {
  if (failure_) std::rethrow_exception(failure_);
}

void RejectTable::Insert(const Value* values, std::string_view reason) {
  const size_t width = columns_.size();
  // Each value goes in as it was read, an exact decimal as its text (see DeclaredType)
  // whatever the column it came from.
  for (size_t i = 0; i < width; ++i) {
    const Value& value = values ? values[i] : row_[i];
    if (value.type() == DataType::Decimal)
      row_[i].setText(value.asText());
    else if (values)
      row_[i].assign(value);
  }
  row_[width].setText(reason);
  row_[width + 1].setTimestamp(LocalNow());
  const std::lock_guard lock(file_.WriteMutex());
  file_.BeginWrite();
  try {
    insert_->execute(row_);
  } catch (const std::exception& e) {
    file_.Fail("table " + name_ + ": " + e.what());
  }
}

// --- RejectBinding ---

RejectBinding::RejectBinding(const TDBMove& mover, RejectFile* file) : file_(file) {
  if (!file_ || !mover.Destination()) return;
  table_ = &file_->Table(mover.Destination()->PSGetTableName());
  table_->Rebind();
}

RejectBinding::~RejectBinding() {
  if (!file_) return;
  try {
    file_->Commit();
  } catch (...) {
    // The move's own failure is what the run reports.
  }
}

void RejectBinding::Finish() {
  if (!file_) return;
  file_->Commit();
  if (table_) table_->ThrowIfFailed();
}

std::exception_ptr RejectBinding::Failure() const {
  return table_ ? table_->Failure() : nullptr;
}

}  // namespace tarlic
