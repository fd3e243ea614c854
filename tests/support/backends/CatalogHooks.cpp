/*
 * Supplies the default DDL for the foreign key tests as unquoted standard SQL, which a server's
 * hooks inherit unless they override it.
 */
#include "CatalogHooks.h"

namespace tarlic::test {

std::vector<std::string> CatalogHooks::KeyedTables() const {
  // Parents come before children, because a foreign key can only reference a table that already
  // exists.
  return {
      "create table P (ID integer not null primary key)",
      "create table P2 (K1 integer not null, K2 integer not null, "
      "constraint PK_P2 primary key (K1, K2))",
      "create table C (ID integer not null primary key, P_ID integer, ZCOL integer, "
      "ACOL integer, "
      "constraint FK_C_P foreign key (P_ID) references P (ID) on delete cascade, "
      "constraint FK_C_P2 foreign key (ZCOL, ACOL) references P2 (K1, K2) "
      "on update cascade on delete set null)",
      "create table E (ID integer not null primary key, P_ID integer, "
      "constraint FK_E_P foreign key (P_ID) references P (ID))",
  };
}

}  // namespace tarlic::test
