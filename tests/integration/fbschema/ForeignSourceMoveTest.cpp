// The types Firebird 3 lacks, created as this schema creates them for another server's
// columns, take what the mover reads from that server: PostgreSQL's uuid, json, interval,
// enumerations, timestamptz and unbounded numerics, MariaDB's unsigned integers and
// enumerations. A value the created type cannot hold is refused as its row's problem and
// never lands changed.
#include <gtest/gtest.h>

#include "SchemaFixture.h"
#include "ServerEnv.h"

namespace tarlic::test {
namespace {

// Moves rows from live PostgreSQL and MariaDB tables into Firebird tables whose definitions are
// built by hand to mirror the source. Each test fills a scratch database, turns a TableDefinition
// into DDL with CreateTableSQL, and runs Move in append mode. It then checks both sides of the
// outcome: the problems returned for refused rows and the rows that landed. Definition columns
// stand in the order of the source's select, and the expected row texts rely on that order too.
ColumnDefinition Column(std::string name, TypeKind kind) {
  ColumnDefinition c;
  c.name = std::move(name);
  c.type.kind = kind;
  return c;
}
// For decimals bits is passed as 0 and the precision and scale count. Precision 0, as for NN
// below, stands for the source's numeric without declared bounds.
ColumnDefinition Sized(std::string name, TypeKind kind, int bits, int precision = 0,
                       int scale = 0) {
  ColumnDefinition c = Column(std::move(name), kind);
  c.type.bits = bits;
  c.type.precision = precision;
  c.type.scale = scale;
  return c;
}

using ForeignSourceMoveTest = SchemaTest;

TEST_P(ForeignSourceMoveTest, PostgresTypesFirebirdLacks) {
  PgServer server;
  TARLIC_PG_SERVER_FROM_ENV(server);
  PgScratchDatabase pg(server);
  // Declared after the scratch database, so the connection is destroyed before the database object
  // it was opened on.
  auto source = Connect(pg.Url());
  ExecOn(source.get(), "create type mood as enum ('sad', 'ok', 'très bien')");
  ExecOn(source.get(),
         "create table src (id integer primary key, u uuid, j jsonb, iv interval, m mood,"
         " tz timestamptz(4), n numeric(38,10), nn numeric, tx text)");
  ExecOn(source.get(),
         "insert into src values"
         " (1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"b\": [1, \"ü\"], \"a\": null}',"
         "  '1 year 2 mons 3 days 04:05:06.789', 'très bien', '2024-03-01 12:34:56.1234+02',"
         "  12345678.0123456789, 123456.123456, 'Grüße — ✓'),"
         " (2, null, null, null, null, null, 123456789012.5, null, null),"
         " (3, null, null, null, null, null, null, null, null)");

  TableDefinition def;
  def.name = "SRC";
  ColumnDefinition tz = Column("TZ", TypeKind::Timestamp);
  tz.type.fraction = 4;
  tz.type.withTimeZone = true;
  ColumnDefinition m = Column("M", TypeKind::Enumeration);
  m.type.labels = {"sad", "ok", "très bien"};
  def.columns = {Sized("ID", TypeKind::Integer, 32),
                 Column("U", TypeKind::Uuid),
                 Column("J", TypeKind::Json),
                 Column("IV", TypeKind::Interval),
                 m,
                 tz,
                 Sized("N", TypeKind::Decimal, 0, 38, 10),
                 Sized("NN", TypeKind::Decimal, 0),
                 Column("TX", TypeKind::Text)};
  def.primaryKey = KeyDefinition{"", {"ID"}};
  SchemaNotes notes;
  ExecAll(Schema().CreateTableSQL(def, true, notes));

  const Texts problems = Move(source.get(), "select * from src order by id", "SRC", batAppend);
  ASSERT_EQ(problems.size(), 1u);
  // The 12 digits before the point do not fit NUMERIC(18,10): the row is refused whole.
  EXPECT_NE(problems[0].find("123456789012.5"), std::string::npos) << problems[0];
  // Row 2 is absent although its other values are null. In row 1, jsonb has already put key a
  // before b, and 12:34:56.1234+02 lands as the UTC time 10:34:56.1234, printed with six digits.
  // Row 3 shows nulls as empty fields, eight separators for nine columns.
  EXPECT_EQ(Rows("select * from SRC order by ID"),
            (Texts{"1|a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11|{\"a\": null, \"b\": [1, \"ü\"]}|1 "
                   "year 2 mons 3 days 04:05:06.789|très bien|2024-03-01 "
                   "10:34:56.123400|12345678.0123456789|123456.123456|Grüße — ✓",
                   "3||||||||"}));
}

TEST_P(ForeignSourceMoveTest, MariadbUnsignedIntegersAndEnumerations) {
  MyServer server;
  TARLIC_MY_SERVER_FROM_ENV(server);
  MyScratchDatabase my(server);
  auto source = Connect(my.Url());
  ExecOn(source.get(),
         "create table src (id int primary key, t tinyint unsigned, s smallint unsigned,"
         " m mediumint unsigned, i int unsigned, b bigint unsigned, e enum('klein', 'groß'),"
         " dt datetime(4))");
  ExecOn(source.get(),
         "insert into src values"
         " (1, 255, 65535, 16777215, 4294967295, 9223372036854775807, 'groß',"
         "  '9999-12-31 23:59:59.9999'),"
         " (2, 0, 0, 0, 0, 18446744073709551615, 'klein', '1000-01-01 00:00:00'),"
         " (3, null, null, null, null, null, null, null)");

  TableDefinition def;
  def.name = "SRC";
  ColumnDefinition e = Column("E", TypeKind::Enumeration);
  e.type.labels = {"klein", "groß"};
  ColumnDefinition dt = Column("DT", TypeKind::Timestamp);
  dt.type.fraction = 4;
  def.columns = {Sized("ID", TypeKind::Integer, 32)};
  // The element type is deduced from the first entry alone, so std::pair must stay spelled out
  // there; the braces after it convert to that type.
  for (auto [name, bits] : {std::pair{"T", 8}, {"S", 16}, {"M", 24}, {"I", 32}, {"B", 64}}) {
    def.columns.push_back(Sized(name, TypeKind::Integer, bits));
    def.columns.back().type.isUnsigned = true;
  }
  def.columns.push_back(e);
  def.columns.push_back(dt);
  def.primaryKey = KeyDefinition{"", {"ID"}};
  SchemaNotes notes;
  ExecAll(Schema().CreateTableSQL(def, true, notes));
  EXPECT_EQ(notes, (SchemaNotes{"column B: unsigned 64-bit integer created as BIGINT: values "
                                "above 9223372036854775807 do not fit",
                                "column E: enumeration created as VARCHAR(5)"}));

  const Texts problems = Move(source.get(), "select * from src order by id", "SRC", batAppend);
  ASSERT_EQ(problems.size(), 1u);
  // Row 2 holds the largest unsigned 64-bit value, twice BIGINT's maximum plus one.
  EXPECT_NE(problems[0].find("18446744073709551615"), std::string::npos) << problems[0];
  // Row 1 lands at the top of each unsigned range, with B exactly at BIGINT's maximum. Row 2 is
  // missing whole, though its zeros, label and date would fit.
  EXPECT_EQ(Rows("select * from SRC order by ID"),
            (Texts{"1|255|65535|16777215|4294967295|9223372036854775807|groß|9999-12-31 "
                   "23:59:59.999900",
                   "3|||||||"}));
}

INSTANTIATE_TEST_SUITE_P(Firebird, ForeignSourceMoveTest, ::testing::ValuesIn(FirebirdBackends()),
                         BackendTestName);

}  // namespace
}  // namespace tarlic::test
