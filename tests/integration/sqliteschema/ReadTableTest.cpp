// ReadTable and UserTables on a schema that uses every type SQLite's declared names give,
// keys of one and of several columns, foreign keys to the table itself and in a cycle of
// two, names that must be quoted, defaults of each kind and the rowid as identity; the
// same schema read natively and through the ODBC driver gives the same definitions.
#include <string>
#include <vector>

#include "SchemaFixture.h"
#include "dialect/SqlQuoting.h"

namespace tarlic::test {
namespace {

class ReadTableTest : public SchemaTest {
 protected:
  void SetUp() override {
    SchemaTest::SetUp();
    if (!Ready()) return;
    Exec({
        "create table kinds (id integer primary key autoincrement, b boolean not null default "
        "true, i8 tinyint, i16 smallint default -1, i24 mediumint, i32 int, i64 bigint, u32 "
        "int unsigned, u64 unsigned big int, d decimal(10,2) default 12.50, n numeric, r real, "
        "f float, dbl double precision, c char(3), vc varchar(20) default 'it''s', nvc "
        "nvarchar(5) collate nocase, t text collate binary default '', cl clob, bn binary(16), vb "
        "varbinary(40), bl blob, "
        "untyped, dt date default current_date, tm time(3) default (time('now')), tmz time "
        "with time zone, ts timestamp default current_timestamp, dtm datetime default "
        "(datetime('now')), tsz timestamp with time zone(3), tstz timestamptz, u uuid, j json, m "
        "money default "
        "(abs(-1)), g int generated always as (i32 + 1), e integer default 0x10, "
        "constraint kinds_code unique (vc), unique (c, nvc), constraint positive check (i32 > "
        "0), check (i8 <> 0))",
        "create index kinds_wide on kinds (i32, i64)",
        "create unique index kinds_u on kinds (u, j)",
        "create index kinds_lower on kinds (lower(vc))",
        "create index kinds_some on kinds (i8) where i8 > 0",
        "create trigger kinds_touch after update on kinds begin select 1; end",
        "create view kinds_view as select id from kinds",
        // Reserved, mixed case, blanks and letters beyond ASCII, all quoted.
        "create table \"Order Lines\" (\"order\" integer not null references kinds on delete "
        "cascade, \"Line\" smallint not null, \"Größe\" varchar(10) not null default 'M', "
        "constraint \"Lines PK\" primary key (\"order\", \"Line\"))",
        "create table node (id int not null primary key, parent int, constraint node_parent "
        "foreign key (parent) references node (id) on delete set null on update restrict)",
        "create table a (id bigint not null, b_id bigint constraint a_to_b references b (id) "
        "on update cascade, primary key (id))",
        "create table b (id bigint primary key, a_id bigint references a (id) on delete set "
        "default) without rowid",
        "create virtual table docs using fts4 (body)",
        // Neither is the rowid: INTEGER PRIMARY KEY DESC has an index of its own (a quirk
        // SQLite keeps), and a table WITHOUT ROWID has none.
        "create table quirk (id integer primary key desc, v text)",
        "create table norowid (id integer primary key, v text) without rowid",
    });
  }
};

TEST_P(ReadTableTest, UserTablesAreTheBaseTablesInTheOrderTheyWereMade) {
  Exec({"create temp table scratch (x)"});
  std::vector<std::string> names;
  for (const CatalogTable& table : Schema().UserTables(Session())) {
    names.push_back(table.name);
    EXPECT_EQ(table.schema, "");
    EXPECT_EQ(table.reference, table.name);
  }
  // No view, no virtual table nor its shadow tables, no sqlite_sequence, no temporary table.
  EXPECT_EQ(names, (std::vector<std::string>{"kinds", "Order Lines", "node", "a", "b", "quirk",
                                             "norowid"}));
}

// SQLite spells the names of its own five types (INTEGER, INT, REAL, TEXT, BLOB) in capitals.
TEST_P(ReadTableTest, EveryDeclaredTypeKeyIndexAndDefault) {
  const std::string expected =
      "table .kinds\n"
      "column id: Integer 64 [INTEGER] not null identity\n"
      "column b: Boolean [boolean] not null default number 1\n"
      "column i8: Integer 8 [tinyint]\n"
      "column i16: Integer 16 [smallint] default number -1\n"
      "column i24: Integer 24 [mediumint]\n"
      "column i32: Integer 32 [INT]\n"
      "column i64: Integer 64 [bigint]\n"
      "column u32: Integer 32 unsigned [int unsigned]\n"
      "column u64: Integer 64 unsigned [unsigned big int]\n"
      "column d: Decimal(10,2) [decimal(10,2)] default number 12.50\n"
      "column n: Decimal(0,0) [numeric]\n"
      "column r: Float 64 [REAL]\n"
      "column f: Float 64 [float]\n"
      "column dbl: Float 64 [double precision]\n"
      "column c: Text 3 fixed [char(3)]\n"
      "column vc: Text 20 [varchar(20)] default text it's\n"
      "column nvc: Text 5 [nvarchar(5)]\n"
      "column t: Text 0 [TEXT] default text \n"
      "column cl: Text 0 [clob]\n"
      "column bn: Binary 16 fixed [binary(16)]\n"
      "column vb: Binary 40 [varbinary(40)]\n"
      "column bl: Binary 0 [BLOB]\n"
      "column untyped: Binary 0 []\n"
      "column dt: Date [date] default current date\n"
      "column tm: Time(3) [time(3)] default current time\n"
      "column tmz: Time(6) tz [time with time zone]\n"
      "column ts: Timestamp(6) [timestamp] default current timestamp\n"
      "column dtm: Timestamp(6) [datetime] default current timestamp\n"
      "column tsz: Timestamp(3) tz [timestamp with time zone(3)]\n"
      "column tstz: Timestamp(6) tz [timestamptz]\n"
      "column u: Uuid [uuid]\n"
      "column j: Json [json]\n"
      "column m: Other [money] default expression abs(-1)\n"
      "column e: Integer 64 [INTEGER] default expression 0x10\n"
      "primary key  (id)\n"
      "unique kinds_code (vc)\n"
      "unique  (c,nvc)\n"
      "index kinds_wide (i32,i64)\n"
      "unique index kinds_u (u,j)\n"
      "not copied: generated column g\n"
      "not copied: index kinds_lower (an expression)\n"
      "not copied: index kinds_some (partial)\n"
      "not copied: collation nocase of column nvc\n"
      "not copied: check constraint positive\n"
      "not copied: check constraint (i8 <> 0)\n"
      "not copied: trigger kinds_touch\n";
  EXPECT_EQ(DefinitionText(Read("kinds")), expected);
}

TEST_P(ReadTableTest, QuotedNamesCompositeKeysAndForeignKeys) {
  const struct {
    const char* table;
    const char* definition;
  } cases[] = {
      {"Order Lines",
       "table .Order Lines\n"
       "column order: Integer 64 [INTEGER] not null\n"
       "column Line: Integer 16 [smallint] not null\n"
       "column Größe: Text 10 [varchar(10)] not null default text M\n"
       "primary key Lines PK (order,Line)\n"
       "foreign key  (order) -> .kinds (id) delete CASCADE update \n"},
      // int is not integer: the key is a column of its own, not the rowid.
      {"node",
       "table .node\n"
       "column id: Integer 32 [INT] not null\n"
       "column parent: Integer 32 [INT]\n"
       "primary key  (id)\n"
       "foreign key node_parent (parent) -> .node (id) delete SET NULL update RESTRICT\n"},
      {"a",
       "table .a\n"
       "column id: Integer 64 [bigint] not null\n"
       "column b_id: Integer 64 [bigint]\n"
       "primary key  (id)\n"
       "foreign key a_to_b (b_id) -> .b (id) delete  update CASCADE\n"},
      {"b",
       "table .b\n"
       "column id: Integer 64 [bigint] not null\n"
       "column a_id: Integer 64 [bigint]\n"
       "primary key  (id)\n"
       "foreign key  (a_id) -> .a (id) delete SET DEFAULT update \n"},
      {"quirk",
       "table .quirk\n"
       "column id: Integer 64 [INTEGER]\n"
       "column v: Text 0 [TEXT]\n"
       "primary key  (id)\n"},
      {"norowid",
       "table .norowid\n"
       "column id: Integer 64 [INTEGER] not null\n"
       "column v: Text 0 [TEXT]\n"
       "primary key  (id)\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefinitionText(Read(c.table)), c.definition) << c.table;
}

// A table name without a schema looks in temp first; the definition is the one UserTables
// listed, of main.
TEST_P(ReadTableTest, ATemporaryTableOfTheSameNameIsNotRead) {
  Exec({"create temp table node (other text primary key)"});
  const TableDefinition node = Schema().ReadTable(Session(), {"", "node", "node"});
  ASSERT_EQ(node.columns.size(), 2u);
  EXPECT_EQ(node.columns[1].name, "parent");
  EXPECT_EQ(node.foreignKeys.size(), 1u);
}

// A table of an attached database is read from that database's catalogue, its foreign keys'
// parents too.
TEST_P(ReadTableTest, ATableOfAnAttachedDatabase) {
  // An empty file is an empty database; the connection makes none.
  WriteFileBytes(dir_.File("other.db"), "");
  Exec({"attach database " + SqlStringLiteral(dir_.File("other.db")) + " as \"Other Db\"",
        "create table \"Other Db\".kinds (code text primary key, note varchar(9) default 'x')",
        "create table \"Other Db\".node (id integer primary key, kind text references kinds, "
        "constraint one unique (kind, id))",
        "create index \"Other Db\".node_kind on node (kind)",
        "create trigger \"Other Db\".node_check before insert on node begin select 1; end"});
  EXPECT_EQ(DefinitionText(Schema().ReadTable(Session(), {"Other Db", "node", "node"})),
            "table Other Db.node\n"
            "column id: Integer 64 [INTEGER] not null identity\n"
            "column kind: Text 0 [TEXT]\n"
            "primary key  (id)\n"
            "unique one (kind,id)\n"
            "index node_kind (kind)\n"
            "foreign key  (kind) -> .kinds (code) delete  update \n"
            "not copied: trigger node_check\n");
}

TEST_P(ReadTableTest, AMissingTableIsAnErrorNamingIt) {
  try {
    Schema().ReadTable(Session(), {"", "gone", "gone"});
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"gone\""), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ReadTableTest, ::testing::ValuesIn(SqliteBackends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
