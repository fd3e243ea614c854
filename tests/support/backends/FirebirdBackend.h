// What Firebird embedded and Firebird through a server have in common: the driver, the
// protocol, the server kind, the column types and the catalogue.
#pragma once

#include "Backend.h"

namespace tarlic::test {

class FirebirdBackendBase : public Backend {
 public:
  std::string DriverName() const override { return "firebird"; }
  std::string Protocol() const override { return "firebird-3.0"; }
  TServerKind Kind() const override { return skInterbase; }
  const CatalogHooks* Catalog() const override { return &FirebirdCatalog(); }
  const TypeNames& Types() const override {
    static const TypeNames types{.text = "VARCHAR(40) CHARACTER SET UTF8",
                                 .oneByteText = "VARCHAR(40) CHARACTER SET WIN1251",
                                 .textBlob = "BLOB SUB_TYPE TEXT CHARACTER SET UTF8",
                                 .binaryBlob = "BLOB SUB_TYPE 0"};
    return types;
  }
};

}  // namespace tarlic::test
