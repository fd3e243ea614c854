// What CreateTable and CopyDatabase share: the two ends of a copy with their servers' table
// definitions, the statements that create a copy (each one logged), and the log lines of what
// a copy leaves out or changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialect/TableSchema.h"
#include "slots/UnitDialect.h"

namespace tarlic {

// One connection of a copy: its slot, its dialect and its table definitions. Raises, naming
// the connection, when it is not open or its server's tables are not known to the program.
struct CopyEnd {
  explicit CopyEnd(int32_t number);
  CopyEnd(const CopyEnd&) = delete;
  CopyEnd& operator=(const CopyEnd&) = delete;

  // The table a script names on this connection (as BatchMove finds its table); none when
  // the catalogue does not hold it.
  std::optional<CatalogTable> Find(const std::string& written);
  // The table called `name` in the connection's current schema (a name as a catalogue holds
  // it: a dot in it is part of the name); none when the catalogue does not hold it.
  std::optional<CatalogTable> FindNamed(const std::string& name);
  // The table as SQL text this server reads as exactly that table.
  std::string TableSQL(const CatalogTable& table) const;

  int32_t connection;
  TMoveUnit& unit;
  const Dialect& dialect;
  const TableSchema& schema;
  UnitSession session;
};

// `source` as the destination creates it: under the name `name`, in the destination's
// current schema, its foreign keys pointing at the same-named tables there.
TableDefinition AsCopied(TableDefinition source, const std::string& name);

// Runs `sql` on `end`, then logs it; a failure names `where` ("Table ORDERS") and the
// statement.
void RunCopyStatement(CopyEnd& end, const std::string& where, const std::string& sql);
// Logs each statement a table definition ran on its own (an identity moved on).
void LogCopyStatements(const std::vector<std::string>& statements);

// What the copy of `table` leaves out (its notCopied items) and what it changed (`notes`),
// each on a line of its own; returns the number of items not copied.
size_t LogLeftOut(const std::string& table, const std::vector<std::string>& notCopied,
                  const SchemaNotes& notes);

// The line of a destination table that exists already and is left as it is.
void LogKept(const std::string& table, int32_t connection);

}  // namespace tarlic
