#include <gtest/gtest.h>

#include "operators/ConnectUrl.h"

namespace tarlic {
namespace {

struct UrlCase {
  const char* connectString;
  const char* url;
};

class ComposeConnectUrlTest : public ::testing::TestWithParam<UrlCase> {};

// The URL never holds the password: a ";" in it would end the PWD item early. User and
// password travel beside the URL exactly as typed.
TEST_P(ComposeConnectUrlTest, ComposesUrlWithMaskedPasswordAndKeepsTheLoginAsTyped) {
  const TConnectUrl result = ComposeConnectUrl(GetParam().connectString, "SYSDBA", "s3cr;et");
  EXPECT_EQ(result.Url, GetParam().url);
  EXPECT_EQ(result.Login.User, "SYSDBA");
  EXPECT_EQ(result.Login.Password, "s3cr;et");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeConnectUrlTest,
    ::testing::Values(
        // Host before the first colon only when the rest keeps a colon (a drive letter).
        UrlCase{"dbhost:C:\\data\\main.gdb",
                "zdbc:interbase-6://dbhost/"
                "C:\\data\\main.gdb?UID=SYSDBA;PWD=********;codepage=win1251"},
        UrlCase{"C:\\data\\main.gdb",
                "zdbc:interbase-6:///C:\\data\\main.gdb?UID=SYSDBA;PWD=********;codepage=win1251"},
        UrlCase{
            "dbhost:/data/main.fdb",
            "zdbc:interbase-6:///dbhost:/data/main.fdb?UID=SYSDBA;PWD=********;codepage=win1251"},
        UrlCase{"/srv/db/main.fdb",
                "zdbc:interbase-6:////srv/db/main.fdb?UID=SYSDBA;PWD=********;codepage=win1251"},
        // The extension test ignores letter case.
        UrlCase{"MAIN.FDB",
                "zdbc:interbase-6:///MAIN.FDB?UID=SYSDBA;PWD=********;codepage=win1251"},
        UrlCase{"main.Gdb",
                "zdbc:interbase-6:///main.Gdb?UID=SYSDBA;PWD=********;codepage=win1251"},
        // Anything else is an Oracle service, without a code page.
        UrlCase{"ORCL", "zdbc:oracle-9i:///ORCL?UID=SYSDBA;PWD=********"},
        UrlCase{"main.db", "zdbc:oracle-9i:///main.db?UID=SYSDBA;PWD=********"},
        UrlCase{"srv:orcl", "zdbc:oracle-9i:///srv:orcl?UID=SYSDBA;PWD=********"},
        // A dot followed by a path or drive delimiter is no extension.
        UrlCase{"c:\\x.fdb\\db", "zdbc:oracle-9i:///c:\\x.fdb\\db?UID=SYSDBA;PWD=********"},
        UrlCase{"x.fdb:db", "zdbc:oracle-9i:///x.fdb:db?UID=SYSDBA;PWD=********"}));

TEST(ComposeConnectUrlTest, EmptyPasswordIsMaskedToo) {
  const TConnectUrl result = ComposeConnectUrl("main.fdb", "SYSDBA", "");
  EXPECT_EQ(result.Url, "zdbc:interbase-6:///main.fdb?UID=SYSDBA;PWD=********;codepage=win1251");
  EXPECT_EQ(result.Login.Password, "");
}

}  // namespace
}  // namespace tarlic
