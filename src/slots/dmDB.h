// The data module: the numbered connection slots that every database statement works on.
// Connection n of a script is slot n; slots are created by the first connect of their number
// and live until the data module ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "slots/PreparedQueries.h"

namespace tarlic {

// The mover settings a slot keeps for moves out of its connection. The batch mover itself
// arrives with the move engine; until then a slot carries what the script can already set.
struct TMoverSettings {
  int32_t CommitCount = 100;
  bool UseSQL = true;
};

// One connection slot. A slot starts not connected; every operation on a slot that is not
// connected gives a neutral result instead of failing.
class TMoveUnit {
 public:
  TMoveUnit();
  ~TMoveUnit();
  TMoveUnit(const TMoveUnit&) = delete;
  TMoveUnit& operator=(const TMoveUnit&) = delete;

  // Opens the connection that `connectString` names, closing any earlier one first.
  void Connect(const std::string& connectString);
  void Disconnect();
  bool Connected() const { return false; }

  // Start / end the connection's transaction; false (doing nothing) while not connected.
  bool StartTransaction();
  bool EndTransaction(bool commit);

  // Runs a statement that returns no rows; remembers it as LastSQL even when not connected.
  int64_t ExecSQL(const std::string& sql);
  // Gives the source dataset a new query text and opens it; nothing while not connected.
  void SetSelect(const std::string& sql);

  std::unique_ptr<TMoverSettings> Mover;
  std::vector<std::string> SwitchedConstraints;  // name=value entries
  std::string LastSQL;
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
  // Creates slot `n` (1..9) when needed and connects it.
  TMoveUnit& Connect(int32_t n, const std::string& connectString);

  // Queries registered by PrepareSelect, for the whole run.
  TPreparedQueries PreparedQueries;

 private:
  std::vector<std::unique_ptr<TMoveUnit>> units_;  // entry 0 is connection 1
};

// The connect string as it may appear in a message: any password it carries is left out.
std::string ConnectStringWithoutPassword(const std::string& connectString);

}  // namespace tarlic
