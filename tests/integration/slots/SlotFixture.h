// A data module whose slots connect to real database files made in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchDir.h"
#include "dataset/DataSet.h"
#include "slots/DataModule.h"

namespace tarlic::test {

class SlotTest : public ::testing::Test {
 protected:
  // An embedded Firebird database, made on first use.
  std::string FirebirdUrl(const std::string& file = "test.fdb") const {
    return "zdbc:firebird-3.0:///" + dir_.File(file) + "?UID=SYSDBA;PWD=masterkey;create=true";
  }
  std::string SqliteUrl(const std::string& file = "test.db") const {
    return "zdbc:sqlite-3:///" + dir_.File(file) + "?create=true";
  }

  // The first column of every row of `sql` as text.
  static std::vector<std::string> Column(TMoveUnit& unit, const std::string& sql) {
    TDataSet* rows = nullptr;
    std::vector<std::string> values;
    if (!unit.OpenQuery(sql, rows)) return values;
    for (; !rows->Eof(); rows->Next()) values.push_back(rows->Fields(0).AsString());
    rows->Close();
    return values;
  }

  ScratchDir dir_;
  TmDB db_;  // after dir_: the connections close before the files go
};

}  // namespace tarlic::test
