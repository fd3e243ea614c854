// What every test of Firebird over TCP needs: the throwaway server that scripts/test.sh
// starts (scripts/fb-server.sh) and names in TARLIC_FB_SERVER ("host:port"), TARLIC_FB_USER
// and TARLIC_FB_PASSWORD, a scratch folder for its databases, and the test's own
// connections to them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Backend.h"
#include "ScratchDir.h"
#include "ServerEnv.h"
#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdDriver.h"

namespace tarlic::test {

class FirebirdServerFixture : public ::testing::Test {
 protected:
  // The server as its backend context (support/backends/FirebirdServer.cpp) finds it.
  void SetUp() override {
    const Backend& backend = BackendNamed("FirebirdServer");
    TARLIC_REQUIRE_BACKEND(backend);
    server_ = ServerAddress("TARLIC_FB_SERVER");
    const driver::ConnectParams params = backend.Params(dir_, "server");
    host_ = params.host;
    port_ = params.port;
    user_ = params.user;
    password_ = params.password;
  }

  struct Login {
    std::string user;
    std::string password;
  };
  Login Admin() const { return {user_, password_}; }

  // A connection of the test itself to a database file of the folder, through the server:
  // as the server's administrator unless `login` says otherwise, in UTF8 unless `codepage`
  // names another set.
  std::unique_ptr<driver::Connection> Open(const std::string& name, bool create = false,
                                           const std::string& codepage = {},
                                           const Login* login = nullptr) const {
    driver::ConnectParams params;
    params.protocol = "firebird-3.0";
    params.host = host_;
    params.port = port_;
    params.database = dir_.File(name);
    params.user = login ? login->user : user_;
    params.password = login ? login->password : password_;
    if (create) params.properties.emplace_back("create", "true");
    if (!codepage.empty()) params.properties.emplace_back("codepage", codepage);
    return driver::OpenFirebirdConnection(params);
  }

  ScratchDir dir_;
  std::string server_, host_, user_, password_;
  int port_ = 0;
};

}  // namespace tarlic::test
