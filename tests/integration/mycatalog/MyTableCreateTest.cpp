// Tables created on MariaDB from definitions in terms no server owns: read back, each column
// holds every value of the original, with its NOT NULL, default, identity, keys, indexes and
// foreign keys as created; rows of edge values moved by the real executable into a copy of a
// table arrive unchanged; and the identity's next value follows the highest one moved.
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

// The other builders start from this one and set only the fields their kind uses; any field they
// leave alone keeps the value ColumnDefinition gives it.
ColumnDefinition Col(std::string name, TypeKind kind, bool notNull = false) {
  ColumnDefinition column;
  column.name = std::move(name);
  column.type.kind = kind;
  column.notNull = notNull;
  return column;
}
ColumnDefinition Int(std::string name, int bits, bool isUnsigned = false, bool notNull = false) {
  ColumnDefinition column = Col(std::move(name), TypeKind::Integer, notNull);
  column.type.bits = bits;
  column.type.isUnsigned = isUnsigned;
  return column;
}
// A length of 0 means no bound: memo and blob are made with 0 and come back as longtext and
// longblob, while 40 comes back as varchar(40).
ColumnDefinition Sized(std::string name, TypeKind kind, int64_t length, bool fixed = false) {
  ColumnDefinition column = Col(std::move(name), kind);
  column.type.length = length;
  column.type.fixed = fixed;
  return column;
}
ColumnDefinition Timed(std::string name, TypeKind kind, int fraction, bool zone = false) {
  ColumnDefinition column = Col(std::move(name), kind);
  column.type.fraction = fraction;
  column.type.withTimeZone = zone;
  return column;
}
// Precision 0 with scale 0 asks for a decimal of any precision, which the server cannot hold: it
// becomes decimal(65,30) and Create returns a note about it.
ColumnDefinition Dec(std::string name, int precision, int scale) {
  ColumnDefinition column = Col(std::move(name), TypeKind::Decimal);
  column.type.precision = precision;
  column.type.scale = scale;
  return column;
}
// Takes the column by value and returns it, so a builder's result can be wrapped in place inside
// the column list.
ColumnDefinition WithDefault(ColumnDefinition column, ColumnDefault::Kind kind,
                             std::string text = {}) {
  column.defaultValue = {kind, std::move(text)};
  return column;
}

// A parent with an identity and a column of each kind, a child with a composite key, names
// that must be quoted, a foreign key to itself and a cycle with the parent.
std::vector<TableDefinition> Definitions() {
  TableDefinition parent;
  parent.name = "Parent";
  ColumnDefinition id = Int("id", 64, false, true);
  id.identity = true;
  // The default is given as the text "true" but reads back as Number '1', because the column is
  // created as tinyint(1).
  ColumnDefinition flag =
      WithDefault(Col("flag", TypeKind::Boolean), ColumnDefault::Kind::Text, "true");
  ColumnDefinition names = Col("labels", TypeKind::Enumeration);
  // The quote in "it's" must be doubled in the enum's SQL and "grün" needs bytes beyond ASCII, so
  // a label written without escaping or in the wrong character set fails the comparison.
  names.type.labels = {"red", "it's", "grün"};
  names.defaultValue = {ColumnDefault::Kind::Text, "grün"};
  ColumnDefinition price = Dec("price", 18, 4);
  // The server pads the default to the column's scale: -1.5 with scale 4 reads back as -1.5000.
  price.defaultValue = {ColumnDefault::Kind::Number, "-1.5"};
  ColumnDefinition text = Sized("order", TypeKind::Text, 40);
  text.notNull = true;
  // Holds both characters that are special inside a MariaDB string literal, the quote and the
  // backslash, so the default survives only if both are escaped.
  text.defaultValue = {ColumnDefault::Kind::Text, "it's \\ a 'text'"};
  ColumnDefinition f32 = Col("f32", TypeKind::Float);
  f32.type.bits = 32;
  ColumnDefinition f64 = Col("f64", TypeKind::Float);
  f64.type.bits = 64;
  // The order counts: kParentRead is compared line by line, and the notes of Create come in this
  // order too. The last two columns serve the foreign key to the child, and stay nullable because
  // its delete action is SET NULL.
  parent.columns = {
      id,
      flag,
      Int("small", 16),
      Int("u32", 32, true),
      Int("huge", 128),
      price,
      Dec("any", 0, 0),
      f32,
      f64,
      text,
      Sized("code", TypeKind::Text, 3, true),
      WithDefault(Sized("memo", TypeKind::Text, 0), ColumnDefault::Kind::Text, "line\nnext"),
      Sized("bytes", TypeKind::Binary, 16, true),
      WithDefault(Sized("blob", TypeKind::Binary, 0), ColumnDefault::Kind::Text,
                  std::string("\0\xff", 2)),
      WithDefault(Col("born", TypeKind::Date), ColumnDefault::Kind::CurrentDate),
      WithDefault(Timed("at", TypeKind::Time, 3), ColumnDefault::Kind::CurrentTime),
      WithDefault(Timed("stamp", TypeKind::Timestamp, 6, true),
                  ColumnDefault::Kind::CurrentTimestamp),
      Timed("fine", TypeKind::Timestamp, 7),
      Col("span", TypeKind::Interval),
      Col("uid", TypeKind::Uuid),
      Col("doc", TypeKind::Json),
      names,
      WithDefault(Int("Ünïcode", 32), ColumnDefault::Kind::Expression, "nextval('s')"),
      Int("child_order", 32),
      Int("child_line", 32),
  };
  // The name pk_parent does not come back: MariaDB calls every primary key PRIMARY, and the
  // expected text gives only its columns.
  parent.primaryKey = KeyDefinition{"pk_parent", {"id"}};
  // An empty name is made up from the table and its columns, here uq_Parent_code_order.
  parent.uniques = {{"", {"code", "order"}}};
  // The last field makes an index unique. The unnamed one on f64 therefore reads back among the
  // unique constraints, as ix_Parent_f64, and not as an index.
  parent.indexes = {{"ix parent small", {"small", "u32"}, false}, {"", {"f64"}, true}};

  TableDefinition child;
  child.name = "child rows";
  child.columns = {Int("order", 32, false, true), Int("line", 32, false, true),
                   Int("parent_id", 64), Int("up", 32), Sized("MixedCase", TypeKind::Text, 10)};
  child.primaryKey = KeyDefinition{"", {"order", "line"}};
  child.uniques = {{"uq_mixed", {"MixedCase"}}};
  // After the referenced columns come the delete action and then the update action. An empty
  // action reads back as RESTRICT, as the second key's delete does. That key points at its own
  // table's primary key (order, line).
  child.foreignKeys = {
      {"fk_parent", {"parent_id"}, "", "Parent", {"id"}, "CASCADE", "SET NULL"},
      {"", {"order", "up"}, "", "child rows", {"order", "line"}, "", "RESTRICT"},
  };
  // Closes the cycle: the parent refers to the child and the child to the parent, so no order of
  // creating the tables would let each declare its foreign key at once.
  parent.foreignKeys = {
      {"fk_child",
       {"child_order", "child_line"},
       "",
       "child rows",
       {"order", "line"},
       "SET NULL",
       ""},
  };
  return {parent, child};
}

// What the server made of Definitions(), in the order TableText prints it. A signed 128-bit
// integer has up to 39 digits, hence decimal(39,0) for huge. The blob line gives its length, 44,
// because its default starts with a NUL byte, at which a plain literal would end. Ünïcode has lost
// its default, as nextval('s') is not copied.
const Lines kParentRead = {
    "id: Integer(64) [bigint(20)] NOT NULL IDENTITY",
    "flag: Integer(8) [tinyint(1)] DEFAULT Number '1'",
    "small: Integer(16) [smallint(6)]",
    "u32: Integer(32,unsigned) [int(10) unsigned]",
    "huge: Decimal(39,0) [decimal(39,0)]",
    "price: Decimal(18,4) [decimal(18,4)] DEFAULT Number '-1.5000'",
    "any: Decimal(65,30) [decimal(65,30)]",
    "f32: Float(32) [float]",
    "f64: Float(64) [double]",
    "order: Text(40) [varchar(40)] NOT NULL DEFAULT Text 'it's \\ a 'text''",
    "code: Text(3,fixed) [char(3)]",
    "memo: Text(0) [longtext] DEFAULT Text 'line\nnext'",
    "bytes: Binary(16,fixed) [binary(16)]",
    std::string("blob: Binary(0) [longblob] DEFAULT Text '\0\xff'", 44),
    "born: Date [date] DEFAULT CurrentDate ''",
    "at: Time(3) [time(3)] DEFAULT CurrentTime ''",
    "stamp: Timestamp(6) [datetime(6)] DEFAULT CurrentTimestamp ''",
    "fine: Timestamp(6) [datetime(6)]",
    "span: Text(100) [varchar(100)]",
    "uid: Text(36,fixed) [char(36)]",
    "doc: Json [longtext]",
    "labels: Enumeration(red|it's|grün) [enum('red','it''s','grün')] DEFAULT Text 'grün'",
    "Ünïcode: Integer(32) [int(11)]",
    "child_order: Integer(32) [int(11)]",
    "child_line: Integer(32) [int(11)]",
    "primary key (id)",
    "unique ix_Parent_f64(f64)",
    "unique uq_Parent_code_order(code,order)",
    "index ix parent small(small,u32)",
    "foreign key fk_child(child_order,child_line) -> child rows(order,line) on delete SET NULL "
    "on update RESTRICT",
};

// The generated name fk_child rows_order_up comes before fk_parent, though it was defined second.
// InnoDB adds an index of its own for foreign key columns that no index serves, such as parent_id;
// the expected text has no line for it.
const Lines kChildRead = {
    "order: Integer(32) [int(11)] NOT NULL",
    "line: Integer(32) [int(11)] NOT NULL",
    "parent_id: Integer(64) [bigint(20)]",
    "up: Integer(32) [int(11)]",
    "MixedCase: Text(10) [varchar(10)]",
    "primary key (order,line)",
    "unique uq_mixed(MixedCase)",
    "foreign key fk_child rows_order_up(order,up) -> child rows(order,line) on delete RESTRICT on "
    "update RESTRICT",
    "foreign key fk_parent(parent_id) -> Parent(id) on delete CASCADE on update SET NULL",
};

class MyTableCreate : public MyCatalogTest {
 protected:
  // A skip or fatal failure in the base SetUp returns only from that function, so it must be
  // checked here before db_ is used.
  void SetUp() override {
    MyCatalogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    slot_ = &mdb_.Connect(2, db_->Url());
    session_ = std::make_unique<UnitSession>(*slot_);
  }

  // Creates the tables as a whole-database copy does: the tables, then their unique
  // constraints and indexes, then every foreign key.
  SchemaNotes Create(const std::vector<TableDefinition>& tables) {
    // Only CreateTableSQL adds notes; they pile up over all the tables, in table order.
    SchemaNotes notes;
    for (const TableDefinition& table : tables)
      for (const std::string& sql : schema().CreateTableSQL(table, false, notes))
        session_->ExecSQL(sql);
    for (const TableDefinition& table : tables) {
      for (const KeyDefinition& key : table.uniques)
        session_->ExecSQL(schema().AddUniqueSQL(table, key));
      for (const IndexDefinition& index : table.indexes)
        session_->ExecSQL(schema().CreateIndexSQL(table, index));
    }
    // Must come after every table and key exists: the definitions may refer to each other in a
    // cycle, and the server wants an index on the referenced columns.
    for (const TableDefinition& table : tables)
      for (const ForeignKeyDefinition& key : table.foreignKeys)
        session_->ExecSQL(schema().AddForeignKeySQL(table, key));
    return notes;
  }

  // Goes through the same session_ that created the tables, so replacing session_ switches both
  // creating and reading to another connection.
  Lines Read(const std::string& table) {
    return TableText(schema().ReadTable(*session_, {db_->name(), table, {}}));
  }

  static const TableSchema& schema() { return MysqlSchema(); }

  // Members are destroyed in reverse order, so session_, which works on the unit from
  // mdb_.Connect, goes before mdb_.
  TmDB mdb_;
  TMoveUnit* slot_ = nullptr;
  std::unique_ptr<UnitSession> session_;
};

TEST_F(MyTableCreate, ReadBackEachColumnHoldsEveryValueWithItsKeysIndexesAndForeignKeys) {
  const SchemaNotes notes = Create(Definitions());
  EXPECT_EQ(Read("Parent"), kParentRead);
  EXPECT_EQ(Read("child rows"), kChildRead);
  // The whole list is compared, so an extra note fails as well: flag becoming tinyint(1) and huge
  // becoming decimal(39,0) must not be mentioned.
  EXPECT_EQ(notes, (SchemaNotes{
                       "any: a decimal of any precision created as decimal(65,30)",
                       "stamp: a timestamp with a time zone created as datetime(6): values keep "
                       "their time as read, the zone is not kept",
                       "fine: datetime(6) keeps microseconds, not 7 digits of a second",
                       "span: an interval created as varchar(100), its text",
                       "uid: a uuid created as char(36)",
                       "Ünïcode: default nextval('s') not copied",
                   }));
}

// SetUp has already opened a native session; a second one over ODBC takes its place before Create
// and Read run, and must give the same text.
TEST_F(MyTableCreate, ThroughOdbcTheSameTables) {
  const std::string url = OdbcUrl();
  if (url.empty()) GTEST_SKIP() << "TARLIC_ODBC_MARIADB_DRIVER is not set";
  slot_ = &mdb_.Connect(2, url);
  session_ = std::make_unique<UnitSession>(*slot_);
  Create(Definitions());
  EXPECT_EQ(Read("Parent"), kParentRead);
  EXPECT_EQ(Read("child rows"), kChildRead);
}

// Under a collation that ignores case and accents, 'a' and 'A' or 'e' and 'é' would be duplicates,
// both as enum labels and as key values. The four rows fit only if the created columns tell them
// apart.
TEST_F(MyTableCreate, TextKeysTellCaseAndAccentsApartAndTextForeignKeysMatchThem) {
  TableDefinition tag;
  tag.name = "tag";
  ColumnDefinition name = Sized("name", TypeKind::Text, 0);
  name.notNull = true;
  ColumnDefinition mood = Col("mood", TypeKind::Enumeration);
  mood.type.labels = {"a", "A", "e", "é"};
  // label, at 5000 characters, is longer than the 768 allowed in a key, yet keeps its unique
  // constraint and reads back as text.
  tag.columns = {name, Sized("label", TypeKind::Text, 5000), Sized("raw", TypeKind::Binary, 0),
                 mood};
  tag.primaryKey = KeyDefinition{"", {"name"}};
  tag.uniques = {{"", {"label"}}};
  TableDefinition tagged;
  tagged.name = "tagged";
  tagged.columns = {Int("id", 32, false, true), Sized("tag", TypeKind::Text, 0)};
  tagged.primaryKey = KeyDefinition{"", {"id"}};
  tagged.indexes = {{"", {"tag"}, false}};
  tagged.foreignKeys = {{"", {"tag"}, "", "tag", {"name"}, "", ""}};
  // InnoDB allows 3072 bytes for a key column, and at up to 4 bytes a character that is 768
  // characters. Both ends of the foreign key are cut to the same length.
  EXPECT_EQ(
      Create({tag, tagged}),
      (SchemaNotes{"name: a text of a key created as varchar(768), the longest a key takes here",
                   "tag: a text of a key created as varchar(768), the longest a key takes here"}));
  // 'A' and 'é' in tagged must each find their own parent row, which also needs both columns to
  // share a character set and collation.
  my_->Exec(
      "insert into tag (name, label, mood) values ('a', 'a', 'a'), ('A', 'A', 'A'),"
      " ('e', 'e', 'e'), ('é', 'é', 'é');"
      "insert into tagged values (1, 'A'), (2, 'é')");
  EXPECT_EQ(my_->Scalar("select count(*) from tag"), "4");
  // Each label must be stored as itself: 41 is A, 61 is a, 65 is e and C3A9 is é in UTF-8.
  // Ordering by name puts A before a, as their bytes do.
  EXPECT_EQ(my_->Scalar("select group_concat(hex(mood) order by name) from tag"), "41,61,65,C3A9");
  EXPECT_EQ(Read("tag"), (Lines{"name: Text(768) [varchar(768)] NOT NULL",
                                "label: Text(65535) [text]", "raw: Binary(0) [longblob]",
                                "mood: Enumeration(a|A|e|é) [enum('a','A','e','é')]",
                                "primary key (name)", "unique uq_tag_label(label)"}));
  EXPECT_EQ(Read("tagged"),
            (Lines{"id: Integer(32) [int(11)] NOT NULL", "tag: Text(768) [varchar(768)]",
                   "primary key (id)", "index ix_tagged_tag(tag)",
                   "foreign key fk_tagged_tag(tag) -> tag(name) on delete RESTRICT on update "
                   "RESTRICT"}));
}

// MariaDB refuses an AUTO_INCREMENT column that leads no key. The primary key here is k alone and
// the definition has no indexes, so the index n(n) read back was added while creating the table.
TEST_F(MyTableCreate, AnIdentityOutsideTheKeysGetsTheKeyTheServerCountsBy) {
  TableDefinition table;
  table.name = "counted";
  ColumnDefinition id = Int("n", 32, true, true);
  id.identity = true;
  table.columns = {Int("k", 32, false, true), id};
  table.primaryKey = KeyDefinition{"", {"k"}};
  Create({table});
  EXPECT_EQ(Read("counted"), (Lines{"k: Integer(32) [int(11)] NOT NULL",
                                    "n: Integer(32,unsigned) [int(10) unsigned] NOT NULL IDENTITY",
                                    "primary key (k)", "index n(n)"}));
}

TEST_F(MyTableCreate, LongNamesAreCutToTheServersLengthAlikeEachTime) {
  TableDefinition table;
  table.name = "t";
  const std::string longName(70, 'c');
  table.columns = {Int("a", 32), Int("b", 32)};
  // The second name has 63 + 2 = 65 characters, one more than the 64 MariaDB allows for an
  // identifier.
  table.indexes = {{"", {"a", "b"}, false}, {std::string(63, 'x') + "yz", {"b"}, false}};
  Create({table});
  const Lines read = Read("t");
  // Two columns and two indexes make four lines; the checks below index into them, so a different
  // count has to stop the test.
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[2], "index ix_t_a_b(a,b)");
  EXPECT_EQ(read[3].size(), std::string("index ").size() + 64 + std::string("(b)").size());
  // The first 55 characters of the name stay after the 6 of "index ", which leaves 9 for the end
  // that replaces the rest.
  EXPECT_EQ(read[3].substr(0, 6 + 55), "index " + std::string(55, 'x'));
  // Making the statement twice must give the same text, so the shortened name may not depend on
  // chance or on earlier calls.
  EXPECT_EQ(schema().CreateIndexSQL(table, table.indexes[1]),
            schema().CreateIndexSQL(table, table.indexes[1]));
}

}  // namespace
}  // namespace tarlic::test
