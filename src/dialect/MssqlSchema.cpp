// MS SQL Server's table definitions: read from the sys. catalogue views of the database the
// connection is in, created with its own types. Text is created as nvarchar and nchar, whatever
// the source's character set: varchar keeps only what the database's code page holds.
#include <algorithm>
#include <map>
#include <string>

#include "dataset/DataSet.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/CopyStatements.h"
#include "dialect/SchemaText.h"
#include "dialect/SqlQuoting.h"
#include "dialect/TableSchema.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// Longest name the server takes.
constexpr size_t kMaxName = 128;
// nvarchar(n) and nchar(n) count UTF-16 code units, at most 4000 of them; binary(n) and
// varbinary(n) bytes, at most 8000.
constexpr int64_t kMaxUnits = 4000;
constexpr int64_t kMaxBytes = 8000;
// Digits of a second datetime2, time and datetimeoffset keep at most.
constexpr int kMaxFraction = 7;

// A NULL flag reads as false, so a column without a value for it is treated as one that lacks the
// property.
bool FlagOf(const TField& field) {
  return !field.IsNull() && field.AsVariant().asBool();
}

// A negative length stands for max, while zero is written out: "nvarchar" with -1 gives
// nvarchar(max), and "time" with 0 gives time(0), a valid type without fractions of a second.
std::string Spelled(const std::string& name, int64_t length) {
  return name + (length < 0 ? std::string("(max)") : "(" + std::to_string(length) + ")");
}

// The column type of a base type as sys.columns describes it: max_length in bytes (-1 for
// max), precision and scale. None for a type no kind holds (sql_variant, the CLR types
// geometry, geography and hierarchyid).
std::optional<ColumnType> TypeOf(const std::string& base, int64_t maxLength, int precision,
                                 int scale) {
  // Each helper below sets only the fields its kind uses; the others keep the defaults of
  // ColumnType.
  ColumnType t;
  auto is = [&](const char* name) { return SameText(base, name); };
  auto integer = [&](int bits, bool isUnsigned) {
    t.kind = TypeKind::Integer;
    t.bits = bits;
    t.isUnsigned = isUnsigned;
  };
  auto decimal = [&](int p, int s) {
    t.kind = TypeKind::Decimal;
    t.precision = p;
    t.scale = s;
  };
  // Zero is how ColumnType says "no bound", so the catalogue's -1 becomes 0 here, and TextSQL
  // turns a length of 0 back into nvarchar(max).
  auto text = [&](int64_t length, bool fixed) {
    t.kind = TypeKind::Text;
    t.length = length < 0 ? 0 : length;
    t.fixed = fixed;
  };
  // Unbounded is 0 here too; ColumnTypeSQL answers varbinary(max) for it.
  auto binary = [&](int64_t length, bool fixed) {
    t.kind = TypeKind::Binary;
    t.length = length < 0 ? 0 : length;
    t.fixed = fixed;
  };
  auto moment = [&](TypeKind kind, int fraction, bool withTimeZone) {
    t.kind = kind;
    t.fraction = fraction;
    t.withTimeZone = withTimeZone;
  };
  // The type as this server spells it. Branches whose types take a length, a precision or a scale
  // append it, and ReadColumns puts the declared name here instead for a user-defined type.
  t.native = LowerCase(base);
  if (is("bit")) {
    t.kind = TypeKind::Boolean;
  } else if (is("tinyint")) {
    // The one unsigned integer of this server, 0 to 255; IntegerSQL gives tinyint back for it.
    integer(8, true);
  } else if (is("smallint")) {
    integer(16, false);
  } else if (is("int")) {
    integer(32, false);
  } else if (is("bigint")) {
    integer(64, false);
  } else if (is("decimal") || is("numeric")) {
    decimal(precision, scale);
    t.native += "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
  } else if (is("money")) {
    // The type's range ends at 922337203685477.5807: 15 digits before the point and 4 after it
    // make decimal(19,4). By the same count smallmoney, up to 214748.3647, needs decimal(10,4).
    decimal(19, 4);
  } else if (is("smallmoney")) {
    decimal(10, 4);
  } else if (is("float")) {
    t.kind = TypeKind::Float;
    // For float the precision counts bits of the mantissa: up to 24 the value takes four bytes,
    // above that eight.
    t.bits = precision <= 24 ? 32 : 64;
  } else if (is("real")) {
    t.kind = TypeKind::Float;
    t.bits = 32;
  } else if (is("char") || is("varchar")) {
    text(maxLength, is("char"));
    t.native = Spelled(t.native, maxLength);
  } else if (is("nchar") || is("nvarchar") || is("sysname")) {
    // max_length is in bytes and a UTF-16 code unit takes two, so nvarchar(50) arrives as 100 and
    // is halved to 50. The -1 of max is kept out of the division, because -1 / 2 is 0 in C++ and
    // Spelled would then write "(0)" instead of "(max)".
    text(maxLength < 0 ? -1 : maxLength / 2, is("nchar"));
    // sysname is a complete type name and takes no length.
    if (!is("sysname")) t.native = Spelled(t.native, maxLength < 0 ? -1 : maxLength / 2);
  } else if (is("text") || is("ntext") || is("xml")) {
    // The catalogue's max_length is ignored here: for text and ntext it gives 16, the size of the
    // pointer kept in the row and not a limit on the text.
    text(0, false);
  } else if (is("binary") || is("varbinary")) {
    binary(maxLength, is("binary"));
    t.native = Spelled(t.native, maxLength);
  } else if (is("image")) {
    binary(0, false);
  } else if (is("timestamp") || is("rowversion")) {
    // The server's row version is a binary number of eight bytes; a copy holds the bytes as plain
    // data.
    binary(8, true);
  } else if (is("date")) {
    t.kind = TypeKind::Date;
  } else if (is("time")) {
    // For the time types sys.columns gives the digits after the second as the scale, so time(3)
    // arrives with scale 3.
    moment(TypeKind::Time, scale, false);
    t.native = Spelled(t.native, scale);
  } else if (is("datetime2") || is("datetimeoffset")) {
    moment(TypeKind::Timestamp, scale, is("datetimeoffset"));
    t.native = Spelled(t.native, scale);
  } else if (is("datetime")) {
    // datetime counts in three-hundredths of a second and shows three decimals, so a fraction of 3
    // holds what it displays. ColumnTypeSQL creates such a column as datetime2.
    moment(TypeKind::Timestamp, 3, false);
  } else if (is("smalldatetime")) {
    // smalldatetime is kept to the minute, so no digits after the second are needed.
    moment(TypeKind::Timestamp, 0, false);
  } else if (is("uniqueidentifier")) {
    t.kind = TypeKind::Uuid;
  } else if (is("json")) {
    t.kind = TypeKind::Json;
  } else {
    // ReadColumns takes the empty result as "leave this column out" and names it among the things
    // not copied.
    return std::nullopt;
  }
  return t;
}

// A default as sys.default_constraints keeps it: the expression in parentheses, names of
// functions in lower case, CAST written as CONVERT with the type in brackets.
ColumnDefault DefaultOf(const std::string& definition) {
  // Constants are settled first and return at once. Only what is left is compared with the known
  // functions, without its outer parentheses and in lower case, so that "(getdate())" is compared
  // as "getdate()".
  if (std::optional<ColumnDefault> constant = ConstantDefault(definition)) return *constant;
  const std::string t = LowerCase(std::string(Unparenthesized(definition)));
  using Kind = ColumnDefault::Kind;
  // The functions differ in precision and time zone, but the kind keeps neither; DefaultSQL
  // chooses the function anew from the type of the column.
  for (const char* now : {"getdate()", "sysdatetime()", "current_timestamp", "sysdatetimeoffset()"})
    if (t == now) return {Kind::CurrentTimestamp, {}};
  for (const char* now : {"getdate()", "sysdatetime()"}) {
    if (t == std::string("convert([date],") + now + ")") return {Kind::CurrentDate, {}};
    // The type may carry a precision, as in "convert([time](7),getdate())", so only the start and
    // the end of the text are compared.
    if (t.starts_with("convert([time]") && t.ends_with(std::string(",") + now + ")"))
      return {Kind::CurrentTime, {}};
  }
  // The text is kept as the catalogue spells it, not in the lower-cased form used for comparing,
  // which would change string constants inside it. DefaultSQL quotes it in its note.
  return {Kind::Expression, std::string(Trim(definition))};
}

// The numbers are those of the referential action columns in sys.foreign_keys. 0, NO ACTION, gives
// an empty text, for which ForeignKeyActions writes no clause.
std::string ActionOf(int64_t action) {
  switch (action) {
    case 1:
      return "CASCADE";
    case 2:
      return "SET NULL";
    case 3:
      return "SET DEFAULT";
    default:
      return {};
  }
}

// Words for the note about an index that is not copied. ReadIndexes asks only for types other than
// 1 and 2, so those two have no case here.
const char* IndexKindOf(int64_t type) {
  switch (type) {
    case 3:
      return "an XML index";
    case 4:
      return "a spatial index";
    case 5:
    case 6:
      return "a columnstore index";
    case 7:
      return "a hash index";
    default:
      return "an index of its own kind";
  }
}

// The reading half fills one TableDefinition step by step in ReadTable; the writing half hands the
// base class the server's spellings through ColumnTypeSQL, Syntax and ForeignKeyActions. The class
// adds no data members and its methods are const, so what one step learns reaches the next through
// arguments such as the definition being filled.
class MssqlTableSchema final : public StandardCopySchema {
 public:
  MssqlTableSchema() : StandardCopySchema(MssqlDialect()) {}

  // sys.tables holds the base tables only (views are sys.views, temporary tables live in
  // tempdb); is_ms_shipped marks those the server's own tools created.
  std::vector<CatalogTable> UserTables(CatalogSession& session) const override {
    // Only the connection's default schema is listed. A table in another schema can still be read
    // by giving ReadTable that schema.
    std::vector<CatalogTable> tables;
    ForEachRow(session,
               "select s.name, t.name from sys.tables t join sys.schemas s on s.schema_id = "
               "t.schema_id where s.name = schema_name() and t.is_ms_shipped = 0 order by t.name",
               [&](TDataSet& row) {
                 const std::string name = Trimmed(row.Fields(1));
                 tables.push_back({Trimmed(row.Fields(0)), name, name});
               });
    return tables;
  }

  // The object id found first is the key for all the later queries. Names are compared as they
  // stand, without Upper, so where the database's collation tells cases apart they must be spelled
  // as the catalogue holds them.
  TableDefinition ReadTable(CatalogSession& session, const CatalogTable& table) const override {
    TableDefinition def;
    def.name = table.name;
    // Stays 0 when the query finds no row, which is how a missing table is noticed below.
    int64_t id = 0;
    ForEachRow(
        session,
        "select t.object_id, s.name from sys.tables t join sys.schemas s on s.schema_id = "
        "t.schema_id where s.name = " +
            (table.schema.empty() ? std::string("schema_name()") : UnicodeLiteral(table.schema)) +
            " and t.name = " + UnicodeLiteral(table.name),
        [&](TDataSet& row) {
          id = row.Fields(0).AsInteger();
          // The schema the server reports, also when the caller named none. ReadForeignKeys
          // compares against it, so it has to be set before that call.
          def.schema = Trimmed(row.Fields(1));
        });
    if (id == 0)
      throw Error("Table " + dialect().QuoteName(table.name) +
                  " is not in the catalogue of MS SQL Server");
    // Being the text of an integer, the id can be joined into the queries below without quoting.
    const std::string objectId = std::to_string(id);
    // Columns come first, since this call throws when there is nothing to read and so spares the
    // remaining queries.
    ReadColumns(session, objectId, def);
    ReadIndexes(session, objectId, def);
    ReadForeignKeys(session, objectId, def);
    // Check constraints and triggers are only named in the definition's list of things not copied;
    // their text is not read. The final "order by" sorts both halves of the union together.
    ForEachRow(session,
               "select 'check constraint', name from sys.check_constraints where "
               "parent_object_id = " +
                   objectId +
                   " union all select 'trigger', name from sys.triggers where parent_id = " +
                   objectId + " order by 1, 2",
               [&](TDataSet& row) {
                 def.notCopied.push_back(Trimmed(row.Fields(0)) + " " + Trimmed(row.Fields(1)));
               });
    return def;
  }

  std::string ColumnTypeSQL(const ColumnType& type, std::string& note) const override {
    // Cleared first so that a text from an earlier column cannot remain: after the call a filled
    // note tells of this type only.
    note.clear();
    switch (type.kind) {
      case TypeKind::Boolean:
        return "bit";
      case TypeKind::Integer:
        return IntegerSQL(type, note);
      case TypeKind::Decimal:
        return DecimalSQL(type, note);
      case TypeKind::Float:
        // A size of 0, not known, gets the eight-byte float, so that no digits are lost.
        return type.bits > 0 && type.bits <= 32 ? "real" : "float";
      case TypeKind::Text:
        return TextSQL(type, note);
      case TypeKind::Binary:
        // A length of 0 means no bound and fails this test just as one above 8000 does: both end
        // as varbinary(max).
        if (type.length > 0 && type.length <= kMaxBytes)
          return Spelled(type.fixed ? "binary" : "varbinary", type.length);
        // Only the fixed form is worth a note, because it changes from fixed to varying; a varying
        // binary merely gets a higher limit.
        if (type.fixed)
          note =
              "fixed binary of " + std::to_string(type.length) + " bytes created as varbinary(max)";
        return "varbinary(max)";
      case TypeKind::Date:
        return "date";
      case TypeKind::Time:
        if (type.withTimeZone) note = "time zone of a time of day not kept: created as time";
        return Spelled("time", KeptFraction(type, kMaxFraction, note));
      case TypeKind::Timestamp:
        return Spelled(type.withTimeZone ? "datetimeoffset" : "datetime2",
                       KeptFraction(type, kMaxFraction, note));
      case TypeKind::Interval:
        note = "interval created as its text form, nvarchar(100)";
        return "nvarchar(100)";
      case TypeKind::Uuid:
        return "uniqueidentifier";
      case TypeKind::Json:
        // The server's own json functions work on nvarchar.
        return "nvarchar(max)";
      case TypeKind::Enumeration: {
        // Sized by the longest label, so a longest label of 12 units gives nvarchar(12). Above
        // 4000 units the -1 makes Spelled write nvarchar(max).
        const int64_t units = LongestLabelUnits(type);
        const std::string sql = Spelled("nvarchar", units <= kMaxUnits ? units : -1);
        note = "enumeration created as " + sql;
        return sql;
      }
      case TypeKind::Other:
        break;
    }
    // Reached only for TypeKind::Other, the one case that leaves the switch; every other case
    // returns.
    note = TextFormNote(type, "nvarchar(max)");
    return "nvarchar(max)";
  }

  // The server refuses a value for an identity column unless IDENTITY_INSERT is on for its
  // table, which it allows for one table of a session at a time.
  std::vector<std::string> IdentityValuesSQL(const TableDefinition& table, bool on) const override {
    // Both conditions count: the column must be an identity column in the source and have a type
    // that can hold an identity. The server refuses SET IDENTITY_INSERT for a table without an
    // identity column, so otherwise no statement is given.
    const bool hasIdentity =
        std::any_of(table.columns.begin(), table.columns.end(),
                    [](const ColumnDefinition& c) { return c.identity && HoldsIdentity(c.type); });
    if (!hasIdentity) return {};
    return {"SET IDENTITY_INSERT " + CreatedName(dialect().Names(), table.name) +
            (on ? " ON" : " OFF")};
  }

  // The rows came with their keys (IDENTITY_INSERT on); reseeding a table that holds rows
  // makes the next value the reseed value plus the increment.
  std::vector<std::string> SetIdentityAfterMax(CatalogSession& session,
                                               const TableDefinition& table,
                                               const ColumnDefinition& column) const override {
    // The result lists the statements that were run, in order: the query for the highest key, then
    // the reseed if there was one.
    const NameRules& names = dialect().Names();
    const std::string tableSql = CreatedName(names, table.name);
    std::vector<std::string> run{"select max(" + CreatedName(names, column.name) + ") from " +
                                 tableSql};
    std::optional<int64_t> highest;
    TDataSet* query = nullptr;
    {
      // The inner block ends the closer's life before DBCC runs, so the query is not left open on
      // the session when the next statement is sent.
      QueryCloser closer(query);
      if (session.OpenQuery(run[0], query)) highest = FirstInteger(*query);
    }
    // A query that could not be opened also leaves the value empty and ends here, with the seed
    // untouched.
    if (!highest) return run;  // no rows: the first one takes the seed
    // With a highest key of 41 the table is reseeded to 41, and as Syntax gives IDENTITY(1,1) the
    // next row gets 42.
    run.push_back("DBCC CHECKIDENT (" + UnicodeLiteral(tableSql) + ", RESEED, " +
                  std::to_string(*highest) + ")");
    // The text just recorded is the one executed, so the returned list cannot differ from what
    // ran.
    session.ExecSQL(run.back());
    return run;
  }

 private:
  // Constraint names are unique in the whole schema here, index names only per table.
  const CopySyntax& Syntax() const override {
    // The clauses begin with a space because they are appended to a column's text. DefaultSQL is
    // passed as a plain function pointer, which is why it is a static member and gets all it needs
    // through its arguments.
    static const CopySyntax syntax{MssqlDialect().Names(), kMaxName, false,
                                   " IDENTITY(1,1)",       " NULL",  &DefaultSQL};
    return syntax;
  }

  // RESTRICT is NO ACTION here (checked at the statement's end instead of at once): left to
  // the server's default.
  std::string ForeignKeyActions(const ForeignKeyDefinition& key) const override {
    // With onDelete "CASCADE" and onUpdate empty the result is " ON DELETE CASCADE". ActionOf's
    // empty text for NO ACTION therefore also ends as the server's default.
    std::string sql;
    for (const auto& [clause, action] :
         {std::pair{" ON DELETE ", &key.onDelete}, std::pair{" ON UPDATE ", &key.onUpdate}})
      if (!action->empty() && *action != "RESTRICT") sql += clause + *action;
    return sql;
  }

  // Columns are added in column_id order, which gives the copy the column order of the source.
  void ReadColumns(CatalogSession& session, const std::string& objectId,
                   TableDefinition& def) const {
    // An alias type (a domain) is read as its base type; a CLR type, the server's own or a
    // user's, has no base type the copy could take.
    ForEachRow(
        session,
        "select c.name, case when ty.is_user_defined = 1 and ty.is_assembly_type = 0 then "
        "type_name(c.system_type_id) else ty.name end, ty.name, ty.is_user_defined, c.max_length, "
        "c.precision, c.scale, c.is_nullable, c.is_identity, d.definition, cc.definition from "
        "sys.columns c join sys.types ty on ty.user_type_id = c.user_type_id left join "
        "sys.default_constraints d on d.object_id = c.default_object_id left join "
        "sys.computed_columns cc on cc.object_id = c.object_id and cc.column_id = c.column_id "
        "where c.object_id = " +
            objectId + " order by c.column_id",
        [&](TDataSet& row) {
          ColumnDefinition column;
          column.name = Trimmed(row.Fields(0));
          // The name the column was declared with; for an alias type it differs from the base type
          // in field 1, from which the kind is worked out.
          const std::string declared = Trimmed(row.Fields(2));
          std::optional<ColumnType> type =
              TypeOf(Trimmed(row.Fields(1)), IntegerOr(row.Fields(4), 0),
                     static_cast<int>(IntegerOr(row.Fields(5), 0)),
                     static_cast<int>(IntegerOr(row.Fields(6), 0)));
          if (!type) {
            def.notCopied.push_back("column " + column.name + " (" + declared + ")");
            return;
          }
          // For a user-defined type the kind and sizes stay those of the base type, while the
          // native name becomes the declared one.
          if (FlagOf(row.Fields(3))) type->native = declared;
          column.type = std::move(*type);
          column.notNull = !FlagOf(row.Fields(7));
          column.identity = FlagOf(row.Fields(8));
          // The left join leaves this NULL for a column without a default, and the definition's
          // own initial value then stands.
          if (!row.Fields(9).IsNull()) column.defaultValue = DefaultOf(Trimmed(row.Fields(9)));
          // Only the expression is lost: the column itself is still added below, as an ordinary
          // column of the computed type.
          if (!row.Fields(10).IsNull())
            def.notCopied.push_back("computed column " + column.name + " " +
                                    Trimmed(row.Fields(10)));
          def.columns.push_back(std::move(column));
        });
    // Each row adds to one of the two lists at least, so both are empty only when the query gave
    // no rows. A table whose columns all have types that cannot be taken passes, with each of them
    // named in notCopied.
    if (def.columns.empty() && def.notCopied.empty())
      throw Error("Table " + dialect().QuoteName(def.name) + " has no columns to read");
  }

  // One row per column of each index, its key columns in order before its included ones.
  void ReadIndexes(CatalogSession& session, const std::string& objectId,
                   TableDefinition& def) const {
    // Collects the rows of one index until all are read. The braces in the row handler fill the
    // fields by position, so a new or moved field must be matched there.
    struct Index {
      std::string name;
      int64_t type = 0;
      bool primaryKey = false, uniqueConstraint = false, unique = false, filtered = false;
      std::vector<std::string> columns, included;
    };
    std::vector<Index> indexes;
    // The query takes only ids above 0, so -1 differs from the first one and the first row starts
    // an index.
    int64_t current = -1;
    ForEachRow(session,
               "select i.index_id, i.name, i.type, i.is_primary_key, i.is_unique_constraint, "
               "i.is_unique, i.has_filter, ic.is_included_column, c.name from sys.indexes i join "
               "sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id "
               "join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id "
               "where i.object_id = " +
                   objectId +
                   " and i.index_id > 0 and i.is_hypothetical = 0 order by i.index_id, "
                   "ic.is_included_column, ic.key_ordinal, ic.index_column_id",
               [&](TDataSet& row) {
                 // The rows are sorted by index_id, so a changed id means a new index; in any
                 // other order one index would be split into several. Later rows only add their
                 // column to the last entry.
                 if (row.Fields(0).AsInteger() != current) {
                   current = row.Fields(0).AsInteger();
                   indexes.push_back({Trimmed(row.Fields(1)),
                                      IntegerOr(row.Fields(2), 0),
                                      FlagOf(row.Fields(3)),
                                      FlagOf(row.Fields(4)),
                                      FlagOf(row.Fields(5)),
                                      FlagOf(row.Fields(6)),
                                      {},
                                      {}});
                 }
                 (FlagOf(row.Fields(7)) ? indexes.back().included : indexes.back().columns)
                     .push_back(Trimmed(row.Fields(8)));
               });
    // The order of the tests matters. A primary key or unique constraint is also listed as an
    // ordinary unique index, and unless it were caught first it would be created a second time as
    // one.
    for (Index& index : indexes) {
      if (index.primaryKey) {
        def.primaryKey = KeyDefinition{index.name, std::move(index.columns)};
      } else if (index.uniqueConstraint) {
        def.uniques.push_back({index.name, std::move(index.columns)});
      } else if (index.type != 1 && index.type != 2) {
        // Types 1 and 2 are the clustered and nonclustered row indexes, the two that can be
        // copied. Which of them it was is not passed on in the definition.
        def.notCopied.push_back("index " + index.name + " (" + IndexKindOf(index.type) + ")");
      } else if (index.filtered) {
        // A filtered index covers only some of the rows. Created without its filter, a unique one
        // would refuse rows that the source allows.
        def.notCopied.push_back("index " + index.name + " (filtered)");
      } else {
        // The index is still copied with its key columns; only the included ones are dropped,
        // which changes what it can answer without reading the table but not its order or
        // uniqueness.
        if (!index.included.empty())
          def.notCopied.push_back("included columns of index " + index.name + " (" +
                                  Join(index.included) + ")");
        def.indexes.push_back({index.name, std::move(index.columns), index.unique});
      }
    }
  }

  // One row per pair of columns, in key order. Sorting by name keeps the rows of a key together,
  // since names of constraints are unique within a schema and those of one table share its schema.
  void ReadForeignKeys(CatalogSession& session, const std::string& objectId,
                       TableDefinition& def) const {
    int64_t current = -1;
    ForEachRow(session,
               "select fk.object_id, fk.name, schema_name(r.schema_id), r.name, pc.name, rc.name, "
               "fk.delete_referential_action, fk.update_referential_action from sys.foreign_keys "
               "fk join sys.foreign_key_columns k on k.constraint_object_id = fk.object_id join "
               "sys.tables r on r.object_id = fk.referenced_object_id join sys.columns pc on "
               "pc.object_id = k.parent_object_id and pc.column_id = k.parent_column_id join "
               "sys.columns rc on rc.object_id = k.referenced_object_id and rc.column_id = "
               "k.referenced_column_id where fk.parent_object_id = " +
                   objectId + " order by fk.name, k.constraint_column_id",
               [&](TDataSet& row) {
                 if (row.Fields(0).AsInteger() != current) {
                   current = row.Fields(0).AsInteger();
                   ForeignKeyDefinition key;
                   key.name = Trimmed(row.Fields(1));
                   key.refSchema = Trimmed(row.Fields(2));
                   // A reference within the table's own schema is kept without a schema name, so
                   // the copy is not tied to the name the schema has in the source.
                   if (key.refSchema == def.schema) key.refSchema.clear();
                   key.refTable = Trimmed(row.Fields(3));
                   key.onDelete = ActionOf(IntegerOr(row.Fields(6), 0));
                   key.onUpdate = ActionOf(IntegerOr(row.Fields(7), 0));
                   def.foreignKeys.push_back(std::move(key));
                 }
                 // Both lists grow by one in each row, so the column at one position always refers
                 // to the column at the same position in the other list.
                 def.foreignKeys.back().columns.push_back(Trimmed(row.Fields(4)));
                 def.foreignKeys.back().refColumns.push_back(Trimmed(row.Fields(5)));
               });
  }

  static std::string Join(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
  }

  // The integer types are signed but for tinyint (0 to 255).
  static std::string IntegerSQL(const ColumnType& type, std::string& note) {
    // A size that is not known counts as 64 bits, the widest of the server's integer types.
    const int bits = type.bits > 0 ? type.bits : 64;
    // An unsigned value needs one bit more in a signed type: 16 unsigned bits count as 17 and take
    // int, 32 count as 33 and take bigint, and 64 count as 65 and go on to decimal.
    const int signedBits = type.isUnsigned ? bits + 1 : bits;
    // Has to come before the signed sizes, where 8 unsigned bits would count as 9 and become
    // smallint. A signed byte does become smallint, since tinyint holds no negative numbers.
    if (type.isUnsigned && bits <= 8) return "tinyint";
    if (signedBits <= 16) return "smallint";
    if (signedBits <= 32) return "int";
    if (signedBits <= 64) return "bigint";
    // Only 64 unsigned bits or wider integers get this far. Above 64 bits the server's limit of 38
    // digits is taken outright.
    const int digits = bits > 64 ? 38 : IntegerDigits(bits, type.isUnsigned);
    const std::string sql = "decimal(" + std::to_string(digits) + ",0)";
    note = (type.isUnsigned ? "unsigned " : "") + std::to_string(bits) +
           "-bit integer created as " + sql;
    return sql;
  }

  // At most 38 digits. Scales below zero or above the precision, as Oracle has them, become
  // the digits their values have.
  static std::string DecimalSQL(const ColumnType& type, std::string& note) {
    int precision = type.precision;
    int scale = type.scale;
    // A negative scale rounds to the left of the point: precision 5 with scale -2 reaches 9999900,
    // which has seven digits. Subtracting the scale gives 5 + 2 = 7, hence decimal(7,0).
    if (scale < 0 && precision > 0) {
      precision -= scale;
      scale = 0;
    }
    // With precision 2 and scale 5 the largest value is 0.00099. The server does not accept a
    // scale above the precision, so this becomes decimal(5,5).
    if (scale > precision && precision > 0) precision = scale;
    if (precision > 0 && precision <= 38)
      return "decimal(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    // No decimal of this server holds every value: the widest, keeping ten decimal places
    // where the source did not bound them.
    if (precision == 0 && scale == 0) scale = 10;
    // Precision 45 with scale 10 becomes decimal(38,10), and an unbounded decimal decimal(38,10)
    // as well. A scale above 38 is cut to 38, because it may not exceed the precision.
    const std::string sql = "decimal(38," + std::to_string(std::min(scale, 38)) + ")";
    note = (precision == 0
                ? std::string("decimal of any precision")
                : "decimal(" + std::to_string(precision) + "," + std::to_string(type.scale) + ")") +
           " created as " + sql;
    return sql;
  }

  // nvarchar(n) counts UTF-16 code units, of which a character beyond the Basic Multilingual
  // Plane takes two: a varying text of n characters takes 2n of them, so that every text
  // the source holds fits. A fixed one keeps n (padded to 2n its values would change).
  static std::string TextSQL(const ColumnType& type, std::string& note) {
    if (type.fixed && type.length > 0 && type.length <= kMaxUnits)
      return Spelled("nchar", type.length);
    // A text of 2000 characters still becomes nvarchar(4000), while 2001 would need 4002 units and
    // gets nvarchar(max). A fixed text that failed the test above fails this one too, unless its
    // length is within bounds there.
    if (type.length > 0 && 2 * type.length <= kMaxUnits)
      return Spelled("nvarchar", 2 * type.length);
    // A varying text that becomes nvarchar(max) loses nothing and gets no note; a fixed one is no
    // longer padded by its type.
    if (type.fixed)
      note =
          "fixed text of " + std::to_string(type.length) + " characters created as nvarchar(max)";
    return "nvarchar(max)";
  }

  // Gives the clause with its leading space, or an empty text when the column is to be created
  // without a default. A note is added only when a default existed and could not be written.
  static std::string DefaultSQL(const ColumnDefinition& column, SchemaNotes& notes) {
    const ColumnDefault& value = column.defaultValue;
    using Kind = ColumnDefault::Kind;
    switch (value.kind) {
      case Kind::None:
        return {};
      case Kind::Number:
        return " DEFAULT " + value.text;
      case Kind::Text:
        // Sources may write a boolean default as a word. The server converts 'true' and 'false' to
        // bit but not 't' or 'f', so all four are written as 1 or 0.
        if (column.type.kind == TypeKind::Boolean) {
          if (SameText(value.text, "true") || SameText(value.text, "t")) return " DEFAULT 1";
          if (SameText(value.text, "false") || SameText(value.text, "f")) return " DEFAULT 0";
        }
        return " DEFAULT " + UnicodeLiteral(value.text);
      case Kind::CurrentDate:
        // The server stores this as "convert([date],sysdatetime())", which DefaultOf recognises
        // again when the copy is itself read.
        return " DEFAULT CONVERT(date, SYSDATETIME())";
      case Kind::CurrentTime:
        return " DEFAULT CONVERT(time, SYSDATETIME())";
      case Kind::CurrentTimestamp:
        // SYSDATETIME carries no offset, and a datetimeoffset column would record its local time
        // as +00:00; such columns therefore get the function that includes the offset.
        return column.type.withTimeZone ? " DEFAULT SYSDATETIMEOFFSET()" : " DEFAULT SYSDATETIME()";
      case Kind::Expression:
        break;
    }
    // Only Kind::Expression leaves the switch. Its text is in the source's own SQL, so it is
    // reported and the column is created without it.
    notes.push_back("column " + column.name + ": default " + value.text + " not copied");
    return {};
  }
};

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold the reference. The
// dialect it is constructed from is also a function-local static, which makes the order of
// initialisation between the files irrelevant.
const TableSchema& MssqlSchema() {
  static const MssqlTableSchema schema;
  return schema;
}

}  // namespace tarlic
