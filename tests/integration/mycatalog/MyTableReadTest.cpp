// The definitions MariaDB's catalogue gives of its tables: every type as its kind with the
// lengths, precisions and fractions that bound its values, NOT NULL, defaults of each kind,
// the AUTO_INCREMENT column, keys, indexes and foreign keys, and by name what a copy leaves
// out; the same through the native client library and through MariaDB Connector/ODBC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MyCatalogFixture.h"
#include "TableText.h"
#include "dialect/TableSchema.h"
#include "slots/DataModule.h"
#include "slots/UnitDialect.h"

namespace tarlic::test {
namespace {

using Lines = std::vector<std::string>;

// One string of many statements, run in a single Exec. Backslashes pass through two levels of
// escaping: the default of vt is written 'x\\\\y\\n' here, reaches the server as 'x\\y\n' and is
// stored as x, one backslash, y and a line feed. Tables a and b refer to each other, so fk_a_b is
// added by ALTER TABLE once b exists.
const char* const kSchema =
    "create table all_types ("
    " id int unsigned not null auto_increment primary key,"
    " ti tinyint, tu tinyint unsigned, t1 tinyint(1) default 1, si smallint, su smallint unsigned,"
    " mi mediumint, mu mediumint unsigned, i int default -7, bi bigint not null default 0,"
    " bu bigint unsigned, dc decimal(65,30), dn numeric(10,2) default 12.50, f float,"
    " d double default 0.5, b1 bit(1) default b'1', b9 bit(9) default b'101',"
    " c char(3) default 'a''b', vc varchar(300) not null default '', vt varchar(20) default "
    "'x\\\\y\\n',"
    " tt tinytext, tx text, mt mediumtext, lt longtext, j json, bn binary(4), vb varbinary(20),"
    " tb tinyblob, bl blob, mb mediumblob, lb longblob, dt date default '2020-02-29',"
    " dd date default (curdate()), tm time(3) default (curtime(3)),"
    " dtm datetime(6) not null default current_timestamp(6) on update current_timestamp(6),"
    " ts timestamp(2) null default current_timestamp(2), yr year,"
    " en enum('a','b''c','é') not null default 'é', st set('x','y'), u uuid,"
    " g point, ex varchar(10) default (concat('a','b')), nul int default null,"
    " gen int as (i + 1) virtual);"
    "create table `Order Lines` (`order` int not null, line int not null, code varchar(10),"
    " qty int, `Ünïcode` varchar(5), parent int, note text,"
    " primary key (`order`, line), constraint `uq code` unique (code),"
    " constraint ck_qty check (qty > 0),"
    " constraint fk_self foreign key (`order`, parent) references `Order Lines` (`order`, line)"
    " on delete cascade);"
    "create index ix_qty on `Order Lines` (qty, `Ünïcode`);"
    "create fulltext index ft_note on `Order Lines` (note);"
    "create index ix_prefix on `Order Lines` (code(3));"
    "create trigger trg_lines before insert on `Order Lines` for each row set new.qty = 1;"
    "create table a (id int primary key, b_id int);"
    "create table parts (id int primary key) partition by hash (id) partitions 2;"
    "create table b (id int primary key, a_id int, constraint fk_b_a foreign key (a_id)"
    " references a (id) on delete set null on update restrict);"
    "alter table a add constraint fk_a_b foreign key (b_id) references b (id) on update cascade;"
    "create table history (id int primary key, hidden int invisible default 3)"
    " with system versioning;"
    "create view v_lines as select * from a";

// Kinds follow the values a column can hold. tinyint(1) stays an 8-bit integer, since it takes
// more than 0 and 1, while bit(1) is a Boolean. b9's default b'101' reads as 5. The longest value
// of set('x','y') is "x,y", hence Text(3). Text(0) for longtext means no bound. A default of null,
// as on nul, reads as no default. The generated column is listed as an ordinary integer, with a
// line saying its values are copied.
const Lines kAllTypes = {
    "id: Integer(32,unsigned) [int(10) unsigned] NOT NULL IDENTITY",
    "ti: Integer(8) [tinyint(4)]",
    "tu: Integer(8,unsigned) [tinyint(3) unsigned]",
    "t1: Integer(8) [tinyint(1)] DEFAULT Number '1'",
    "si: Integer(16) [smallint(6)]",
    "su: Integer(16,unsigned) [smallint(5) unsigned]",
    "mi: Integer(24) [mediumint(9)]",
    "mu: Integer(24,unsigned) [mediumint(8) unsigned]",
    "i: Integer(32) [int(11)] DEFAULT Number '-7'",
    "bi: Integer(64) [bigint(20)] NOT NULL DEFAULT Number '0'",
    "bu: Integer(64,unsigned) [bigint(20) unsigned]",
    "dc: Decimal(65,30) [decimal(65,30)]",
    "dn: Decimal(10,2) [decimal(10,2)] DEFAULT Number '12.50'",
    "f: Float(32) [float]",
    "d: Float(64) [double] DEFAULT Number '0.5'",
    "b1: Boolean [bit(1)] DEFAULT Number '1'",
    "b9: Integer(9,unsigned) [bit(9)] DEFAULT Number '5'",
    "c: Text(3,fixed) [char(3)] DEFAULT Text 'a'b'",
    "vc: Text(300) [varchar(300)] NOT NULL DEFAULT Text ''",
    "vt: Text(20) [varchar(20)] DEFAULT Text 'x\\y\n'",
    "tt: Text(255) [tinytext]",
    "tx: Text(65535) [text]",
    "mt: Text(16777215) [mediumtext]",
    "lt: Text(0) [longtext]",
    "j: Json [longtext]",
    "bn: Binary(4,fixed) [binary(4)]",
    "vb: Binary(20) [varbinary(20)]",
    "tb: Binary(255) [tinyblob]",
    "bl: Binary(65535) [blob]",
    "mb: Binary(16777215) [mediumblob]",
    "lb: Binary(0) [longblob]",
    "dt: Date [date] DEFAULT Text '2020-02-29'",
    "dd: Date [date] DEFAULT CurrentDate ''",
    "tm: Time(3) [time(3)] DEFAULT CurrentTime ''",
    "dtm: Timestamp(6) [datetime(6)] NOT NULL DEFAULT CurrentTimestamp ''",
    "ts: Timestamp(2) [timestamp(2)] DEFAULT CurrentTimestamp ''",
    "yr: Integer(16) [year(4)]",
    "en: Enumeration(a|b'c|é) [enum('a','b''c','é')] NOT NULL DEFAULT Text 'é'",
    "st: Text(3) [set('x','y')]",
    "u: Uuid [uuid]",
    "g: Other [point]",
    "ex: Text(10) [varchar(10)] DEFAULT Expression 'concat('a','b')'",
    "nul: Integer(32) [int(11)]",
    "gen: Integer(32) [int(11)]",
    "primary key (id)",
    "not copied: column dtm ON UPDATE current_timestamp(6)",
    "not copied: column g (point)",
    "not copied: generated column gen (`i` + 1): its values are copied",
};

// fk_self names no update action and reads back as RESTRICT. Every index of the table that is not
// copied has a line naming it and the reason; ix_prefix is one because it covers only the first 3
// characters of code. The unique constraint on the same column is still read in full.
const Lines kOrderLines = {
    "order: Integer(32) [int(11)] NOT NULL",
    "line: Integer(32) [int(11)] NOT NULL",
    "code: Text(10) [varchar(10)]",
    "qty: Integer(32) [int(11)]",
    "Ünïcode: Text(5) [varchar(5)]",
    "parent: Integer(32) [int(11)]",
    "note: Text(65535) [text]",
    "primary key (order,line)",
    "unique uq code(code)",
    "index ix_qty(qty,Ünïcode)",
    "foreign key fk_self(order,parent) -> Order Lines(order,line) on delete CASCADE on update "
    "RESTRICT",
    "not copied: check constraint ck_qty",
    "not copied: index ft_note (fulltext)",
    "not copied: index ix_prefix (a prefix of column code)",
    "not copied: trigger trg_lines",
};

// One half of the cycle between a and b. Only the update action was written, so the delete action
// reads as RESTRICT. The index InnoDB makes for b_id to serve the foreign key has no line, neither
// here nor for a_id in kB.
const Lines kA = {
    "id: Integer(32) [int(11)] NOT NULL",
    "b_id: Integer(32) [int(11)]",
    "primary key (id)",
    "foreign key fk_a_b(b_id) -> b(id) on delete RESTRICT on update CASCADE",
};

// The other half of the cycle; both actions are spelled out in the SQL, so a reader that swapped
// delete and update would show here.
const Lines kB = {
    "id: Integer(32) [int(11)] NOT NULL",
    "a_id: Integer(32) [int(11)]",
    "primary key (id)",
    "foreign key fk_b_a(a_id) -> a(id) on delete SET NULL on update RESTRICT",
};

// The invisible column is still part of the definition, with its default 3, although a move
// reading * does not fetch it. MariaDB's catalogue gives a versioned table a table type other than
// BASE TABLE, so this table also shows that such tables are found.
const Lines kHistory = {
    "id: Integer(32) [int(11)] NOT NULL",
    "hidden: Integer(32) [int(11)] DEFAULT Number '3'",
    "primary key (id)",
    "not copied: invisible column hidden: a move reading * leaves it out",
    "not copied: system versioning (the rows' history)",
};

// Two partitions still make one table with one definition; the partitioning itself is only
// reported.
const Lines kParts = {
    "id: Integer(32) [int(11)] NOT NULL",
    "primary key (id)",
    "not copied: partitioning",
};

class MyTableRead : public MyCatalogTest {
 protected:
  // The base SetUp may have skipped or failed, and then there is no database to run the schema in.
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    my_->Exec(kSchema);
  }

  // Every user table with its definition, as a connection of `url` reads them.
  std::vector<std::pair<std::string, Lines>> ReadAll(const std::string& url) {
    // Opens a connection of its own, apart from my_ that made the tables, so the same steps serve
    // the native URL and the ODBC one.
    TmDB db;
    TMoveUnit& slot = db.Connect(2, url);
    UnitSession session(slot);
    // A temporary table of the reading session itself is not the database's.
    session.ExecSQL("create temporary table scratch_rows (x int)");
    // The reader is picked by the dialect found on the connection, so the ODBC run also checks
    // that the server is recognised through the driver.
    const TableSchema& schema = SchemaFor(DialectOf(slot).Kind());
    std::vector<std::pair<std::string, Lines>> tables;
    for (const CatalogTable& table : schema.UserTables(session)) {
      // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
      // function that returns one.
      EXPECT_EQ(table.schema, db_->name());
      const TableDefinition def = schema.ReadTable(session, table);
      EXPECT_EQ(def.schema, db_->name());
      EXPECT_EQ(def.name, table.name);
      tables.emplace_back(table.name, TableText(def));
    }
    return tables;
  }

  // Returns void so that ASSERT_EQ can be used: a wrong count leaves the function before the loop
  // would index past the end of tables.
  static void ExpectSchema(const std::vector<std::pair<std::string, Lines>>& tables) {
    ASSERT_EQ(tables.size(), 6u);  // never the view or a temporary table
    // Tables are matched by position, so the order in which UserTables lists them is checked too:
    // by bytes, with the capital O of "Order Lines" before a, and a before all_types.
    const std::pair<std::string, Lines> expected[] = {
        {"Order Lines", kOrderLines}, {"a", kA},        {"all_types", kAllTypes}, {"b", kB},
        {"history", kHistory},        {"parts", kParts}};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(tables[i].first, expected[i].first);
      // The table's name goes into the message, as the comparison of lines alone would not say
      // which table differs.
      EXPECT_EQ(tables[i].second, expected[i].second) << tables[i].first;
    }
  }
};

TEST_F(MyTableRead, EveryTableOfTheDatabaseAsItsCatalogueDefinesIt) {
  ExpectSchema(ReadAll(db_->Url()));
}

// Needs the MariaDB ODBC driver to be configured and is skipped otherwise; the expected text is
// the very same, so any difference between the two clients in types, defaults or character set
// fails here.
TEST_F(MyTableRead, ThroughOdbcTheSameDefinitions) {
  const std::string url = OdbcUrl();
  if (url.empty()) GTEST_SKIP() << "TARLIC_ODBC_MARIADB_DRIVER is not set";
  ExpectSchema(ReadAll(url));
}

TEST_F(MyTableRead, ATableThatIsNotThereIsAnErrorNamingIt) {
  TmDB db;
  TMoveUnit& slot = db.Connect(2, db_->Url());
  UnitSession session(slot);
  try {
    // Has to throw. If it returned a definition, even an empty one, the next line would fail the
    // test; FAIL returns from the test and does not throw, so the handler below does not catch it.
    MysqlSchema().ReadTable(session, {db_->name(), "no_such_table", {}});
    FAIL() << "no error";
  } catch (const std::exception& e) {
    // Only the table's name is looked for, so the rest of the wording may change without breaking
    // the test.
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarlic::test
