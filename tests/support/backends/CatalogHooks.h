// What the shared catalogue suite (tests/conformance/Catalog*Test.cpp: triggers switched off
// and on, foreign keys dropped and re-created, generators synchronised) needs of a backend
// whose server has such a catalogue: the DDL that differs by server, and queries that read
// back what the server's own catalogue says. A backend without one answers nullptr from
// Backend::Catalog() and the suite skips it.
//
// Names reach these hooks as a script writes them, without quotes (CAT_T); each server reads
// them in its own way (folded to upper or lower case, or kept), and so do the hooks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarlic::test {

class TestDatabase;

class CatalogHooks {
 public:
  virtual ~CatalogHooks() = default;

  // The statements that make the trigger `trigger` on `table`, firing once per row `when`
  // (one timing and one event as SQL writes them: "before insert", "after delete"), that adds
  // a row to `log` (a table of one text column, NAME) holding `trigger` as written here. A
  // before trigger lets its row go on.
  virtual std::vector<std::string> LoggingTrigger(std::string_view trigger, std::string_view table,
                                                  std::string_view when,
                                                  std::string_view log) const = 0;
  // The parents and children of the foreign key tests, in the server's DDL:
  //   P (ID) and P2 (K1, K2, primary key PK_P2), each column an integer;
  //   C (ID, P_ID, ZCOL, ACOL) with FK_C_P: (P_ID) -> P (ID) on delete cascade, and FK_C_P2:
  //     (ZCOL, ACOL) -> P2 (K1, K2) on update cascade on delete set null, whose columns sort
  //     by name in another order than they pair;
  //   E (ID, P_ID) with FK_E_P: (P_ID) -> P (ID), no rules.
  // The default is standard SQL, which every server here reads as it is.
  virtual std::vector<std::string> KeyedTables() const;

  // A query whose rows describe every trigger of `table` as fully as the catalogue tells
  // (whether it is on included), in a fixed order: the same rows before and after a trigger
  // went off and came back mean the same triggers.
  virtual std::string TriggerCatalog(std::string_view table) const = 0;
  // The same for every foreign key of the database: columns in key order, the referenced
  // table and columns, the rules.
  virtual std::string ForeignKeyCatalog() const = 0;
  // How the trigger operators' log lines name `table` of the database `db`.
  virtual std::string TableInLog(const TestDatabase& db, std::string_view table) const = 0;

  // A 64-bit generator (a sequence) `name`.
  virtual std::string CreateGenerator(std::string_view name) const = 0;
  // Sets it so that the next value it hands out is `value` + 1.
  virtual std::string SetGenerator(std::string_view name, int64_t value) const = 0;
  // A query of one row and one column that draws the next value.
  virtual std::string NextValue(std::string_view name) const = 0;
};

// The hooks of each server that has such a catalogue, for every backend that reaches it
// (one file each: FirebirdCatalog.cpp, ...).
const CatalogHooks& FirebirdCatalog();
const CatalogHooks& PostgresCatalog();
const CatalogHooks& MariadbCatalog();

}  // namespace tarlic::test
