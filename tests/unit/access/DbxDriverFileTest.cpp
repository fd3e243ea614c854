// Where the driver registry file is found, how a section is read, and the file the program
// ships: every section it must have, each naming a driver that is built in.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "ScratchDir.h"
#include "dataset/Errors.h"
#include "drivers/DbxDriverFile.h"
#include "drivers/DriverRegistry.h"

namespace tarlic {
namespace {

using driver::DbxDriverFileCandidates;
using driver::IniParams;
using driver::LoadDbxDriverSection;
using test::ScratchDir;
using test::WriteFileBytes;

using test::ErrorOf;

TEST(DbxDriverFileTest, TheVariableOverridesTheExecutablesFolderWhichComesBeforeEtc) {
  EXPECT_EQ(DbxDriverFileCandidates("/opt/x/my.ini", "/usr/bin"),
            (std::vector<std::string>{"/opt/x/my.ini"}));
  EXPECT_EQ(DbxDriverFileCandidates("", "/opt/tarlic/bin"),
            (std::vector<std::string>{"/opt/tarlic/bin/dbxdrivers.ini",
                                      "/opt/tarlic/etc/tarlic/dbxdrivers.ini",
                                      "/etc/tarlic/dbxdrivers.ini"}));
  EXPECT_EQ(DbxDriverFileCandidates(nullptr, ""),
            (std::vector<std::string>{"/etc/tarlic/dbxdrivers.ini"}));
}

TEST(DbxDriverFileTest, TheFirstFileThatExistsDecides) {
  ScratchDir dir;
  const std::string missing = dir.File("missing.ini");
  const std::string first = dir.File("first.ini");
  const std::string second = dir.File("second.ini");
  WriteFileBytes(first,
                 "; comment\n[sqlite]\n TarlicDriver = sqlite-3 \n# other comment\nVendorLib=a\n"
                 "VendorLib=b\n\n[Interbase]\nTarlicDriver=interbase-6\n");
  WriteFileBytes(second, "[SQLite]\nTarlicDriver=odbc\n[Oracle]\nOdbcDriver=x\n");

  const driver::DbxDriverSection section = LoadDbxDriverSection("SQLite", {missing, first, second});
  EXPECT_EQ(section.file, first);
  // Names and values trimmed, section names matched without regard to case, the last of two
  // values kept in the first one's place.
  EXPECT_EQ(section.params, (IniParams{{"TarlicDriver", "sqlite-3"}, {"VendorLib", "b"}}));
  EXPECT_EQ(driver::IniValue(section.params, "tarlicdriver"), "sqlite-3");
  EXPECT_EQ(driver::IniValue(section.params, "HostName"), std::nullopt);

  // A section the first file lacks is not looked for in the next: the file in use is wrong.
  const std::string noSection = ErrorOf([&] { LoadDbxDriverSection("Oracle", {first, second}); });
  EXPECT_EQ(noSection,
            "The driver \"Oracle\" is not described in " + first + ": it has no [Oracle] section");

  const std::string noFile = ErrorOf([&] { LoadDbxDriverSection("MSSQL", {missing}); });
  EXPECT_EQ(noFile,
            "No driver registry file describes the driver \"MSSQL\": dbxdrivers.ini was "
            "looked for at " +
                missing + " (the TARLIC_DBXDRIVERS environment variable names another file)");
}

TEST(DbxDriverFileTest, TheShippedFileServesEveryDriverNameFromTheBuiltInDrivers) {
  const std::string shipped = std::string(TARLIC_SOURCE_DIR) + "/etc/dbxdrivers.ini";
  // The build puts a copy next to the executable, where the program looks first.
  const std::string built =
      (std::filesystem::path(TARLIC_BINARY).parent_path() / "dbxdrivers.ini").string();
  EXPECT_EQ(DbxDriverFileCandidates(nullptr, std::filesystem::path(built).parent_path()).front(),
            built);
  for (const std::string& file : {shipped, built}) {
    for (const char* name :
         {"Interbase", "Oracle", "MSSQL", "PostgreSQL", "SQLite", "MySQL", "ODBC"}) {
      SCOPED_TRACE(file + " [" + name + "]");
      const driver::DbxDriverSection section = LoadDbxDriverSection(name, {file});
      const std::optional<std::string> protocol = driver::IniValue(section.params, "TarlicDriver");
      ASSERT_TRUE(protocol.has_value());
      EXPECT_NE(driver::FindDriver(*protocol), nullptr) << *protocol;
    }
  }
  // A server/name database reaches the server where the driver has a server to reach.
  for (const char* name : {"MSSQL", "PostgreSQL", "MySQL"})
    EXPECT_TRUE(driver::IniValue(LoadDbxDriverSection(name, {shipped}).params, "HostName")) << name;
  for (const char* name : {"Interbase", "Oracle", "SQLite", "ODBC"})
    EXPECT_FALSE(driver::IniValue(LoadDbxDriverSection(name, {shipped}).params, "HostName"))
        << name;
  EXPECT_TRUE(driver::IniValue(LoadDbxDriverSection("Oracle", {shipped}).params, "OdbcDriver"));
}

}  // namespace
}  // namespace tarlic
