// Reading a table's definition from pg_catalog. The table is found by its schema and name as
// constants, then every statement names it by its oid. Each column a statement gives back is
// text or int4, so that the native driver and psqlODBC read the same values; a key's
// columns come one row each, in key order, since a name may hold any character a list would
// be split at.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "dataset/Decimal.h"
#include "dataset/Errors.h"
#include "dialect/CatalogQuery.h"
#include "dialect/PgNames.h"
#include "dialect/PgTableRead.h"

namespace tarlic::pg {

namespace {

// A column's type down to the type its domains (a domain may be built on another) are built
// on: one row per step, depth 0 being the column's own type. A domain keeps the modifier
// ("varchar(20)") of its base type, and one of them may forbid NULL or give a default.
std::string TypeChain(const std::string& oid) {
  // The text ends inside an open "with" clause: a caller adds either a comma and more subqueries
  // or its own select. A domain's modifier, NOT NULL and default stand in the row after the
  // domain's own, beside the type it is built on. For a column of domain d2 over d1 over
  // varchar(20), depth 0 is d2, depth 1 is d1, and depth 2 is varchar with what d1 declares. The
  // collation on the first null matters, since PostgreSQL refuses a recursive query whose column
  // changes collation between its two halves.
  return "with recursive chain(attnum, depth, typid, typmod, nulls_forbidden, typdefault) as "
         "(select a.attnum, 0, a.atttypid, a.atttypmod, a.attnotnull, null::pg_catalog.text "
         "collate \"C\" from pg_catalog.pg_attribute a where a.attrelid = " +
         oid +
         " and a.attnum > 0 and not a.attisdropped union all select c.attnum, c.depth + 1, "
         "t.typbasetype, t.typtypmod, t.typnotnull, pg_catalog.pg_get_expr(t.typdefaultbin, 0) "
         "from chain c join pg_catalog.pg_type t on t.oid = c.typid where t.typtype = 'd') ";
}

std::string Text(const char* column) {
  // The argument goes into the statement as an SQL expression and is not quoted, so a value must
  // not be passed here.
  return std::string(column) + "::pg_catalog.text";
}

// What TypeOf needs of one row of ReadColumns' statement, and the type's oid, by which the labels
// of an enumeration are read later.
struct ColumnRow {
  std::string name;
  std::string typname;  // of the base type
  // True for a type of pg_catalog, so that a user's type called "date" is not taken for the
  // server's.
  bool builtIn = false;
  std::string typtype;
  std::string category;
  // As the server stores it; -1 when the type was written without a modifier.
  int typmod = -1;
  // The type as format_type writes it, with its modifier.
  std::string native;
  std::string baseOid;
};

// The numbers of numeric(p, s) in its modifier; the scale may be negative (numeric(5,-2)
// rounds to hundreds) or above the precision (numeric(2,5) holds 0.00012).
void ReadNumericModifier(int typmod, ColumnType& type) {
  // A plain numeric has the modifier -1 and leaves precision and scale as they were.
  if (typmod < 4) return;
  // The server stores the precision in the upper half and adds 4 to the whole: numeric(10,2) is
  // 655366, less 4 is 655362, which gives 10 here and 2 for the scale.
  const int precision = ((typmod - 4) >> 16) & 0xffff;
  int scale = (typmod - 4) & 0x7ff;
  // The scale is a signed number of 11 bits: -2 is stored as 2046, and 2046 - 2048 gives -2 again.
  if (scale >= 1024) scale -= 2048;
  if (scale < 0) {
    // Rounding to hundreds still leaves whole numbers with two more digits: numeric(5,-2) reaches
    // 9999900, so it becomes precision 7, scale 0.
    type.precision = precision - scale;
    type.scale = 0;
  } else {
    // numeric(2,5) becomes precision 5, scale 5, as the precision must cover the digits after the
    // point.
    type.precision = std::max(precision, scale);
    type.scale = scale;
  }
}

// Maps the base type to a kind by its catalogue name. What no branch knows keeps the default kind
// and is described by its native text alone.
ColumnType TypeOf(const ColumnRow& row) {
  ColumnType type;
  type.native = row.native;
  // This comes before the test for built-in types, because enumerations are made by users and
  // would be turned away there.
  if (row.typtype == "e") {
    type.kind = TypeKind::Enumeration;
    return type;
  }
  // Arrays leave here too, so that an array is not described by a scalar kind.
  if (!row.builtIn || row.category == "A") return type;
  const std::string& name = row.typname;
  const int mod = row.typmod;
  auto is = [&](const char* n) { return name == n; };
  if (is("bool")) {
    type.kind = TypeKind::Boolean;
  } else if (is("int2") || is("int4") || is("int8")) {
    type.kind = TypeKind::Integer;
    type.bits = is("int2") ? 16 : is("int4") ? 32 : 64;
  } else if (is("numeric")) {
    type.kind = TypeKind::Decimal;
    ReadNumericModifier(mod, type);
  } else if (is("float4") || is("float8")) {
    type.kind = TypeKind::Float;
    type.bits = is("float4") ? 32 : 64;
  } else if (is("bpchar") || is("varchar")) {
    type.kind = TypeKind::Text;
    // The modifier is the length plus 4: varchar(20) has 24 and gives 20. Without one the length
    // is 0, which stands for no limit.
    type.length = mod >= 4 ? mod - 4 : 0;
    // A bpchar without a length takes text of any length, so it is not fixed.
    type.fixed = is("bpchar") && type.length > 0;
  } else if (is("text")) {
    type.kind = TypeKind::Text;
  } else if (is("name")) {
    type.kind = TypeKind::Text;
    // The server's usual limit for a name: 64 bytes less the closing zero.
    type.length = 63;
  } else if (is("char")) {
    // The one-byte "char" of the catalogue.
    type.kind = TypeKind::Text;
    type.length = 1;
    type.fixed = true;
  } else if (is("bytea")) {
    type.kind = TypeKind::Binary;
  } else if (is("date")) {
    type.kind = TypeKind::Date;
  } else if (is("time") || is("timetz") || is("timestamp") || is("timestamptz")) {
    // The two tests on the name tell all four types apart: "timestamptz" is a Timestamp with a
    // zone, "time" a Time without one.
    type.kind = name.starts_with("timestamp") ? TypeKind::Timestamp : TypeKind::Time;
    type.withTimeZone = name.ends_with("tz");
    // Here the modifier is the number of fraction digits itself, with no 4 added: timestamp(3) has
    // 3. Zero is a real precision, and -1 means none was written.
    if (mod >= 0) type.fraction = mod;
  } else if (is("interval")) {
    type.kind = TypeKind::Interval;
    // An interval keeps its fields ("day to second") in the upper half of the modifier and the
    // fraction digits in the lower, where 0xffff means that no precision was given.
    if (mod >= 0 && (mod & 0xffff) != 0xffff) type.fraction = mod & 0xffff;
  } else if (is("uuid")) {
    type.kind = TypeKind::Uuid;
  } else if (is("json") || is("jsonb")) {
    type.kind = TypeKind::Json;
  }
  // money stays Other: the driver reads it as the server's locale text ("$1,234.56"), which
  // no decimal column takes, while a text column keeps it exactly.
  return type;
}

// Past a quoted constant "'...'" at the start of `text`: its value, and where it ends.
bool ReadQuoted(std::string_view text, std::string& value, size_t& end) {
  // `end` is set only on success, while `value` may hold a part of the text after a failure, so a
  // caller must look at the result first.
  if (text.empty() || text[0] != '\'') return false;
  value.clear();
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '\'') {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\'') {
      // A doubled quote stands for one and does not close the constant: for 'it''s'::text the
      // value is it's, and `end` is 7, where the cast begins.
      value += '\'';
      ++i;
    } else {
      end = i + 1;
      return true;
    }
  }
  // The text ran out before a closing quote.
  return false;
}

// "::type name", as the server writes a constant's cast to the column's type: a type name may
// hold blanks, quotes, a modifier and array brackets, but no operator or second cast.
bool IsOneCast(std::string_view rest) {
  // A constant with nothing after it passes as well.
  if (rest.empty()) return true;
  if (!rest.starts_with("::")) return false;
  rest.remove_prefix(2);
  // After a second cast the value need no longer be the quoted text, so such a default is left to
  // be read as an expression.
  if (rest.find("::") != std::string_view::npos) return false;
  for (char c : rest)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ' || c == '"' ||
          c == '.' || c == '(' || c == ')' || c == ',' || c == '[' || c == ']' ||
          static_cast<unsigned char>(c) >= 0x80))
      return false;
  // Bytes from 0x80 up pass because a type name may hold letters outside ASCII; "||" or "+" after
  // the cast has already failed. So "::character varying(20)" passes and "::text || 'b'::text"
  // does not.
  return true;
}

bool IsNumeric(TypeKind kind) {
  return kind == TypeKind::Integer || kind == TypeKind::Decimal || kind == TypeKind::Float;
}

// The function or value that `text` calls, without a precision in parentheses:
// "CURRENT_TIMESTAMP(3)" -> "CURRENT_TIMESTAMP", "now()" -> "now".
std::string CalledName(std::string_view text) {
  // Text without a parenthesis comes back whole, be it CURRENT_DATE or an operator expression; the
  // latter then matches none of the names ReadDefault compares with.
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return std::string(text);
  // An empty result means that this is no plain call: "now() + '1 day'::interval" does not end in
  // a parenthesis.
  if (text.back() != ')') return {};
  // Nothing but digits may stand between the parentheses. The loop has nothing to check in
  // "now()", accepts the 3 of "CURRENT_TIMESTAMP(3)" and refuses "timezone('utc'::text, now())",
  // whose arguments would be lost with the name alone.
  for (size_t i = open + 1; i + 1 < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return {};
  return std::string(text.substr(0, open));
}

// The server's text of a default (pg_get_expr) as a ColumnDefault of a column of `kind`.
ColumnDefault ReadDefault(const std::string& text, TypeKind kind) {
  // The forms are tried from the plainest on: no default, a quoted constant, a number, a boolean,
  // a current date or time. Whatever is left is an Expression in the server's words, so a form not
  // known here is still kept.
  ColumnDefault value;
  // "NULL::character varying" says the same as no default, so the value goes back untouched.
  if (text.empty() || text == "NULL" || text.starts_with("NULL::")) return value;
  std::string_view body = text;
  // A negative number comes in parentheses: "(-1)".
  if (body.size() > 2 && body.front() == '(' && body.back() == ')' &&
      IsNumberLiteral(body.substr(1, body.size() - 2)))
    body = body.substr(1, body.size() - 2);
  std::string quoted;
  size_t end = 0;
  // Both tests are needed: 'a'::text || 'b'::text begins with a good constant too, but what
  // follows it is more than a cast.
  if (ReadQuoted(body, quoted, end) && IsOneCast(body.substr(end))) {
    // The column decides what a quoted number is: '-1'::integer is the Number -1 in an integer
    // column, while '007'::text stays Text in a text column and keeps its zeros.
    value.kind = IsNumeric(kind) && IsNumberLiteral(quoted) ? ColumnDefault::Kind::Number
                                                     : ColumnDefault::Kind::Text;
    value.text = quoted;
    return value;
  }
  if (IsNumberLiteral(body)) {
    value.kind = ColumnDefault::Kind::Number;
    value.text = std::string(body);
    return value;
  }
  if (body == "true" || body == "false") {
    // A boolean is held as the number 1 or 0, not as the server's word.
    value.kind = ColumnDefault::Kind::Number;
    value.text = body == "true" ? "1" : "0";
    return value;
  }
  // Names are compared exactly, in the case the server writes them: keywords in capitals,
  // functions in small letters. clock_timestamp() is not among them and becomes an Expression.
  const std::string called = CalledName(body);
  if (called == "CURRENT_DATE") {
    value.kind = ColumnDefault::Kind::CurrentDate;
  } else if (called == "CURRENT_TIME" || called == "LOCALTIME") {
    value.kind = ColumnDefault::Kind::CurrentTime;
  } else if (called == "CURRENT_TIMESTAMP" || called == "LOCALTIMESTAMP" || called == "now" ||
             called == "transaction_timestamp" || called == "statement_timestamp") {
    value.kind = ColumnDefault::Kind::CurrentTimestamp;
  } else {
    value.kind = ColumnDefault::Kind::Expression;
  }
  // The whole text is kept beside the kind, so the precision in "CURRENT_TIMESTAMP(3)" is not
  // lost.
  value.text = text;
  return value;
}

// Finds the oid by exact name among ordinary and partitioned tables; a view of that name is not
// found.
std::string FindOid(CatalogSession& session, const CatalogTable& table) {
  // This holds SQL, not a bare name: either a quoted constant or a call. Without a schema just the
  // current one is searched, not the rest of the search path.
  const std::string schema =
      table.schema.empty() ? "pg_catalog.current_schema()" : Literal(table.schema);
  std::string oid;
  // A name occurs once in a schema, so at most one row comes back.
  ForEachRow(session,
             "select c.oid::pg_catalog.text from pg_catalog.pg_class c join "
             "pg_catalog.pg_namespace n on n.oid = c.relnamespace where c.relkind in ('r','p') "
             "and n.nspname = " +
                 schema + " and c.relname = " + Literal(table.name),
             [&](TDataSet& row) { oid = row.Fields(0).AsString(); });
  // No row came, so there is no oid to build the other statements with.
  if (oid.empty())
    throw Error("Table " + (table.schema.empty() ? "" : table.schema + ".") + table.name +
                " not found in the catalogue");
  return oid;
}

// Adds the columns in table order. `def.columns` must be empty on entry, since the enumeration
// labels are matched to it by index further down.
void ReadColumns(CatalogSession& session, const std::string& oid, TableDefinition& def) {
  std::vector<ColumnRow> rows;
  // "base" takes the deepest row of the chain, the type that is no domain. "mods" joins what the
  // levels say: a level without a modifier has -1, so the chain -1, -1, 24 gives 24 by max; NOT
  // NULL at one level is enough; of the domains' defaults the one nearest to the column wins, and
  // the column's own goes before them through coalesce. The last field tells whether a sequence
  // belongs to the column, which is how the server records a serial.
  ForEachRow(
      session,
      TypeChain(oid) +
          ", base as (select distinct on (attnum) attnum, typid from chain order by attnum, "
          "depth desc), mods as (select attnum, max(typmod) as typmod, bool_or(nulls_forbidden) as "
          "nulls_forbidden, (pg_catalog.array_agg(typdefault order by depth) filter (where "
          "typdefault is not null))[1] as typdefault from chain group by attnum) select " +
          Text("a.attname") + ", " + Text("t.typname") +
          ", case when t.typnamespace = 'pg_catalog'::pg_catalog.regnamespace then 1 else 0 "
          "end::pg_catalog.int4, " +
          Text("t.typtype") + ", " + Text("t.typcategory") + ", m.typmod::pg_catalog.int4, " +
          "pg_catalog.format_type(b.typid, m.typmod), " + Text("b.typid") +
          ", case when m.nulls_forbidden then 1 else 0 end::pg_catalog.int4, "
          "coalesce(pg_catalog.pg_get_expr(d.adbin, d.adrelid), m.typdefault), " +
          Text("a.attidentity") + ", " + Text("a.attgenerated") +
          ", case when exists (select 1 from pg_catalog.pg_depend dep join pg_catalog.pg_class "
          "s on s.oid = dep.objid and s.relkind = 'S' where dep.classid = "
          "'pg_catalog.pg_class'::pg_catalog.regclass and dep.refclassid = "
          "'pg_catalog.pg_class'::pg_catalog.regclass and dep.refobjid = a.attrelid and "
          "dep.refobjsubid = a.attnum and dep.deptype = 'a') then 1 else 0 "
          "end::pg_catalog.int4 from pg_catalog.pg_attribute a join base b on b.attnum = "
          "a.attnum join mods m on m.attnum = a.attnum join pg_catalog.pg_type t on t.oid = "
          "b.typid left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = "
          "a.attnum where a.attrelid = " +
          oid + " and a.attnum > 0 and not a.attisdropped order by a.attnum",
      [&](TDataSet& q) {
        ColumnRow row;
        row.name = q.Fields(0).AsString();
        row.typname = q.Fields(1).AsString();
        row.builtIn = q.Fields(2).AsInteger() != 0;
        row.typtype = q.Fields(3).AsString();
        row.category = q.Fields(4).AsString();
        row.typmod = static_cast<int>(q.Fields(5).AsInteger());
        row.native = q.Fields(6).AsString();
        row.baseOid = q.Fields(7).AsString();
        rows.push_back(row);
        ColumnDefinition column;
        column.name = row.name;
        column.type = TypeOf(row);
        column.notNull = q.Fields(8).AsInteger() != 0;
        // NULL becomes the empty text, which ReadDefault reads as no default.
        const std::string defaultText = q.Fields(9).IsNull() ? "" : q.Fields(9).AsString();
        const std::string identity = q.Fields(10).AsString();
        const std::string generated = q.Fields(11).AsString();
        // Both signs are needed. A nextval() on a sequence the column does not own is an ordinary
        // default, and an owned sequence means nothing here once the default no longer calls
        // nextval().
        const bool serial = q.Fields(12).AsInteger() != 0 && defaultText.starts_with("nextval(");
        // "a" is GENERATED ALWAYS and "d" is BY DEFAULT; both come out as the same flag, as does a
        // serial.
        column.identity = identity == "a" || identity == "d" || serial;
        // The catalogue keeps a generation expression where a default would be. It is reported
        // instead, because as a default it would refer to other columns, which a default may not
        // do. The column itself is still added below.
        if (!generated.empty()) {
          def.notCopied.push_back("generation expression of column " + column.name + " (" +
                                  defaultText + ")");
        } else if (!serial) {
          column.defaultValue = ReadDefault(defaultText, column.type.kind);
        }
        def.columns.push_back(std::move(column));
      });
  // `rows` and `def.columns` got one entry each per row read, so index i is the same column in
  // both. The labels come in the order the type declares, which is also how its values compare.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (def.columns[i].type.kind != TypeKind::Enumeration) continue;
    ForEachRow(session,
               "select " + Text("e.enumlabel") + " from pg_catalog.pg_enum e where e.enumtypid = " +
                   rows[i].baseOid + " order by e.enumsortorder",
               [&](TDataSet& q) { def.columns[i].type.labels.push_back(q.Fields(0).AsString()); });
  }
}

// A name the server made up when none was written reads as none, so that a copy under
// another name gets its own.
std::string Written(const std::string& name, const std::string& table,
                    const std::vector<std::string>& columns, const char* label) {
  // `table` must be the name in the catalogue, and `columns` the key columns in order, or the
  // comparison misses. A name somebody wrote that equals the server's own choice also reads as
  // none.
  return name == ObjectName(table, columns, label) ? std::string() : name;
}

// Gathers one row per key column into keys, then sorts them into the primary key and the uniques.
void ReadKeys(CatalogSession& session, const std::string& oid, TableDefinition& def) {
  std::vector<std::pair<std::string, KeyDefinition>> keys;  // contype, key
  ForEachRow(session,
             "select " + Text("k.conname") + ", " + Text("k.contype") + ", " + Text("a.attname") +
                 " from pg_catalog.pg_constraint k cross join lateral pg_catalog.unnest(k.conkey) "
                 "with ordinality p(attnum, pos) join pg_catalog.pg_attribute a on a.attrelid = "
                 "k.conrelid and a.attnum = p.attnum where k.conrelid = " +
                 oid +
                 " and k.contype in ('p','u') order by k.contype, k.conname collate \"C\", p.pos",
             [&](TDataSet& q) {
               const std::string name = q.Fields(0).AsString();
               // The statement sorts by constraint, so a new name starts a new key. A key on (a,
               // b) gives two rows: the first adds the key with a, the second appends b to it.
               if (keys.empty() || keys.back().second.name != name)
                 keys.push_back({q.Fields(1).AsString(), KeyDefinition{name, {}}});
               keys.back().second.columns.push_back(q.Fields(2).AsString());
             });
  // Names are cleared only after all rows are read, because the grouping above compares them as
  // the catalogue has them.
  for (auto& [type, key] : keys) {
    if (type == "p") {
      // The server's name for a primary key is made without its columns, hence the empty list;
      // that of a unique constraint includes them.
      key.name = Written(key.name, def.name, {}, "pkey");
      def.primaryKey = key;
    } else {
      key.name = Written(key.name, def.name, key.columns, "key");
      def.uniques.push_back(key);
    }
  }
}

// Indexes that back no constraint. One on an expression, a partial one, or one of another
// method than btree is not copied: a plain index would not be what it is.
void ReadIndexes(CatalogSession& session, const std::string& oid, TableDefinition& def) {
  struct Row {
    std::string name;
    IndexDefinition index;
    // Why the index cannot be copied as a plain one; empty if it can.
    std::string unlike;
  };
  std::vector<Row> rows;
  // The positions count from 1, and those past indnkeyatts are INCLUDE columns, which are no part
  // of the key. An expression has column number 0 in indkey and matches no attribute; the left
  // join keeps its row, so that an index made of expressions alone is still reported.
  ForEachRow(session,
             "select " + Text("ic.relname") +
                 ", case when x.indisunique then 1 else 0 end::pg_catalog.int4, case when "
                 "x.indexprs is not null then 'an expression' when x.indpred is not null then "
                 "'partial' when am.amname <> 'btree' then " +
                 Text("am.amname") + " else '' end, " + Text("a.attname") +
                 " from pg_catalog.pg_index x join pg_catalog.pg_class ic on ic.oid = "
                 "x.indexrelid join pg_catalog.pg_am am on am.oid = ic.relam cross join lateral "
                 "pg_catalog.unnest(x.indkey::pg_catalog.int2[]) with ordinality k(attnum, pos) "
                 "left join pg_catalog.pg_attribute a on a.attrelid = x.indrelid and a.attnum = "
                 "k.attnum where x.indrelid = " +
                 oid +
                 " and k.pos <= x.indnkeyatts and not exists (select 1 from "
                 "pg_catalog.pg_constraint c where c.conindid = x.indexrelid and c.conrelid = "
                 "x.indrelid and c.contype in ('p','u','x')) order by ic.relname collate \"C\", "
                 "k.pos",
             [&](TDataSet& q) {
               const std::string name = q.Fields(0).AsString();
               // The rows come sorted by index name, which is unique within a schema, so a change
               // of name marks the next index.
               if (rows.empty() || rows.back().name != name) {
                 rows.push_back({name, {}, q.Fields(2).AsString()});
                 rows.back().index.unique = q.Fields(1).AsInteger() != 0;
               }
               // NULL stands for an expression in the key; such an index is turned away below by
               // `unlike`.
               if (!q.Fields(3).IsNull())
                 rows.back().index.columns.push_back(q.Fields(3).AsString());
             });
  for (Row& row : rows) {
    // Reported with its reason, for example "index orders_open (partial)".
    if (!row.unlike.empty()) {
      def.notCopied.push_back("index " + row.name + " (" + row.unlike + ")");
      continue;
    }
    row.index.name = Written(row.name, def.name, row.index.columns, "idx");
    def.indexes.push_back(std::move(row.index));
  }
}

// The catalogue's one-letter code as SQL. NO ACTION, code "a", gives the empty text: it is what
// SQL does when no action is written.
const char* Action(const std::string& code) {
  if (code == "c") return "CASCADE";
  if (code == "n") return "SET NULL";
  if (code == "d") return "SET DEFAULT";
  if (code == "r") return "RESTRICT";
  return "";
}

void ReadForeignKeys(CatalogSession& session, const std::string& oid, TableDefinition& def) {
  // The two column lists are unnested side by side, which pairs them by position: a key (a, b) to
  // (x, y) gives a with x, then b with y. Two separate unnests would give every combination. A key
  // with a parent constraint is left out, as it came to a partition from its partitioned table.
  ForEachRow(
      session,
      "select " + Text("k.conname") + ", " + Text("rn.nspname") + ", " + Text("rc.relname") + ", " +
          Text("k.confdeltype") + ", " + Text("k.confupdtype") + ", " + Text("a.attname") + ", " +
          Text("ra.attname") +
          " from pg_catalog.pg_constraint k join pg_catalog.pg_class rc on rc.oid = k.confrelid "
          "join pg_catalog.pg_namespace rn on rn.oid = rc.relnamespace cross join lateral "
          "rows from (pg_catalog.unnest(k.conkey), pg_catalog.unnest(k.confkey)) with ordinality "
          "p(attnum, refnum, pos) join "
          "pg_catalog.pg_attribute a on a.attrelid = k.conrelid and a.attnum = p.attnum join "
          "pg_catalog.pg_attribute ra on ra.attrelid = k.confrelid and ra.attnum = p.refnum "
          "where k.conrelid = " +
          oid +
          " and k.contype = 'f' and k.conparentid = 0 order by k.conname collate \"C\", p.pos",
      [&](TDataSet& q) {
        const std::string name = q.Fields(0).AsString();
        // The list in `def` itself serves for the grouping, so it must start empty and hold the
        // names unchanged until the last row.
        if (def.foreignKeys.empty() || def.foreignKeys.back().name != name) {
          ForeignKeyDefinition key;
          key.name = name;
          key.refSchema = q.Fields(1).AsString();
          // An empty schema means the table's own, which needs `def.schema` to be filled in before
          // this runs.
          if (key.refSchema == def.schema) key.refSchema.clear();
          key.refTable = q.Fields(2).AsString();
          key.onDelete = Action(q.Fields(3).AsString());
          key.onUpdate = Action(q.Fields(4).AsString());
          def.foreignKeys.push_back(std::move(key));
        }
        def.foreignKeys.back().columns.push_back(q.Fields(5).AsString());
        def.foreignKeys.back().refColumns.push_back(q.Fields(6).AsString());
      });
  // As with the keys, names are cleared after the grouping, when the columns they are compared by
  // are complete.
  for (ForeignKeyDefinition& key : def.foreignKeys)
    key.name = Written(key.name, def.name, key.columns, "fkey");
}

// Check and exclusion constraints, those of the columns' domains, and the table's triggers.
void ReadNotCopied(CatalogSession& session, const std::string& oid, TableDefinition& def) {
  // The number g puts the table's constraints first, then those of domains at any depth of a
  // column's chain, then triggers. The union sits in a subquery because PostgreSQL lets a union be
  // ordered by plain output columns only, not by an expression with a collation. Internal
  // triggers, such as those that enforce foreign keys, are left out.
  ForEachRow(session,
             TypeChain(oid) +
                 "select w from (select case k.contype when 'c' then 'check "
                 "constraint ' else 'exclusion constraint ' end || k.conname as w, "
                 "1 as g from pg_catalog.pg_constraint k where k.conrelid = " +
                 oid +
                 " and k.contype in ('c','x') union all select 'check constraint ' || "
                 "k.conname || ' of domain ' || t.typname || ' (column ' || a.attname || ')', 2 "
                 "from chain c join pg_catalog.pg_type t on t.oid = c.typid and t.typtype = 'd' "
                 "join pg_catalog.pg_constraint k on k.contypid = t.oid and k.contype = 'c' join "
                 "pg_catalog.pg_attribute a on a.attrelid = " +
                 oid +
                 " and a.attnum = c.attnum union all select 'trigger ' || t.tgname, 3 from "
                 "pg_catalog.pg_trigger t where t.tgrelid = " +
                 oid + " and not t.tgisinternal) n order by g, w collate \"C\"",
             [&](TDataSet& q) { def.notCopied.push_back(q.Fields(0).AsString()); });
}

}  // namespace

bool IsNumberLiteral(std::string_view text) {
  // The value itself is dropped. A number that ReadDecimal finds some other fault with is still a
  // number here.
  Decimal value;
  return ReadDecimal(text, value) != DecimalTextFault::NotANumber;
}

TableDefinition ReadTableDefinition(CatalogSession& session, const CatalogTable& table) {
  // Throws if there is no such table, before anything else is read.
  const std::string oid = FindOid(session, table);
  TableDefinition def;
  // The names are read back by oid, so `def.schema` is filled in even when the caller gave none
  // and the current schema was used.
  ForEachRow(session,
             "select " + Text("n.nspname") + ", " + Text("c.relname") +
                 " from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
                 "c.relnamespace where c.oid = " +
                 oid,
             [&](TDataSet& q) {
               def.schema = q.Fields(0).AsString();
               def.name = q.Fields(1).AsString();
             });
  // The names above must be there by now: the readers of keys, indexes and foreign keys compare
  // with them. The order of the calls is also the order of `notCopied`: generated columns,
  // indexes, then constraints and triggers.
  ReadColumns(session, oid, def);
  ReadKeys(session, oid, def);
  ReadIndexes(session, oid, def);
  ReadForeignKeys(session, oid, def);
  ReadNotCopied(session, oid, def);
  return def;
}

}  // namespace tarlic::pg
