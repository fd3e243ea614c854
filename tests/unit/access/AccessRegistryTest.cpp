#include <gtest/gtest.h>

#include <vector>

#include "access/AccessClass.h"
#include "access/DbxAccess.h"
#include "access/ZeosAccess.h"
#include "dataset/Errors.h"
#include "dataset/ZDataSets.h"

namespace tarlic {
namespace {

// Two families below the generic dataset, one nested in the other.
const TDataSetClass kWide{"TWide", &TDataSet::ClassInfo};
const TDataSetClass kNarrow{"TNarrow", &kWide};

class FakeAccess : public TDBAccess {
 public:
  FakeAccess(const TDataSetClass* family, const char* accepts)
      : family_(family), accepts_(accepts) {}
  const TDataSetClass* DataSetClass() const override { return family_; }
  using TDBAccess::CreateConnection;
  std::unique_ptr<TCustomConnection> CreateConnection(const std::string& s,
                                                      const std::optional<TLogin>&) const override {
    ++offered;
    if (s == "boom") throw Error("refused");
    if (s != accepts_) return nullptr;
    return std::make_unique<TZConnection>();
  }
  mutable int offered = 0;

 private:
  const TDataSetClass* family_;
  std::string accepts_;
};

TEST(AccessRegistryTest, NarrowerFamiliesAndLaterRegistrationsStandFirst) {
  const FakeAccess wide(&kWide, "w"), narrow(&kNarrow, "n"), wide2(&kWide, "w2");
  TAccessRegistry registry;
  registry.RegisterAccessClass(TDBAccess::Class());
  registry.RegisterAccessClass(&wide);
  registry.RegisterAccessClass(&narrow);
  registry.RegisterAccessClass(&wide2);
  EXPECT_EQ(registry.Classes(),
            (std::vector<TDBAccessClass>{&narrow, &wide2, &wide, TDBAccess::Class()}));

  EXPECT_EQ(registry.FindAccessClass(&kNarrow), &narrow);
  EXPECT_EQ(registry.FindAccessClass(&kWide), &wide2);
  EXPECT_EQ(registry.FindAccessClass(&TZQuery::ClassInfo), TDBAccess::Class());
  EXPECT_EQ(TAccessRegistry().FindAccessClass(&kWide), nullptr);
}

TEST(AccessRegistryTest, ConnectStringsAreOfferedInOrderUntilOneIsAccepted) {
  const FakeAccess wide(&kWide, "w"), narrow(&kNarrow, "n");
  TAccessRegistry registry;
  registry.RegisterAccessClass(TDBAccess::Class());
  registry.RegisterAccessClass(&wide);
  registry.RegisterAccessClass(&narrow);

  TDBAccessClass access = TDBAccess::Class();
  std::unique_ptr<TCustomConnection> connection;
  EXPECT_TRUE(registry.CreateAccessConnection("w", access, connection));
  EXPECT_EQ(access, &wide);
  EXPECT_NE(connection, nullptr);
  EXPECT_EQ(narrow.offered, 1);

  EXPECT_FALSE(registry.CreateAccessConnection("nobody", access, connection));
  EXPECT_EQ(access, nullptr);
  EXPECT_EQ(connection, nullptr);

  // An exception ends the walk: the wide class never sees the string.
  const int before = wide.offered;
  EXPECT_THROW(registry.CreateAccessConnection("boom", access, connection), Error);
  EXPECT_EQ(wide.offered, before);
}

TEST(AccessRegistryTest, StartUpOrderServesZeosFirstAndEverythingElseGenerically) {
  EXPECT_EQ(
      AccessRegistry().Classes(),
      (std::vector<TDBAccessClass>{TZAccess::Class(), TExprAccess::Class(), TDBAccess::Class()}));
  for (const TDataSetClass* c : {&TZQuery::ClassInfo, &TZTable::ClassInfo,
                                 &TZReadOnlyQuery::ClassInfo, &TZAbstractRODataset::ClassInfo})
    EXPECT_EQ(FindAccessClass(c), TZAccess::Class()) << c->ClassName;
  EXPECT_EQ(FindAccessClass(&TDataSet::ClassInfo), TDBAccess::Class());
  EXPECT_EQ(FindAccessClass(&kNarrow), TDBAccess::Class());

  TDBAccessClass access = TZAccess::Class();
  std::unique_ptr<TCustomConnection> connection;
  EXPECT_FALSE(CreateAccessConnection("scott/tiger@orcl", access, connection));
  EXPECT_EQ(access, nullptr);
}

TEST(AccessClassTest, KindsCapabilitiesAndCreatedDataSets) {
  const TDBAccessClass z = TZAccess::Class();
  const TDBAccessClass base = TDBAccess::Class();
  TZConnection connection;
  TZQuery query(&connection);
  TZTable table(&connection);
  TZReadOnlyQuery cursor(&connection);
  TDataSet generic;

  EXPECT_EQ(z->GetDataSetKind(&query), dkQuery);
  EXPECT_EQ(z->GetDataSetKind(&table), dkTable);
  EXPECT_EQ(z->GetDataSetKind(&cursor), dkCursor);
  EXPECT_EQ(z->GetDataSetKind(&generic), dkNone);
  EXPECT_EQ(z->GetDataSetKind(nullptr), dkNone);

  EXPECT_TRUE(z->Capabilities().Contains(acNamedParams));
  EXPECT_EQ(z->Capabilities().Bits(), 1);
  EXPECT_TRUE(base->Capabilities().Empty());

  // New datasets land on the connection of whatever component was given.
  for (TComponent* from : std::initializer_list<TComponent*>{&connection, &cursor}) {
    auto created = z->CreateDataSet(from, dkCursor);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->ClassName(), "TZReadOnlyQuery");
    EXPECT_EQ(created->Connection(), &connection);
  }
  EXPECT_STREQ(z->CreateDataSet(&connection, dkQuery)->ClassName(), "TZQuery");
  EXPECT_STREQ(z->CreateDataSet(&connection, dkTable)->ClassName(), "TZTable");
  EXPECT_EQ(z->CreateDataSet(&connection, dkStoredProc), nullptr);
  EXPECT_EQ(z->CreateDataSet(&generic, dkQuery)->Connection(), nullptr);  // not of the family
  EXPECT_EQ(base->CreateDataSet(&connection, dkQuery), nullptr);
  EXPECT_EQ(base->CreateConnection("zdbc:sqlite-3:///a.db"), nullptr);
}

TEST(AccessClassTest, GenericKindFollowsTheCommandType) {
  const TDBAccessClass base = TDBAccess::Class();
  TDataSet ds;
  EXPECT_EQ(base->GetDataSetKind(&ds), dkNone);  // no command yet
  struct Case {
    const char* sql;
    TDataSetKind kind;
  } cases[] = {
      {"select 1", dkQuery},
      {"update T set A = 1", dkQuery},
      {"create table T (A int)", dkQuery},
      {"execute procedure P", dkQuery},
  };
  for (const auto& c : cases) {
    base->SetCommandText(&ds, c.sql);
    EXPECT_EQ(base->GetCommandText(&ds), c.sql);
    EXPECT_EQ(base->GetDataSetKind(&ds), c.kind) << c.sql;
  }
  TZTable table;
  base->SetCommandText(&table, "CUSTOMERS");
  EXPECT_EQ(table.TableName(), "CUSTOMERS");
  EXPECT_EQ(table.CommandText(), "select * from CUSTOMERS");
  EXPECT_EQ(base->GetDataSetKind(&table), dkTable);
}

TEST(AccessClassTest, NullAndForeignArgumentsGiveNeutralResults) {
  for (const TDBAccessClass access :
       {TDBAccess::Class(), TZAccess::Class(), TExprAccess::Class()}) {
    SCOPED_TRACE(access->ClassName());
    TZConnection closed;
    EXPECT_EQ(access->GetServerKind(nullptr), skUnknown);
    EXPECT_EQ(access->ExecuteStatement(nullptr, "delete from T", nullptr, nullptr), 0);
    EXPECT_EQ(access->Execute(nullptr), 0);
    EXPECT_EQ(access->GetCommandText(nullptr), "");
    EXPECT_EQ(access->GetParams(nullptr), nullptr);
    EXPECT_FALSE(access->InTransaction(nullptr));
    EXPECT_NO_THROW(access->SetCommandText(nullptr, "x"));
    EXPECT_NO_THROW(access->StartTransaction(nullptr));
    EXPECT_NO_THROW(access->EndTransaction(nullptr, true));
    EXPECT_NO_THROW(access->SetParams(nullptr, nullptr));
    EXPECT_NO_THROW(access->Prepare(nullptr));
    EXPECT_EQ(TDBAccess::Class()->GetServerKind(&closed), skUnknown);
    EXPECT_FALSE(access->InTransaction(&closed));
  }
}

}  // namespace
}  // namespace tarlic
