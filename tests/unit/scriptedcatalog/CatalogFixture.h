// An Oracle and an MS SQL Server that are scripted servers, slots connected to them, and a
// run's record of what it switched off whose recovery file goes to a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchDir.h"
#include "ScriptedDriver.h"
#include "dialect/SwitchedOff.h"
#include "slots/DataModule.h"

namespace tarlic::test {

using Rows = std::vector<std::vector<Value>>;
using Texts = std::vector<std::string>;

inline constexpr const char* kOracleUrl = "zdbc:oracle-9i:///ORCL?UID=scott;PWD=tiger";
inline constexpr const char* kMSSQLUrl = "zdbc:mssql://srv/Sales?UID=sa;PWD=pw";
inline constexpr const char* kCurrentSchema =
    "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') from DUAL";

inline ScriptedAnswer OneColumn(const char* name, Rows rows) {
  return ScriptedAnswer::Rows({name}, std::move(rows));
}
inline ScriptedAnswer Integer(int64_t v) {
  return OneColumn("V", {{IntValue(v)}});
}
inline ScriptedAnswer NoRows() {
  return OneColumn("V", {});
}

inline std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oracle_ = ScriptedServer::Register("oracle-9i");
    mssql_ = ScriptedServer::Register("mssql");
  }

  TMoveUnit& Oracle(int32_t n = 1) { return db_.Connect(n, kOracleUrl); }
  TMoveUnit& MSSQL(int32_t n = 2) {
    TMoveUnit& unit = db_.Connect(n, kMSSQLUrl);
    unit.Access = ScriptedMSSQLAccess();
    return unit;
  }

  // What the test switched off through slot n.
  SlotSwitchedOff& Off(int32_t n) { return switched_.Slot(n); }

  ScratchDir recoveryDir_;
  ScopedEnv recoveryEnv_{"TARLIC_RECOVERY_DIR", recoveryDir_.path().string()};
  std::shared_ptr<ScriptedServer> oracle_;
  std::shared_ptr<ScriptedServer> mssql_;
  SwitchedOff switched_;
  TmDB db_;
};

}  // namespace tarlic::test
