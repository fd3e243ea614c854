// A table's definition read from PostgreSQL's catalogue, through the native driver and
// through psqlODBC alike: every built-in type, domains, enumerations, defaults of each kind,
// identity and serial columns, keys, indexes, foreign keys (to itself, in a cycle, to another
// schema) and what a copy leaves out, in a schema of the test's own that the search path
// makes current.
#include <gtest/gtest.h>

#include "Backend.h"
#include "DefinitionText.h"
#include "PgCatalogFixture.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic::test {
namespace {

// Checks the definition PostgresSchema() builds from the catalogue against what one fixed set of
// statements created. The fixture fills a scratch database over pg_, then opens slot 1 as unit_,
// and the parameter decides whether that slot goes through the native driver or ODBC. The tests
// read through a UnitSession on unit_ and compare text lines, so both drivers must give identical
// output. pg_ and unit_ are separate sessions, and each needs its own search path before
// unqualified names mean the test's schema.
constexpr const char* kSchema = "Lese Ü";

// The parameter is false for the native driver and true for ODBC. Nothing but the choice of URL,
// and the check that the ODBC backend is there, depends on it.
class PgTableRead : public PgCatalogTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PgCatalogTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function only, so it has to be
    // tested again here before pg_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam()) TARLIC_REQUIRE_BACKEND(BackendNamed("OdbcPostgres"));
    // Order matters in this script. What comes before the set search_path is qualified by schema,
    // and what follows lands in "Lese Ü". Tables a and b refer to each other, so a is created
    // without its key and gets a_to_b once b exists. The path stays set on pg_ after the script,
    // which lets a later test insert into every_type without naming the schema. The tables in
    // public and elsewhere, the view, the sequence and the partitions are there to be left out of
    // the table list.
    pg_->Exec(
        "create schema \"Lese Ü\"; create schema elsewhere;"
        "create table elsewhere.target (id int primary key);"
        "create table public.not_here (id int);"
        "set search_path = \"Lese Ü\";"
        "create type mood as enum ('sad', 'ok', 'it''s, fine');"
        "create domain short_code as varchar(12) not null check (value <> '');"
        "create domain code2 as short_code;"
        "create table every_type ("
        " id integer generated always as identity primary key,"
        " i2 smallint, i8 bigint not null default 5000000000,"
        " n numeric, n12 numeric(12,2) default -1.5, nneg numeric(5,-2), nbig numeric(2,5),"
        " r real, d double precision default 2.5, m money,"
        " c char(3), ch character, vc varchar(20) default 'it''s', vcu varchar,"
        " t text default '', b bytea, dt date default current_date,"
        " tm time(3) default localtime, ttz time with time zone default current_time,"
        " ts timestamp(0) default localtimestamp, tstz timestamptz default now(),"
        " ts3 timestamp(3) with time zone default current_timestamp(3),"
        " iv interval, bo boolean default true, bf boolean not null default false,"
        " u uuid, j json, jb jsonb, e mood default 'ok', dom code2,"
        " arr integer[], tv tsvector, ex text default upper('x'), neg int default -7,"
        " ser serial, gen integer generated always as (i2 * 2) stored,"
        " constraint positive check (i2 > 0));"
        "create table \"Order\" (\"Line No\" int, \"order\" int, \"Straße\" text,"
        " primary key (\"order\", \"Line No\"),"
        " constraint \"Unique Straße\" unique (\"Straße\"), unique (\"Line No\", \"Straße\"));"
        "create index \"Ix Straße\" on \"Order\" (\"Straße\", \"order\");"
        "create index on \"Order\" (\"Line No\");"
        "create unique index ux_order on \"Order\" (\"order\");"
        "create unique index ux_partial on \"Order\" (\"order\") where \"order\" > 0;"
        "create index ix_lower on \"Order\" (lower(\"Straße\"));"
        "create index ix_hash on \"Order\" using hash (\"Straße\");"
        "create table node (id int constraint node_key primary key,"
        " parent int references node (id) on delete cascade);"
        "create function touch() returns trigger language plpgsql as $$begin return new; end$$;"
        "create trigger trg_node before insert on node for each row execute function touch();"
        "create table a (id int primary key, b_id int);"
        "create table b (id int primary key, a_id int references a (id) on update set null);"
        "alter table a add constraint a_to_b foreign key (b_id) references b (id)"
        " on delete set default on update restrict;"
        "create table pk_parted (k int primary key) partition by range (k);"
        "create table pk_parted_1 partition of pk_parted for values from (0) to (10);"
        "create table pk_parted_2 partition of pk_parted for values from (10) to (20);"
        "create domain counted as int default 42;"
        "create table far (id int, constraint far_out foreign key (id) references "
        "elsewhere.target (id), k counted references pk_parted (k));"
        "create table parted (k int, v text) partition by range (k);"
        "create table parted_1 partition of parted for values from (0) to (10);"
        "create view v as select * from node;"
        "create sequence loose;");
    const std::string url = GetParam() ? OdbcUrl() : db_->Url();
    // Connect returns a reference to the slot, and unit_ keeps its address without owning it.
    unit_ = &module_.Connect(1, url);
    // A search path belongs to one session, so the one set on pg_ has no effect here. UserTables
    // is given no schema and has to learn the current one from this session.
    unit_->ExecSQL("set search_path = \"Lese Ü\"");
  }

  std::string OdbcUrl() const {
    driver::ConnectParams params;
    params.protocol = "odbc";
    // The ODBC connection string travels whole in the database field, with the user and password
    // passed separately. BoolsAsChar=0 makes psqlODBC report boolean columns as bits instead of
    // characters.
    params.database = "Driver={" + ServerAddress("TARLIC_ODBC_PG_DRIVER") +
                      "};Server=" + server_.host + ";Port=" + std::to_string(server_.port) +
                      ";Database=" + db_->name() + ";BoolsAsChar=0";
    params.user = server_.user;
    params.password = server_.password;
    return ZdbcUrlOf(params);
  }

  // Returns the definition as lines of text, so that a mismatch shows which column, key or index
  // differs. The checks inside are EXPECT because gtest's ASSERT macros need a function returning
  // void.
  Texts Read(const std::string& table) {
    UnitSession session(*unit_);
    const TableDefinition def = PostgresSchema().ReadTable(session, {kSchema, table, {}});
    EXPECT_EQ(def.schema, kSchema);
    EXPECT_EQ(def.name, table);
    return DefinitionLines(def, true);
  }

  TmDB module_;
  // Null until SetUp has connected. Tests use it unchecked because gtest does not run a test body
  // after SetUp skipped or failed fatally.
  TMoveUnit* unit_ = nullptr;
};

TEST_P(PgTableRead, TheServerKindPicksThisSchema) {
  // Compares addresses, so PostgresSchema() has to return the same object on each call.
  EXPECT_EQ(&SchemaFor(unit_->ServerKind()), &PostgresSchema());
}

// Partitions count as part of their parent: parted and pk_parted are listed, parted_1 and the
// pk_parted_ tables are not. Order comes first because capitals sort before small letters here.
// The reference quotes a name only where PostgreSQL needs it, so "Order" is quoted and node is
// not.
TEST_P(PgTableRead, UserTablesAreTheBaseTablesOfTheCurrentSchema) {
  UnitSession session(*unit_);
  Texts names;
  for (const CatalogTable& table : PostgresSchema().UserTables(session))
    names.push_back(table.schema + "|" + table.name + "|" + table.reference);
  EXPECT_EQ(names,
            (Texts{"Lese Ü|Order|\"Lese Ü\".\"Order\"", "Lese Ü|a|\"Lese Ü\".a",
                   "Lese Ü|b|\"Lese Ü\".b", "Lese Ü|every_type|\"Lese Ü\".every_type",
                   "Lese Ü|far|\"Lese Ü\".far", "Lese Ü|node|\"Lese Ü\".node",
                   "Lese Ü|parted|\"Lese Ü\".parted", "Lese Ü|pk_parted|\"Lese Ü\".pk_parted"}));
}

// Sizes are worked out where the declaration does not fit a plain precision and scale.
// numeric(5,-2) holds up to 9999900, seven digits and no decimals, hence Decimal(7,0).
// numeric(2,5) holds up to 0.00099, which takes five decimals, so its precision is raised to give
// Decimal(5,5). A 0 stands for no declared limit, as in Text(0) and Decimal(0,0), while times
// declared without a precision get PostgreSQL's 6.
TEST_P(PgTableRead, EveryTypeDefaultAndIdentity) {
  // Literal defaults lose the cast the server adds, and booleans become 1 or 0; a call such as
  // upper('x') stays an expression with its cast. Column dom is followed through code2 and
  // short_code down to varchar(12), and takes its not null from the inner domain. A serial column
  // reads as identity, with no default shown. What cannot be carried over, such as the generation
  // expression and the checks, is listed as not copied.
  EXPECT_EQ(Read("every_type"),
            (Texts{
                "column id: Integer(32) [integer] not null identity",
                "column i2: Integer(16) [smallint]",
                "column i8: Integer(64) [bigint] not null default Number '5000000000'",
                "column n: Decimal(0,0) [numeric]",
                "column n12: Decimal(12,2) [numeric(12,2)] default Number '-1.5'",
                "column nneg: Decimal(7,0) [numeric(5,-2)]",
                "column nbig: Decimal(5,5) [numeric(2,5)]",
                "column r: Float(32) [real]",
                "column d: Float(64) [double precision] default Number '2.5'",
                "column m: Other [money]",
                "column c: Text(3,fixed) [character(3)]",
                "column ch: Text(1,fixed) [character(1)]",
                "column vc: Text(20) [character varying(20)] default Text 'it's'",
                "column vcu: Text(0) [character varying]",
                "column t: Text(0) [text] default Text ''",
                "column b: Binary(0) [bytea]",
                "column dt: Date [date] default CurrentDate 'CURRENT_DATE'",
                "column tm: Time(3) [time(3) without time zone] default CurrentTime 'LOCALTIME'",
                "column ttz: Time(6,tz) [time with time zone] default CurrentTime 'CURRENT_TIME'",
                "column ts: Timestamp(0) [timestamp(0) without time zone] default "
                "CurrentTimestamp 'LOCALTIMESTAMP'",
                "column tstz: Timestamp(6,tz) [timestamp with time zone] default "
                "CurrentTimestamp 'now()'",
                "column ts3: Timestamp(3,tz) [timestamp(3) with time zone] default "
                "CurrentTimestamp 'CURRENT_TIMESTAMP(3)'",
                "column iv: Interval [interval]",
                "column bo: Boolean [boolean] default Number '1'",
                "column bf: Boolean [boolean] not null default Number '0'",
                "column u: Uuid [uuid]",
                "column j: Json [json]",
                "column jb: Json [jsonb]",
                "column e: Enumeration(sad|ok|it's, fine) [mood] default Text 'ok'",
                "column dom: Text(12) [character varying(12)] not null",
                "column arr: Other [integer[]]",
                "column tv: Other [tsvector]",
                "column ex: Text(0) [text] default Expression 'upper('x'::text)'",
                "column neg: Integer(32) [integer] default Number '-7'",
                "column ser: Integer(32) [integer] not null identity",
                "column gen: Integer(32) [integer]",
                "primary key  (id)",
                "not copied: generation expression of column gen ((i2 * 2))",
                "not copied: check constraint positive",
                "not copied: check constraint short_code_check of domain short_code (column dom)",
            }));
}

TEST_P(PgTableRead, KeysAndIndexesWithNamesThatMustBeQuoted) {
  // Key columns keep the order of the key, not of the table: (order, Line No), although "Line No"
  // is declared first. Both are not null only because the primary key makes them so. A unique
  // constraint and a unique index stay different things, so ux_order is listed as an index.
  EXPECT_EQ(Read("Order"), (Texts{
                               "column Line No: Integer(32) [integer] not null",
                               "column order: Integer(32) [integer] not null",
                               "column Straße: Text(0) [text]",
                               // The names the server made up read as none.
                               "primary key  (order, Line No)",
                               "unique  (Line No, Straße)",
                               "unique Unique Straße (Straße)",
                               "index Ix Straße (Straße, order)",
                               "index  (Line No)",
                               "unique index ux_order (order)",
                               "not copied: index ix_hash (hash)",
                               "not copied: index ix_lower (an expression)",
                               "not copied: index ux_partial (partial)",
                           }));
}

TEST_P(PgTableRead, ForeignKeysToItselfInACycleAndToAnotherSchema) {
  // The referenced table is written without a schema when it lies in the same one, and only
  // actions other than the default are printed. The trigger is reported as not copied.
  EXPECT_EQ(Read("node"), (Texts{
                              "column id: Integer(32) [integer] not null",
                              "column parent: Integer(32) [integer]",
                              "primary key node_key (id)",
                              "foreign key  (parent) -> node (id) on delete CASCADE",
                              "not copied: trigger trg_node",
                          }));
  // a and b point at each other, yet each is read alone, so the cycle needs no special order of
  // reading.
  EXPECT_EQ(Read("a"), (Texts{
                           "column id: Integer(32) [integer] not null",
                           "column b_id: Integer(32) [integer]",
                           "primary key  (id)",
                           "foreign key a_to_b (b_id) -> b (id) on delete SET DEFAULT on "
                           "update RESTRICT",
                       }));
  EXPECT_EQ(Read("b"), (Texts{
                           "column id: Integer(32) [integer] not null",
                           "column a_id: Integer(32) [integer]",
                           "primary key  (id)",
                           "foreign key  (a_id) -> a (id) on update SET NULL",
                       }));
  // The target in another schema keeps its qualifier, elsewhere.target, unlike the keys within
  // "Lese Ü".
  EXPECT_EQ(Read("far"), (Texts{
                             "column id: Integer(32) [integer]",
                             // A domain's default is the column's where it has none.
                             "column k: Integer(32) [integer] default Number '42'",
                             // Once, though the server keeps one for each partition.
                             "foreign key  (k) -> pk_parted (k)",
                             "foreign key far_out (id) -> elsewhere.target (id)",
                         }));
}

TEST_P(PgTableRead, AMissingTableIsAnErrorNamingIt) {
  UnitSession session(*unit_);
  try {
    // v does exist in the schema, but as a view, and has to be refused just like a name that is
    // absent.
    PostgresSchema().ReadTable(session, {kSchema, "v", {}});
    // FAIL returns from the test instead of throwing, so the handler below does not swallow it.
    FAIL() << "a view read as a table";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Table Lese Ü.v not found in the catalogue");
  }
}

// The statement that moves an identity past the highest key runs through either driver, on
// the table as the current schema holds it.
TEST_P(PgTableRead, SetIdentityAfterMaxMovesTheSequenceOfTheCurrentSchemasTable) {
  UnitSession session(*unit_);
  // The definition is read before the row goes in, so it cannot hold the highest key;
  // SetIdentityAfterMax has to find that in the table when it is called.
  const TableDefinition table = PostgresSchema().ReadTable(session, {kSchema, "every_type", {}});
  // Explicit values leave both sequences where they started. The overriding clause is needed
  // because id is generated always, and dom must be given because its domain forbids null and has
  // no default.
  pg_->Exec("insert into every_type (id, ser, dom) overriding system value values (41, 7, 'x')");
  for (const char* column : {"id", "ser"})
    PostgresSchema().SetIdentityAfterMax(session, table, *table.Column(column));
  // Leaves id and ser to their sequences, which must now give 42 after 41 and 8 after 7. Had they
  // not moved, the row would read 1|1 and, with no key clash, the insert itself would still
  // succeed.
  pg_->Exec("insert into every_type (dom) values ('y')");
  EXPECT_EQ(pg_->Rows("select id, ser from every_type order by id"), (Texts{"41|7", "42|8"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PgTableRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Gives each run a readable suffix, Native or Odbc, in place of gtest's
                           // index.
                           return info.param ? "Odbc" : "Native";
                         });

}  // namespace
}  // namespace tarlic::test
