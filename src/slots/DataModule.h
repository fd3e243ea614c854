// The data module: the numbered connection slots that every database statement works on.
// Connection n of a script is slot n; slots are created by the first connect of their number
// and live until the data module ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/AccessClass.h"
#include "dataset/Value.h"
#include "slots/PreparedQueries.h"

namespace tarlic {

class TDataSet;
class TCustomConnection;
class TDBAMove;
class TDBMove;
class TDBAccess;
using TDBAccessClass = const TDBAccess*;
enum TServerKind : int32_t;
class TmDB;
struct SlotSwitchedOff;  // dialect/SwitchedOff.h

// One connection slot. A slot starts not connected; every operation on a slot that is not
// connected gives a neutral result instead of failing.
class TMoveUnit {
 public:
  TMoveUnit();
  // A slot of the data module: when it disconnects, the movers of the module's other slots
  // let go of its destination dataset.
  explicit TMoveUnit(TmDB& owner);
  ~TMoveUnit();
  TMoveUnit(const TMoveUnit&) = delete;
  TMoveUnit& operator=(const TMoveUnit&) = delete;

  // Opens the connection that `connectString` names, closing any earlier one first; a
  // login replaces the user and password of the string.
  void Connect(const std::string& connectString, const std::optional<TLogin>& login);
  void Disconnect();
  bool Connected() const { return Connection != nullptr; }
  // What the slot connected with, for connections opened like its own (packet workers).
  const std::string& ConnectString() const { return connectString_; }
  const std::optional<TLogin>& Login() const { return login_; }

  TServerKind ServerKind() const;
  // Start / end the connection's transaction; false (doing nothing) while not connected.
  bool StartTransaction();
  bool EndTransaction(bool commit);

  // Runs a statement that returns no rows; remembers it as LastSQL even when not connected.
  int64_t ExecSQL(const std::string& sql);
  // Opens ToolQuery on `sql` and hands it out; false while not connected.
  bool OpenQuery(const std::string& sql, TDataSet*& dataSet);
  // Gives the source dataset a new query text and opens it; nothing while not connected.
  void SetSelect(const std::string& sql);
  // A new prepared query on the slot's connection (the caller owns it); null while not
  // connected.
  std::unique_ptr<TDataSet> PrepareQuery(const std::string& sql);

  // Server catalogue.
  std::string GetCurrentSchema();
  bool IsView(const std::string& owner, const std::string& view);
  std::string GetUniqueKeyFields(const std::string& table);
  // Maintenance around a move (triggers, foreign keys, generators). What is switched is
  // recorded in, and switched on again from, `off`: the run's record of this slot.
  void SwitchConstraint(SlotSwitchedOff& off, const std::string& name, bool enable);
  void SwitchTrigger(SlotSwitchedOff& off, const std::string& trigger, const std::string& table,
                     bool enable);
  void GetGenerators(std::vector<std::string>& list);
  int64_t GetGeneratorValue(const std::string& name);
  bool SetGenerator(const std::string& name, int64_t value);

  // Fields, in the order the data module keeps them.
  std::unique_ptr<TDataSet> ToolQuery;
  std::unique_ptr<TCustomConnection> Connection;
  TDBAccessClass Access = nullptr;
  std::unique_ptr<TDataSet> SourceData;
  std::unique_ptr<TDataSet> DestData;
  std::unique_ptr<TDBAMove> Mover;
  std::string LastSQL;

 private:
  TmDB* owner_ = nullptr;
  std::string connectString_;
  std::optional<TLogin> login_;
};

// A destination table as a move names it: `sql`, the text its statements carry, and
// `catalog`, the name the destination's catalogue queries (its unique key) find it by.
struct TMoveTable {
  std::string sql;
  std::string catalog;
};

class TmDB {
 public:
  TmDB();
  ~TmDB();
  TmDB(const TmDB&) = delete;
  TmDB& operator=(const TmDB&) = delete;

  // The slot of connection `n`; raises "Неверный номер подключения" when it has none.
  TMoveUnit& GetMoveUnit(int32_t n);
  // The slot of connection `n`, or null when `n` is out of range or its entry is empty;
  // for the walks over all slots, which pass over the empty entries.
  TMoveUnit* FindMoveUnit(int32_t n);
  // Highest connection number ever connected (empty entries included).
  int32_t MoveUnitCount() const { return static_cast<int32_t>(units_.size()); }
  // Creates slot `n` (1..9) when needed and connects it; a login replaces the user and
  // password of the string.
  TMoveUnit& Connect(int32_t n, const std::string& connectString);
  TMoveUnit& Connect(int32_t n, const std::string& connectString,
                     const std::optional<TLogin>& login);
  // Readies the mover of slot `sourceN` to move into table `tableName` of slot `destN`;
  // null when the destination slot is not connected. The mover writes the column and key
  // names as the destination's server reads them; the table goes as given.
  TDBMove* PrepareMove(int32_t sourceN, int32_t destN, const std::string& tableName);
  TDBMove* PrepareMove(int32_t sourceN, int32_t destN, const TMoveTable& table);
  // Sets each named parameter of `dataSet`; raises for a name it does not have.
  void SetParams(TDataSet* dataSet, const std::vector<std::string>& names,
                 const std::vector<Value>& values);
  // Clears the Destination of every mover that points at `destination`: a slot's
  // destination dataset goes when the slot disconnects, and a mover must not use it until
  // the next PrepareMove.
  void ForgetDestination(const TDataSet* destination);

  // Queries registered by PrepareSelect, for the whole run.
  TPreparedQueries PreparedQueries;

 private:
  std::vector<std::unique_ptr<TMoveUnit>> units_;  // entry 0 is connection 1
};

}  // namespace tarlic
