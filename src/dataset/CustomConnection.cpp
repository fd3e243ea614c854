/*
 * Owns the driver connection and bounds its lifetime. Open fills driver_, Close empties it after
 * the bound datasets drop their statements, and the transaction calls reach it through Driver(),
 * which raises when closed. Datasets enter and leave clients_ themselves, so the list holds
 * pointers it does not own.
 */
#include "dataset/CustomConnection.h"

#include <algorithm>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"

namespace tarlic {

TCustomConnection::~TCustomConnection() {
  Close();
  // Datasets that outlive their connection become unbound instead of dangling.
  for (TDataSet* ds : clients_) ds->connection_ = nullptr;
}

void TCustomConnection::Open() {
  if (driver_) return;
  driver_ = DoConnect();
  if (!driver_) throw Error("The driver returned no connection");
}

void TCustomConnection::Close() {
  if (!driver_) return;
  // ReleaseStatements does not unregister the dataset, so clients_ stays unchanged during the loop
  // and bindings survive a later Open.
  for (TDataSet* ds : clients_) ds->ReleaseStatements();
  driver_.reset();
}

driver::Connection& TCustomConnection::Driver() const {
  if (!driver_) throw Error("The connection is not open");
  return *driver_;
}

void TCustomConnection::StartTransaction() {
  driver::Connection& d = Driver();
  if (d.inTransaction()) throw Error("A transaction is already active on this connection");
  d.startTransaction();
}

void TCustomConnection::Commit() {
  driver::Connection& d = Driver();
  if (d.inTransaction()) d.commit();
}

void TCustomConnection::Rollback() {
  driver::Connection& d = Driver();
  if (d.inTransaction()) d.rollback();
}

// Answers false on a closed connection, where Commit and Rollback raise.
bool TCustomConnection::InTransaction() const {
  return driver_ && driver_->inTransaction();
}

void TCustomConnection::RegisterClient(TDataSet* dataSet) {
  clients_.push_back(dataSet);
}

void TCustomConnection::UnregisterClient(TDataSet* dataSet) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), dataSet), clients_.end());
}

}  // namespace tarlic
