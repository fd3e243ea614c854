// The access classes: one stateless object per component family, reached through a class
// reference (a pointer to its single instance) and called through virtual operations, so
// that a derived access class can fall back to the operation of TDBAccess. The registry
// keeps them in the order in which connect strings are offered to them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/Component.h"
#include "dataset/CustomConnection.h"
#include "dataset/DataSet.h"
#include "dataset/DataSetClass.h"
#include "dataset/Params.h"
#include "dataset/ServerKind.h"

namespace tarlic {

enum TDataSetKind : uint8_t {
  dkNone = 0,
  dkTable = 1,
  dkQuery = 2,
  dkStoredProc = 3,
  dkCursor = 4,
};

enum TAccessCapability : uint8_t {
  acNamedParams = 0,
};

// A set of capabilities held in one byte; bit n is capability n.
class TAccessCapabilities {
 public:
  constexpr TAccessCapabilities() = default;
  constexpr TAccessCapabilities(std::initializer_list<TAccessCapability> items) {
    for (TAccessCapability c : items) bits_ |= static_cast<uint8_t>(1u << c);
  }
  constexpr bool Contains(TAccessCapability c) const { return (bits_ >> c) & 1u; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint8_t Bits() const { return bits_; }
  friend constexpr bool operator==(TAccessCapabilities, TAccessCapabilities) = default;

 private:
  uint8_t bits_ = 0;
};

// A user name and password given apart from the connect string (Connect2 path user
// password). They win over what the string names, so that a password holding ";", "?" or
// "=" logs in as typed: the text of the string cannot carry such a password whole.
struct TLogin {
  std::string User;
  std::string Password;
};

class TDBAccess;
// An access class: the class reference that slots and movers keep.
using TDBAccessClass = const TDBAccess*;

// Serves every dataset through its provider operations; opens no connections.
class TDBAccess {
 public:
  virtual ~TDBAccess() = default;
  TDBAccess(const TDBAccess&) = delete;
  TDBAccess& operator=(const TDBAccess&) = delete;

  static TDBAccessClass Class();
  virtual const char* ClassName() const { return "TDBAccess"; }

  // What slots and movers ask of a dataset whatever its driver; an access class overrides
  // what its driver family does differently. A component is a connection or a dataset.
  virtual const TDataSetClass* DataSetClass() const;
  virtual TServerKind GetServerKind(TComponent* component) const;
  virtual TDataSetKind GetDataSetKind(TDataSet* dataSet) const;
  // A new dataset bound to the connection of `connection` (a connection or a dataset); the
  // caller owns it. Null for a kind this class does not create.
  virtual std::unique_ptr<TDataSet> CreateDataSet(TComponent* connection, TDataSetKind kind) const;
  // A new open connection, or null when the string is not meant for this class. Failures
  // while opening raise, after the half-built connection is freed. A login, when given,
  // replaces the user and password of the string.
  virtual std::unique_ptr<TCustomConnection> CreateConnection(
      const std::string& connectString, const std::optional<TLogin>& login) const;
  std::unique_ptr<TCustomConnection> CreateConnection(const std::string& connectString) const {
    return CreateConnection(connectString, std::nullopt);
  }
  virtual int64_t ExecuteStatement(TDataSet* dataSet, std::string_view sql, TParams* params,
                                   std::unique_ptr<TDataSet>* resultSet) const;
  virtual int64_t Execute(TDataSet* dataSet) const;
  // Whether the driver behind `dataSet` sends a batch in fewer round trips than its rows
  // (array binding, a pipeline) rather than running the plain loop: its open connection's
  // answer (driver::Connection::batchesNatively); false while not connected.
  virtual bool BatchesNatively(TDataSet* dataSet) const;
  // Rows per batch of plain appends that suit the driver behind `dataSet`; 0: no preference.
  virtual size_t AppendBatchRows(TDataSet* dataSet) const;
  virtual std::string GetCommandText(TDataSet* dataSet) const;
  virtual void SetCommandText(TDataSet* dataSet, std::string_view text) const;
  virtual void StartTransaction(TComponent* component) const;
  virtual void EndTransaction(TComponent* component, bool commit) const;
  virtual bool InTransaction(TComponent* component) const;
  virtual void SetParams(TDataSet* dataSet, const TParams* params) const;
  virtual TParams* GetParams(TDataSet* dataSet) const;
  virtual void Prepare(TDataSet* dataSet) const;
  virtual TAccessCapabilities Capabilities(TDataSet* dataSet = nullptr) const;

 protected:
  TDBAccess() = default;
};

// The ordered list of access classes.
class TAccessRegistry {
 public:
  // Inserts `access` before the first registered class whose family contains its family
  // (so narrower families stand first, and of two classes of one family the later one);
  // appends it when there is none.
  void RegisterAccessClass(TDBAccessClass access);
  // The first class whose family contains `dataSetClass`; null when none does.
  TDBAccessClass FindAccessClass(const TDataSetClass* dataSetClass) const;
  // Offers the string to each class in order. True with the accepting class and its open
  // connection; false with both null. A class's exception ends the walk and propagates.
  bool CreateAccessConnection(const std::string& connectString, TDBAccessClass& access,
                              std::unique_ptr<TCustomConnection>& connection,
                              const std::optional<TLogin>& login = std::nullopt) const;

  const std::vector<TDBAccessClass>& Classes() const { return classes_; }

 private:
  std::vector<TDBAccessClass> classes_;
};

// The process-wide registry. Its first use registers the built-in classes as start-up
// would: TDBAccess, TZAccess, TExprAccess, which gives the order TZAccess, TExprAccess,
// TDBAccess.
TAccessRegistry& AccessRegistry();

void RegisterAccessClass(TDBAccessClass access);
TDBAccessClass FindAccessClass(const TDataSetClass* dataSetClass);
inline TDBAccessClass FindAccessClass(const TDataSet& dataSet) {
  return FindAccessClass(dataSet.ClassType());
}
bool CreateAccessConnection(const std::string& connectString, TDBAccessClass& access,
                            std::unique_ptr<TCustomConnection>& connection,
                            const std::optional<TLogin>& login = std::nullopt);

}  // namespace tarlic
