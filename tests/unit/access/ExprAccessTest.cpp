// The dbExpress access class: its place in the registry, its datasets, server kinds by
// driver name, and connections opened from dbx strings with the defaults of a driver
// registry file (SQLite files, so that every step runs for real).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ErrorOf.h"
#include "ScopedEnv.h"
#include "ScratchDir.h"
#include "Values.h"
#include "access/AccessClass.h"
#include "access/DbxAccess.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"

namespace tarlic {
namespace {

using test::ScratchDir;
using test::WriteFileBytes;

using test::ErrorOf;

TEST(ExprAccessTest, StandsBetweenZeosAndTheGenericClassAndServesItsFamily) {
  const TDBAccessClass x = TExprAccess::Class();
  const std::vector<TDBAccessClass>& order = AccessRegistry().Classes();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[1], x);
  for (const TDataSetClass* c : {&TCustomSQLDataSet::ClassInfo, &TSQLDataSet::ClassInfo,
                                 &TSQLQuery::ClassInfo, &TSQLTable::ClassInfo})
    EXPECT_EQ(FindAccessClass(c), x) << c->ClassName;
  EXPECT_EQ(FindAccessClass(&TZQuery::ClassInfo), TZAccess::Class());

  TSQLConnection connection;
  TSQLQuery query(&connection);
  TSQLTable table(&connection);
  TSQLDataSet cursor(&connection);
  TZQuery foreign;
  EXPECT_EQ(x->GetDataSetKind(&query), dkQuery);
  EXPECT_EQ(x->GetDataSetKind(&table), dkTable);
  EXPECT_EQ(x->GetDataSetKind(&cursor), dkCursor);
  EXPECT_EQ(x->GetDataSetKind(&foreign), dkNone);
  EXPECT_EQ(x->GetDataSetKind(nullptr), dkNone);
  // Statements built for this family take positional parameters.
  EXPECT_TRUE(x->Capabilities().Empty());

  for (TComponent* from : std::initializer_list<TComponent*>{&connection, &table}) {
    auto created = x->CreateDataSet(from, dkCursor);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->ClassName(), "TSQLDataSet");
    EXPECT_EQ(created->Connection(), &connection);
  }
  EXPECT_STREQ(x->CreateDataSet(&connection, dkQuery)->ClassName(), "TSQLQuery");
  EXPECT_STREQ(x->CreateDataSet(&connection, dkTable)->ClassName(), "TSQLTable");
  EXPECT_EQ(x->CreateDataSet(&connection, dkStoredProc), nullptr);
  EXPECT_EQ(x->CreateDataSet(&foreign, dkQuery)->Connection(), nullptr);

  x->SetCommandText(&table, "CUSTOMERS");
  EXPECT_EQ(table.CommandText(), "select * from CUSTOMERS");
  EXPECT_EQ(x->GetCommandText(&table), "CUSTOMERS");

  EXPECT_EQ(TExprAccess::TransactionDesc().TransactionID, 1u);
  EXPECT_EQ(TExprAccess::TransactionDesc().IsolationLevel, xilREADCOMMITTED);
  EXPECT_EQ(TExprAccess::TransactionDesc().GlobalID, 0u);
}

TEST(ExprAccessTest, ServerKindByTheWholeDriverName) {
  struct Case {
    const char* driver;
    TServerKind kind;
  } cases[] = {{"Interbase", skInterbase}, {"INTERBASE", skInterbase},
               {"oracle", skOracle},       {"MSSQL", skMSSQL},
               {"Interbase6", skUnknown},  {"Ora", skUnknown},
               {"SQLite", skUnknown},      {"", skUnknown}};
  for (const Case& c : cases) {
    TSQLConnection connection;
    connection.DriverName = c.driver;
    TSQLDataSet bound(&connection);
    EXPECT_EQ(TExprAccess::Class()->GetServerKind(&connection), c.kind) << c.driver;
    EXPECT_EQ(TExprAccess::Class()->GetServerKind(&bound), c.kind) << c.driver;
  }
  TSQLDataSet unbound;
  EXPECT_EQ(TExprAccess::Class()->GetServerKind(&unbound), skUnknown);
}

TEST(ExprAccessTest, StringsOfOtherFormsAreLeftToOtherClasses) {
  ScratchDir dir;
  // No registry file at all: a string that is not meant for the class never needs one.
  test::ScopedEnv variable("TARLIC_DBXDRIVERS", dir.File("none.ini"));
  for (const char* text :
       {"zdbc:sqlite-3:///a.db", "scott/tiger@orcl", "a:b://u:p@d", "://d", "dbx:", ""})
    EXPECT_EQ(TExprAccess::Class()->CreateConnection(text), nullptr) << text;
  EXPECT_EQ(ErrorOf([] { TExprAccess::Class()->CreateConnection("ora://scott:tiger@orcl"); }),
            "No driver registry file describes the driver \"Oracle\": dbxdrivers.ini was looked "
            "for at " +
                dir.File("none.ini") +
                " (the TARLIC_DBXDRIVERS environment variable names another file)");
}

class ExprConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(ini_,
                   "[Lite]\nTarlicDriver=sqlite-3\nVendorLib=libsqlite3.so.0\n"
                   "LibraryName=lib.so\nGetDriverFunc=open\nbusy_timeout=1500\ncreate=true\n"
                   "[HostLite]\nTarlicDriver=sqlite-3\nHostName=\ncreate=true\n"
                   "[Nothing]\nVendorLib=x\n[Unknown]\nTarlicDriver=nosuch-1\n");
  }
  std::unique_ptr<TSQLConnection> Connect(const std::string& text,
                                          const std::optional<TLogin>& login = std::nullopt) {
    TDBAccessClass access = nullptr;
    std::unique_ptr<TCustomConnection> connection;
    EXPECT_TRUE(CreateAccessConnection(text, access, connection, login)) << text;
    EXPECT_EQ(access, TExprAccess::Class());
    return std::unique_ptr<TSQLConnection>(dynamic_cast<TSQLConnection*>(connection.release()));
  }

  ScratchDir dir_;
  std::string ini_ = dir_.File("drivers.ini");
  test::ScopedEnv variable_{"TARLIC_DBXDRIVERS", ini_};
};

TEST_F(ExprConnectionTest, ParametersComeFromTheSectionAndTheString) {
  auto connection = Connect("DBX:lite://ann:pw@" + dir_.File("a.db"));
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(connection->Connected());
  EXPECT_EQ(connection->DriverName, "lite");
  EXPECT_EQ(connection->VendorLib, "libsqlite3.so.0");
  EXPECT_EQ(connection->LibraryName, "lib.so");
  EXPECT_EQ(connection->GetDriverFunc, "open");
  EXPECT_EQ(connection->Params, (TSQLConnection::ParamList{{"TarlicDriver", "sqlite-3"},
                                                           {"busy_timeout", "1500"},
                                                           {"create", "true"},
                                                           {"User_Name", "ann"},
                                                           {"Password", "pw"},
                                                           {"ServerCharSet", "win1251"},
                                                           {"DataBase", dir_.File("a.db")}}));
  const driver::ConnectParams params = connection->ConnectParams();
  EXPECT_EQ(params.protocol, "sqlite-3");
  EXPECT_EQ(params.database, dir_.File("a.db"));
  EXPECT_EQ(params.property("codepage"), "win1251");
  EXPECT_EQ(params.property("busy_timeout"), "1500");
  EXPECT_EQ(params.property("TarlicDriver"), "");
  EXPECT_EQ(TExprAccess::Class()->GetServerKind(connection.get()), skSQLite);

  // A login given apart from the string wins over the string's.
  auto other = Connect("lite://ann:pw@" + dir_.File("a.db"), TLogin{"bob", "secret"});
  EXPECT_EQ(other->Param("User_Name"), "bob");
  EXPECT_EQ(other->Param("Password"), "secret");
}

TEST_F(ExprConnectionTest, HostNameSplitsTheDatabaseOnlyWhereTheDriverHasOne) {
  std::filesystem::create_directory(dir_.File("sub"));
  auto split = Connect("HostLite://:@myhost/" + dir_.File("b.db"));
  EXPECT_EQ(split->Param("HostName"), "myhost");
  EXPECT_EQ(split->Param("DataBase"), dir_.File("b.db"));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("b.db")));

  auto port = Connect("HostLite://:@myhost:3050/" + dir_.File("b.db"));
  EXPECT_EQ(port->Param("HostName"), "myhost:3050");
  EXPECT_EQ(port->ConnectParams().host, "myhost");
  EXPECT_EQ(port->ConnectParams().port, 3050);

  auto whole = Connect("Lite://:@" + dir_.File("sub/c.db"));
  EXPECT_EQ(whole->Param("HostName"), std::nullopt);
  EXPECT_EQ(whole->Param("DataBase"), dir_.File("sub/c.db"));
  EXPECT_TRUE(std::filesystem::exists(dir_.File("sub/c.db")));
}

TEST_F(ExprConnectionTest, TransactionsAndPositionalParameters) {
  auto connection = Connect("Lite://:@" + dir_.File("t.db"));
  const TDBAccessClass x = TExprAccess::Class();
  auto query = x->CreateDataSet(connection.get(), dkQuery);
  x->ExecuteStatement(query.get(), "create table T (ID integer, NAME text)", nullptr, nullptr);

  auto insert = x->CreateDataSet(connection.get(), dkCursor);
  x->SetCommandText(insert.get(), "insert into T values (?, ?)");
  x->Prepare(insert.get());
  EXPECT_TRUE(insert->Prepared());
  TParams* params = x->GetParams(insert.get());
  ASSERT_EQ(params->Count(), 2);

  x->StartTransaction(insert.get());
  EXPECT_TRUE(x->InTransaction(connection.get()));
  params->Items(0).SetValue(test::Int(1));
  params->Items(1).SetValue(test::Text("Съешь"));
  EXPECT_EQ(x->Execute(insert.get()), 1);
  x->EndTransaction(connection.get(), false);
  EXPECT_FALSE(x->InTransaction(insert.get()));

  // The family offers no other isolation than the descriptor's.
  EXPECT_EQ(ErrorOf([&] {
              connection->StartTransaction(
                  TTransactionDesc{.TransactionID = 1, .IsolationLevel = xilREPEATABLEREAD});
            }),
            "Only the read committed isolation level is supported");
  EXPECT_FALSE(connection->InTransaction());

  x->StartTransaction(connection.get());
  params->Items(0).SetValue(test::Int(2));
  EXPECT_EQ(x->Execute(insert.get()), 1);
  x->EndTransaction(insert.get(), true);

  x->SetCommandText(query.get(), "select ID, NAME from T");
  query->Open();
  ASSERT_FALSE(query->Eof());
  EXPECT_EQ(query->Fields(0).AsInteger(), 2);
  EXPECT_EQ(query->Fields(1).AsString(), "Съешь");
  query->Next();
  EXPECT_TRUE(query->Eof());
}

TEST_F(ExprConnectionTest, ASectionWithoutAServingDriverIsAClearError) {
  EXPECT_EQ(ErrorOf([&] { Connect("Absent://:@x.db"); }),
            "The driver \"Absent\" is not described in " + ini_ + ": it has no [Absent] section");
  EXPECT_EQ(ErrorOf([&] { Connect("Nothing://:@x.db"); }),
            "The [Nothing] section of " + ini_ +
                " names no TarlicDriver (the protocol of the driver that serves it)");
  EXPECT_EQ(
      ErrorOf([&] { Connect("Unknown://:@x.db"); }),
      "The [Unknown] section of " + ini_ + " names TarlicDriver=nosuch-1, which no driver serves");
}

}  // namespace
}  // namespace tarlic
