// CreateTable.
#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "operators/OperatorSupport.h"
#include "operators/Operators.h"
#include "operators/TableCopy.h"

namespace tarlic {

void TOpCreateTable::Parse(int32_t connection) {
  Connection = connection;
  SourceTable = ReadRequired("source table name");
  std::string token;
  if (!ReadToken(token)) return;
  DestTable = token;
  ExpectEnd();
}

void TOpCreateTable::Execute() {
  CopyEnd source(Connection);
  CopyEnd dest(OtherConnection(Connection));
  const std::optional<CatalogTable> found = source.Find(SourceTable);
  if (!found)
    throw Error("Table " + SourceTable + " not found on connection " + std::to_string(Connection));
  const std::string name = DestTable.empty() ? found->name : DestTable;
  // A re-run of a script must neither fail here nor touch what an earlier run (or someone
  // else) made: the table stays as it is, whatever its columns.
  if (dest.FindNamed(name)) {
    LogKept(name, dest.connection);
    return;
  }
  const TableDefinition table = AsCopied(source.schema.ReadTable(source.session, *found), name);
  SchemaNotes notes;
  for (const std::string& sql : dest.schema.CreateTableSQL(table, true, notes))
    RunCopyStatement(dest, "Table " + name, sql);
  LogLeftOut(name, table.notCopied, notes);
  WriteLog("Table " + name + " created from " + found->name);
}

}  // namespace tarlic
