/*
 * Holds the shared steps of copying tables between connections. A CopyEnd checks its connection on
 * construction and then looks tables up through its dialect and session; AsCopied turns a source
 * definition into one for the destination, and the remaining functions run the SQL and log what
 * was done, left out or kept.
 */
#include "operators/TableCopy.h"

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/MoveTarget.h"
#include "operators/OperatorSupport.h"
#include "operators/StatementRun.h"
#include "slots/DataModule.h"

namespace tarlic {

namespace {

TMoveUnit& ConnectedUnit(int32_t number) {
  TMoveUnit& unit = DataModule().GetMoveUnit(number);
  if (!unit.Connected())
    throw Error("Connection " + std::to_string(number) + " is not connected: cannot copy tables");
  return unit;
}

const TableSchema& KnownSchema(int32_t number, const TMoveUnit& unit) {
  // Without a dialect of its own the server's catalogue cannot be read, nor a table created:
  // said at once, rather than as a copy of no tables at all.
  const TableSchema& schema = SchemaOf(unit);
  // Compares addresses, not contents: the schema object kept for an unknown server kind is itself
  // the mark.
  if (&schema == &SchemaFor(skUnknown))
    throw Error("Connection " + std::to_string(number) +
                ": the table definitions of this server are not known to tarlic");
  return schema;
}

}  // namespace

// The members are initialised in the order the struct declares them, and dialect, schema and
// session are made from unit, so unit must stay declared before them.
CopyEnd::CopyEnd(int32_t number)
    : connection(number),
      unit(ConnectedUnit(number)),
      dialect(DialectOf(unit)),
      schema(KnownSchema(number, unit)),
      session(unit) {}

std::optional<CatalogTable> CopyEnd::Find(const std::string& written) {
  const TTableName name = ResolveTableName(written, connection);
  // The current schema is the server's own spelling, looked for as it stands.
  return dialect.FindTable(session, name.CurrentSchema ? std::string() : name.Schema,
                           name.TableName);
}

std::optional<CatalogTable> CopyEnd::FindNamed(const std::string& name) {
  return dialect.FindTable(session, std::string(), name);
}

std::string CopyEnd::TableSQL(const CatalogTable& table) const {
  const std::string name = dialect.QuoteName(table.name);
  return table.schema.empty() ? name : dialect.QuoteName(table.schema) + "." + name;
}

TableDefinition AsCopied(TableDefinition source, const std::string& name) {
  // Must run before source.schema is cleared below. With a source in schema A, a key to A.T loses
  // its schema and so points at T in the destination's current schema, while a key to B.T keeps B.
  for (ForeignKeyDefinition& key : source.foreignKeys)
    if (key.refSchema == source.schema) key.refSchema.clear();
  source.schema.clear();
  source.name = name;
  return source;
}

void RunCopyStatement(CopyEnd& end, const std::string& where, const std::string& sql) {
  ThrowIfInterrupted();
  try {
    end.unit.ExecSQL(sql);
  } catch (...) {
    RethrowWithPrefix(where + ": " + sql + "\r\n");
  }
  // Reached only when the statement succeeded, because the handler above always throws; the log
  // therefore lists no failed statement as executed.
  WriteLog("Executed: " + sql);
}

void LogCopyStatements(const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) WriteLog("Executed: " + sql);
}

size_t LogLeftOut(const std::string& table, const std::vector<std::string>& notCopied,
                  const SchemaNotes& notes) {
  for (const std::string& item : notCopied) WriteLog("Not copied: " + table + ": " + item);
  for (const std::string& note : notes) WriteLog("Note: " + table + ": " + note);
  // Notes are logged but not counted: two items left out and three notes return 2.
  return notCopied.size();
}

void LogKept(const std::string& table, int32_t connection) {
  WriteLog("Table " + table + " kept as it is: it exists on connection " +
           std::to_string(connection));
}

}  // namespace tarlic
