// A connection component: owns the driver connection and knows the datasets bound to it,
// so that closing or destroying the connection first releases their statements (a driver
// statement must never outlive its connection).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/Component.h"
#include "dataset/Driver.h"

namespace tarlic {

class TDataSet;

class TCustomConnection : public TComponent {
 public:
  ~TCustomConnection() override;

  bool Connected() const { return driver_ != nullptr; }
  // Opens the connection (nothing when it is open already).
  void Open();
  // Releases the statements of every bound dataset, then the driver connection. An open
  // explicit transaction is rolled back by the driver.
  void Close();

  // The open driver connection; raises when the connection is closed.
  driver::Connection& Driver() const;

  // Transaction model: a new connection commits every statement by itself;
  // StartTransaction opens an explicit read-committed transaction and Commit/Rollback end
  // it, returning to auto-commit. Explicit transactions do not nest: starting one inside
  // another raises. Ending one when none is open does nothing, as nothing is pending.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Where the settings say the connection leads: the server (empty: this machine or an
  // embedded engine) and the database. nullopt when the settings cannot tell.
  struct Place {
    std::string host;
    std::string database;
  };
  virtual std::optional<Place> Where() const { return std::nullopt; }

 protected:
  // Opens the driver connection; raises on failure.
  virtual std::unique_ptr<driver::Connection> DoConnect() = 0;

 private:
  friend class TDataSet;
  void RegisterClient(TDataSet* dataSet);
  void UnregisterClient(TDataSet* dataSet);

  std::unique_ptr<driver::Connection> driver_;
  std::vector<TDataSet*> clients_;
};

}  // namespace tarlic
