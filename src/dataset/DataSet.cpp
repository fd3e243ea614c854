/*
 * Runs one command text through a driver statement and reads its rows forward into a single row
 * buffer that the fields look into. SetCommandText parses the text and builds the parameters; Open
 * or ExecSQL then prepares, binds the values and executes, and Next fetches. The flag
 * keepPrepared_ decides whether the statement outlives the end of the rows. The connection must be
 * open before anything is prepared, and its closing takes the statement away from here.
 */
#include "dataset/DataSet.h"

#include "dataset/CustomConnection.h"
#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

const TDataSetClass TDataSet::ClassInfo{"TDataSet", nullptr};

namespace {

// A statement text as it may appear in a message: long texts are cut.
std::string ShortText(std::string_view sql) {
  // A 250-byte text comes out as its first 200 bytes plus three dots.
  sql = Trim(sql);
  if (sql.size() <= 200) return std::string(sql);
  return std::string(sql.substr(0, 200)) + "...";
}

}  // namespace

TDataSet::TDataSet(TCustomConnection* connection) {
  SetConnection(connection);
}

TDataSet::~TDataSet() {
  ReleaseStatements();
  if (connection_) connection_->UnregisterClient(this);
}

void TDataSet::SetConnection(TCustomConnection* connection) {
  if (connection == connection_) return;
  // The statement belongs to the old connection, so it goes before the binding changes.
  ReleaseStatements();
  if (connection_) connection_->UnregisterClient(this);
  connection_ = connection;
  if (connection_) connection_->RegisterClient(this);
}

void TDataSet::SetCommandText(std::string_view sql) {
  ReleaseStatements();
  commandText_.assign(sql.data(), sql.size());
  // Fields were given addresses inside row_, so they are dropped before the buffer is.
  fields_.clear();
  row_.clear();
  params_.Clear();
  if (paramCheck_) {
    parsed_ = ParseSqlPlaceholders(commandText_);
  } else {
    parsed_.driverText = commandText_;
    parsed_.placeholders.clear();
  }
  // Repeated names share one parameter, while each "?" gets its own: ":x, :X, ?, ?" yields three
  // parameters, x and two unnamed ones.
  for (const std::string& name : parsed_.placeholders)
    if (name.empty() || !params_.FindParam(name)) params_.CreateParam(DataType::Unknown, name);
  binding_.Reset();
}

void TDataSet::SetParamCheck(bool on) {
  if (on == paramCheck_) return;
  paramCheck_ = on;
  // Works on a copy because SetCommandText overwrites commandText_. Parsing again also discards
  // parameter values set so far.
  const std::string text = commandText_;
  SetCommandText(text);
}

TCustomConnection& TDataSet::RequireConnection() const {
  if (!connection_) throw Error(std::string(ClassName()) + ": the dataset has no connection");
  return *connection_;
}

void TDataSet::Prepare() {
  PrepareStatement();
  // Set only once preparing has succeeded; a failed Prepare leaves the flag as it was.
  keepPrepared_ = true;
}

// Shared by Open, DescribeFields and Prepare; it leaves keepPrepared_ alone, so a statement
// prepared here alone remains transient. If prepare throws, prepared_ stays false and the next
// call tries again.
void TDataSet::PrepareStatement() {
  if (prepared_) return;
  if (Trim(parsed_.driverText).empty())
    throw Error(std::string(ClassName()) + ": the command text is empty");
  driver::Connection& driver = RequireConnection().Driver();
  if (!statement_) statement_ = driver.createStatement();
  statement_->prepare(parsed_.driverText);
  prepared_ = true;
}

void TDataSet::Unprepare() {
  ReleaseStatements();
}

// Unlike Close, this gives up even a statement kept by Prepare. Fields and parameters stay, and
// calling it again with nothing held does no harm.
void TDataSet::ReleaseStatements() {
  if (statement_ && statement_->cursorOpen()) statement_->closeCursor();
  active_ = false;
  eof_ = true;
  rowFailure_ = nullptr;
  prepared_ = false;
  keepPrepared_ = false;
  statement_.reset();
}

void TDataSet::ReleaseTransientStatement() {
  // Leaves active_ untouched: a dataset that has read its last row is still open, though its
  // statement may be gone.
  if (keepPrepared_ || !statement_) return;
  if (statement_->cursorOpen()) statement_->closeCursor();
  prepared_ = false;
  statement_.reset();
}

void TDataSet::BuildFields(const std::vector<driver::ColumnInfo>& columns) {
  bool same = fields_.size() == columns.size();
  for (size_t i = 0; same && i < columns.size(); ++i) same = fields_[i]->Describes(columns[i]);
  // Unchanged columns keep their TField objects, so pointers held by callers stay valid across a
  // reopen.
  if (same) return;
  fields_.clear();
  row_.clear();
  // Sized once before the fields are made, because each receives the address of its slot and a
  // later reallocation would leave it dangling.
  row_.resize(columns.size());
  fields_.reserve(columns.size());
  for (size_t i = 0; i < columns.size(); ++i)
    fields_.push_back(
        std::make_unique<TField>(columns[i], static_cast<int>(i), &row_[i], &rowFailure_));
}

bool TDataSet::Fetch() {
  rowFailure_ = nullptr;
  try {
    return statement_->fetch(row_);
  } catch (const ConversionError&) {
    if (!keepsUnreadableRows_) throw;
    // The driver has read the row's other values and stays on course for the next row.
    rowFailure_ = std::current_exception();
    // Reports a row, not the end, so reading continues past it.
    return true;
  }
}

void TDataSet::Open() {
  if (active_) return;
  PrepareStatement();
  // Checked between prepare and execute, so an INSERT passed to Open raises without having run.
  if (statement_->columns().empty())
    throw Error(std::string(ClassName()) +
                ": the statement returns no rows and cannot be opened: " + ShortText(commandText_));
  const std::span<const Value> values = binding_.Bind(parsed_.placeholders, params_);
  statement_->execute(values);
  BuildFields(statement_->columns());
  active_ = true;
  eof_ = false;
  steppedPast_ = false;
  try {
    eof_ = !Fetch();
  } catch (...) {
    // A failed first fetch must not leave the dataset marked open.
    Close();
    throw;
  }
  if (eof_) ReleaseTransientStatement();
}

void TDataSet::DescribeFields() {
  if (active_) return;
  PrepareStatement();
  if (statement_->columns().empty())
    throw Error(std::string(ClassName()) +
                ": the statement returns no rows and cannot be opened: " + ShortText(commandText_));
  BuildFields(statement_->columns());
  ReleaseTransientStatement();
}

void TDataSet::Close() {
  if (statement_ && statement_->cursorOpen()) statement_->closeCursor();
  active_ = false;
  eof_ = true;
  rowFailure_ = nullptr;
  ReleaseTransientStatement();
}

void TDataSet::Next() {
  if (!active_) throw Error(std::string(ClassName()) + ": the dataset is not open");
  // Must precede Fetch, since statement_ may already be released at the end of the rows.
  if (eof_) return;
  // Set before fetching, so stepping off the only row of a one-row result counts too.
  steppedPast_ = true;
  eof_ = !Fetch();
  if (eof_) ReleaseTransientStatement();
}

TField& TDataSet::Fields(int index) {
  if (index < 0 || index >= FieldCount())
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
  return *fields_[index];
}

TField* TDataSet::FindField(std::string_view name) {
  for (auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) {
  if (TField* f = FindField(name)) return *f;
  throw Error(std::string(ClassName()) + ": Field '" + std::string(name) + "' not found");
}

int64_t TDataSet::ExecSQL() {
  // Ends any open cursor first; a kept statement survives this, and Prepare then finds it ready.
  Close();
  Prepare();  // a command run once is usually run again: it stays prepared
  const std::span<const Value> values = binding_.Bind(parsed_.placeholders, params_);
  int64_t affected = statement_->execute(values);
  // A negative count is how the driver reports a command that returns rows.
  if (affected < 0) {
    statement_->closeCursor();
    affected = 0;
  }
  rowsAffected_ = affected;
  return affected;
}

void TDataSet::ExecBatch(std::span<const Value> rows, std::vector<driver::BatchOutcome>& outcomes) {
  outcomes.clear();
  Close();
  Prepare();  // a batch is run again and again: it stays prepared
  const driver::ParamRows bound = binding_.BindRows(parsed_.placeholders, params_, rows);
  statement_->executeBatch(bound, outcomes);
  // Sums accepted rows only: outcomes of 1, refused and 1 give 2.
  rowsAffected_ = 0;
  for (const driver::BatchOutcome& outcome : outcomes)
    if (outcome.ok()) rowsAffected_ += outcome.rowsAffected;
}

driver::Statement* TDataSet::DirectStatement() {
  Close();
  Prepare();
  // Even when null is returned, the command stays prepared.
  return binding_.Direct(parsed_.placeholders, params_) ? statement_.get() : nullptr;
}

void TDataSet::RaiseNotSupported(const char* operation) const {
  throw Error(std::string(ClassName()) + ": " + operation +
              " is not supported; rows are written through statements");
}

bool TDataSet::Locate(std::string_view, std::span<const Value>) {
  // This call never returns, so no result is needed after it.
  RaiseNotSupported("Locate");
}
void TDataSet::Edit() {
  RaiseNotSupported("Edit");
}
void TDataSet::Append() {
  RaiseNotSupported("Append");
}
void TDataSet::Post() {
  RaiseNotSupported("Post");
}
void TDataSet::Delete() {
  RaiseNotSupported("Delete");
}

std::string TDataSet::PSGetTableName() const {
  return TableNameFromSql(commandText_);
}

// Judged by the first keyword alone; a word not listed, such as MERGE, gives ctQuery.
TCommandType TDataSet::PSGetCommandType() const {
  const std::string word = FirstSqlKeyword(commandText_);
  if (word.empty()) return TCommandType::ctUnknown;
  if (word == "SELECT" || word == "WITH") return TCommandType::ctSelect;
  if (word == "INSERT") return TCommandType::ctInsert;
  if (word == "UPDATE") return TCommandType::ctUpdate;
  if (word == "DELETE") return TCommandType::ctDelete;
  if (word == "CREATE" || word == "ALTER" || word == "DROP" || word == "RECREATE")
    return TCommandType::ctDDL;
  return TCommandType::ctQuery;
}

int64_t TDataSet::PSExecuteStatement(std::string_view sql, TParams* params,
                                     std::unique_ptr<TDataSet>* resultSet) {
  TCustomConnection& connection = RequireConnection();
  // A one-off statement: released right after, so that it holds no lock on what it names.
  std::unique_ptr<driver::Statement> statement = connection.Driver().createStatement();
  ParsedSql parsed;
  if (params) {
    parsed = ParseSqlPlaceholders(sql);
  } else {
    parsed.driverText.assign(sql.data(), sql.size());
  }
  statement->prepare(parsed.driverText);
  if (resultSet && !statement->columns().empty()) {
    // The first statement only showed that the text returns rows; it is released before the reader
    // prepares its own.
    statement.reset();
    auto reader = std::make_unique<TDataSet>(&connection);
    // Has to come before SetCommandText, so that colons in the text are not parsed as parameters.
    if (!params) reader->SetParamCheck(false);
    reader->SetCommandText(sql);
    // Has to follow SetCommandText, which clears the parameters.
    if (params) reader->Params().Assign(*params);
    reader->Open();
    *resultSet = std::move(reader);
    return 0;
  }
  std::span<const Value> values;
  ParamBinding binding;
  if (params) values = binding.Bind(parsed.placeholders, *params);
  int64_t affected = statement->execute(values);
  if (affected < 0) {
    statement->closeCursor();
    affected = 0;
  }
  return affected;
}

// An unbound dataset answers false here, whereas starting or ending a transaction raises.
bool TDataSet::PSInTransaction() const {
  return connection_ && connection_->InTransaction();
}

void TDataSet::PSStartTransaction() {
  RequireConnection().StartTransaction();
}

void TDataSet::PSEndTransaction(bool commit) {
  if (commit)
    RequireConnection().Commit();
  else
    RequireConnection().Rollback();
}

}  // namespace tarlic
