// The dataset: a statement text with its parameters, run on a connection, read forward row
// by row through its fields. It also offers the provider operations that the access
// classes and the mover rely on (table name, SQL support, executing a text with
// parameters, transactions). The component families derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Component.h"
#include "dataset/DataSetClass.h"
#include "dataset/Driver.h"
#include "dataset/Field.h"
#include "dataset/ParamBinding.h"
#include "dataset/Params.h"
#include "dataset/SqlText.h"

namespace tarlic {

class TCustomConnection;

enum class TCommandType : uint8_t {
  ctUnknown,
  ctQuery,
  ctTable,
  ctStoredProc,
  ctSelect,
  ctInsert,
  ctUpdate,
  ctDelete,
  ctDDL,
};

class TDataSet : public TComponent {
 public:
  static const TDataSetClass ClassInfo;

  explicit TDataSet(TCustomConnection* connection = nullptr);
  ~TDataSet() override;

  virtual const TDataSetClass* ClassType() const { return &ClassInfo; }
  const char* ClassName() const { return ClassType()->ClassName; }

  TCustomConnection* Connection() const { return connection_; }
  // Rebinds the dataset (closing it and releasing its statement first).
  void SetConnection(TCustomConnection* connection);

  // --- command ---
  const std::string& CommandText() const { return commandText_; }
  // Closes the dataset, drops the prepared statement and derives the parameters from the
  // text: one per distinct ":name" (letter case ignored), one per "?".
  void SetCommandText(std::string_view sql);
  // Off: the text goes to the server as written, without placeholders (for texts in which a
  // colon means something else, such as procedure bodies).
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool on);
  TParams& Params() { return params_; }

  // Prepares the statement on the server (nothing when prepared). The statement then stays
  // prepared, across Close and Open, until the text or the connection changes. Without it,
  // a statement that Open prepared is released again at Close or at the end of the rows:
  // on Firebird a prepared statement keeps its tables in use, and DDL on them would fail.
  void Prepare();
  void Unprepare();
  bool Prepared() const { return prepared_; }

  // --- reading ---
  // Runs the command with the current parameter values and positions on the first row.
  // A command that returns no rows raises, before anything is executed.
  void Open();
  void Close();
  // Prepares the command and makes its fields from the result columns the server
  // describes, without running it: for a caller that needs a table's columns, not its
  // rows (a "where (1 = 2)" select still scans the whole table on some servers). The
  // dataset stays closed.
  void DescribeFields();
  bool Active() const { return active_; }
  bool Eof() const { return eof_; }
  // Whether Next has stepped past a row since Open: an open dataset at its end that has was
  // read by someone, not empty from the start.
  bool SteppedPast() const { return steppedPast_; }
  void Next();
  // Off (as a dataset starts): a row with a value that the driver cannot read makes Open or
  // Next raise the driver's ConversionError. On (a mover's source, which makes such a row
  // its problem and goes on): the dataset stands on the row all the same, with RowFailure
  // set.
  void SetKeepsUnreadableRows(bool on) { keepsUnreadableRows_ = on; }
  // Why the current row could not be read whole (a ConversionError naming the column and
  // its value); null for a row read whole. Its fields then raise it, except ValueAsRead.
  const std::exception_ptr& RowFailure() const { return rowFailure_; }
  bool IsUniDirectional() const { return true; }  // no dataset here scrolls backwards

  // Fields exist from Open until the text changes or an Open finds other columns; they
  // survive Close, so that holders of a field pointer may still read its description.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index);
  TField* FindField(std::string_view name);    // letter case ignored; null when absent
  TField& FieldByName(std::string_view name);  // raises "Field '<name>' not found"

  // Runs the command as a statement with the current parameter values; rows affected (0 for
  // a command that returns rows, whose cursor is closed at once).
  int64_t ExecSQL();
  int64_t RowsAffected() const { return rowsAffected_; }
  // Runs the command, which returns no rows, once per row of `rows`: one value per
  // parameter for each row, in the order of Params(). One outcome per row run goes to
  // `outcomes`, as driver::Statement::executeBatch leaves them (a row the server refuses
  // does not stop the rows after it; a wider failure ends the batch at its row). The
  // parameters' own values are left as they were.
  void ExecBatch(std::span<const Value> rows, std::vector<driver::BatchOutcome>& outcomes);

  // The prepared driver statement of a command whose parameters are its placeholders one
  // for one, in order (as the mover's statements are), for a caller that sends many rows
  // of parameter values straight to it; null for any other command. Valid until the text,
  // the parameters or the connection change.
  driver::Statement* DirectStatement();

  // Change notifications: nothing here watches a dataset, so these only count.
  void DisableControls() { ++disabledControls_; }
  void EnableControls() {
    if (disabledControls_ > 0) --disabledControls_;
  }
  bool ControlsDisabled() const { return disabledControls_ > 0; }

  // --- record editing: not offered; writes go through statements ---
  virtual bool Locate(std::string_view keyFields, std::span<const Value> keyValues);
  virtual void Edit();
  virtual void Append();
  virtual void Post();
  virtual void Delete();

  // --- provider operations ---
  virtual std::string PSGetTableName() const;
  virtual bool PSIsSQLSupported() const { return true; }
  virtual TCommandType PSGetCommandType() const;
  virtual std::string PSGetCommandText() const { return commandText_; }
  virtual void PSSetCommandText(std::string_view text) { SetCommandText(text); }
  TParams* PSGetParams() { return &params_; }
  void PSSetParams(const TParams& params) { params_.Assign(params); }
  // Runs `sql` on the dataset's connection as a statement of its own. With `params` its
  // placeholders take their values; without, the text goes to the server as written. When
  // `resultSet` is given and the text returns rows, a new open dataset reading them is put
  // there and 0 returned; otherwise the rows affected (0 for a text that returns rows).
  int64_t PSExecuteStatement(std::string_view sql, TParams* params,
                             std::unique_ptr<TDataSet>* resultSet = nullptr);
  // Runs the dataset's own command; rows affected.
  int64_t PSExecute() { return ExecSQL(); }
  bool PSInTransaction() const;
  void PSStartTransaction();
  void PSEndTransaction(bool commit);

 protected:
  [[noreturn]] void RaiseNotSupported(const char* operation) const;
  TCustomConnection& RequireConnection() const;

 private:
  friend class TCustomConnection;
  // Called by the connection before it closes: cursor and statement go.
  void ReleaseStatements();
  void PrepareStatement();
  // After the last row or a Close: gives up a statement that only Open prepared.
  void ReleaseTransientStatement();
  void BuildFields(const std::vector<driver::ColumnInfo>& columns);
  // The driver's fetch into the row buffer; false at the end of the rows.
  bool Fetch();

  TCustomConnection* connection_ = nullptr;
  std::string commandText_;
  bool paramCheck_ = true;
  ParsedSql parsed_;
  TParams params_;
  ParamBinding binding_;
  std::unique_ptr<driver::Statement> statement_;
  bool prepared_ = false;
  bool keepPrepared_ = false;  // prepared on request (Prepare, ExecSQL), not only by Open
  bool active_ = false;
  bool eof_ = true;
  int64_t rowsAffected_ = 0;
  std::vector<Value> row_;
  bool keepsUnreadableRows_ = false;
  bool steppedPast_ = false;
  std::exception_ptr rowFailure_;  // of the current row
  std::vector<std::unique_ptr<TField>> fields_;
  int disabledControls_ = 0;
};

}  // namespace tarlic
