// What goes wrong reaches the caller as a clear exception, and never shows a password.
#include <unistd.h>

#include <filesystem>

#include "LayerFixture.h"
#include "Values.h"

namespace tarlic::test {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

class BadInputTest : public LayerTest {
 protected:
  // Expects `f` to raise an Error whose message contains `part` and no password.
  template <typename F>
  void ExpectError(F&& f, std::string_view part) const {
    try {
      f();
      ADD_FAILURE() << "no error, expected one containing " << part;
    } catch (const Error& e) {
      EXPECT_TRUE(Contains(e.what(), part)) << e.what();
      EXPECT_FALSE(Contains(e.what(), "masterkey")) << e.what();
      const std::string& password = database_->Params().password;
      if (!password.empty()) {
        EXPECT_FALSE(Contains(e.what(), password)) << e.what();
      }
    }
  }
};

TEST_P(BadInputTest, ConnectStringsThatCannotOpen) {
  const std::string protocol = B().Protocol();
  const TDBAccessClass z = TZAccess::Class();
  ExpectError([&] { z->CreateConnection("zdbc:" + protocol + "://host?UID=a;PWD=masterkey"); },
              "Incorrect connection URL: zdbc:" + protocol + "://host?UID=a");
  ExpectError([&] { z->CreateConnection("zdbc:nosuch-1.0:///x?PWD=masterkey"); },
              "Не верный zdbc протокол \"nosuch-1.0\"");
  // A missing database is not made anew without create=true.
  const driver::ConnectParams missing = B().Params(dir_, "missing");
  ExpectError([&] { z->CreateConnection(ZdbcUrlOf(missing)); },
              std::filesystem::path(missing.database).filename().string());
  if (missing.database.starts_with(dir_.path().string())) {
    EXPECT_FALSE(std::filesystem::exists(missing.database));
  }
}

TEST_P(BadInputTest, RejectedStatementsAndParameters) {
  Exec("create table T (ID integer not null, S smallint)");
  ExpectError([&] { Exec("select * from NO_SUCH_TABLE"); }, B().Unquoted("NO_SUCH_TABLE"));
  auto q = Create(dkQuery, "insert into T (ID, S) values (:ID, :S)");
  ExpectError([&] { q->Params().ParamByName("NOPE"); }, "Parameter 'NOPE' not found");

  // A value that does not fit its column.
  q->Params().ParamByName("S").Clear();
  if (B().ChecksValueTypes()) {
    q->Params().ParamByName("ID").SetValue(Text("not a number"));
    EXPECT_THROW(q->ExecSQL(), Error);
  }
  // The prepared statement stays usable after a refused value.
  Value one;
  one.setInt(1);
  q->Params().ParamByName("ID").SetValue(one);
  EXPECT_EQ(q->ExecSQL(), 1);

  // The text's parameters are replaced by ones the text does not name.
  q->Params().Clear();
  q->Params().CreateParam(DataType::Integer, "OTHER");
  ExpectError([&] { q->ExecSQL(); }, "Parameter 'ID' not found");
}

TEST_P(BadInputTest, DatasetsWithoutConnectionOrText) {
  TZReadOnlyQuery unbound;
  unbound.SetCommandText("select 1 from T");
  ExpectError([&] { unbound.Open(); }, "no connection");
  auto empty = Create(dkQuery);
  ExpectError([&] { empty->Open(); }, "empty");
}

// "zdbc:sqlite-3:///a.db" names a.db in the current folder: the database is what follows the
// slash after the (empty) host.
TEST_P(BadInputTest, ThreeSlashesOpenARelativePath) {
  if (!B().Embedded()) GTEST_SKIP() << "a server's database is no file of this folder";
  if (B().Protocol() == "odbc")
    GTEST_SKIP() << "an ODBC database is a data source or a connect string";
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  std::unique_ptr<TCustomConnection> relative;
  EXPECT_NO_THROW(
      relative = TZAccess::Class()->CreateConnection(
          "zdbc:" + B().Protocol() + ":///relative.db?UID=SYSDBA;PWD=masterkey;create=true"));
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "relative.db"));
}

INSTANTIATE_TEST_SUITE_P(Backends, BadInputTest, ::testing::ValuesIn(Backends()), BackendTestName);

}  // namespace
}  // namespace tarlic::test
