// A connection slot on a fresh embedded Firebird database in a scratch folder, with helpers
// that run statements through the slot and read whole results as text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "ScratchDir.h"
#include "dataset/DataSet.h"
#include "dialect/SwitchedOff.h"
#include "slots/DataModule.h"
#include "util/Strings.h"

namespace tarlic::test {

using Texts = std::vector<std::string>;

class FirebirdSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four slashes: an empty host (the embedded engine), then the absolute path.
    unit_ = &db_.Connect(
        2, "zdbc:firebird-3.0:////" + dir_.File("catalog.fdb") + "?UID=SYSDBA;create=true");
  }

  TMoveUnit& Unit() { return *unit_; }
  // What the test switched off through the slot.
  SlotSwitchedOff& Off() { return switched_.Slot(2); }

  void Exec(const std::string& sql) { unit_->ExecSQL(sql); }

  // Every row of a query, its columns trimmed and joined by "|".
  Texts Rows(const std::string& sql) {
    TDataSet* query = nullptr;
    Texts rows;
    EXPECT_TRUE(unit_->OpenQuery(sql, query)) << sql;
    for (; !query->Eof(); query->Next()) {
      std::string row;
      for (int i = 0; i < query->FieldCount(); ++i) {
        if (i > 0) row += '|';
        row += std::string(Trim(query->Fields(i).AsString()));
      }
      rows.push_back(row);
    }
    query->Close();
    return rows;
  }

  std::string Scalar(const std::string& sql) {
    const Texts rows = Rows(sql);
    return rows.empty() ? "(no row)" : rows.front();
  }

  static std::string Message(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  ScratchDir dir_;
  // What a test leaves switched off is written down beside its database, not in the
  // folder the tests run in.
  ScopedEnv recoveryDir_{"TARLIC_RECOVERY_DIR", dir_.path().string()};
  SwitchedOff switched_;
  TmDB db_;
  TMoveUnit* unit_ = nullptr;
};

}  // namespace tarlic::test
