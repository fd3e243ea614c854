// tarlic --check: every error of a script and its includes, each with its file, line and
// character, without a database, a log or any file made.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

// Runs the tarlic binary with --check in a scratch folder and compares its exit code, its output
// and the folder's contents with what is expected. Each test writes its scripts first; Check then
// starts the process in that folder, so bare script names are enough. Lines cuts the output so
// that errors can be matched by index, with the summary last, and Files shows whether the check
// made anything. The kMain, kTables and kKeys scripts belong together: the first includes the
// other two.
ProcessResult Check(const ScratchDir& dir, const std::string& script) {
  ProcessOptions options;
  options.workDir = dir.path().string();
  options.args = {"--check", script};
  return RunProcess(TARLIC_BINARY, options);
}

// A closing newline adds no empty element, but a blank line would count, so the sizes asserted
// below also rule out stray output.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A set, because directory iteration has no fixed order. Subfolders would be listed by name but
// not entered.
std::set<std::string> Files(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// A whole migration: every statement that would connect, write a log or make a file.
constexpr const char* kMain =
    "// moves the customers\n"
    "Define \"SRC=zdbc:sqlite-3:///source.db?create=true\";\n"
    "Connect1 \"%SRC%\";\n"
    "Connect2 \"zdbc:sqlite-3:///target.db?create=true\";\n"
    "Out run.log;\n"
    "Rejects rejects.db;\n"
    "Execute2 \"create table DST (ID integer)\";\n"
    "In tables.tls;\n"
    "In keys.tls;\n"
    "BatchMove1 DST \"\" %MODE%;  // MODE comes from tables.tls\n"
    "Commit2;\n";

constexpr const char* kTables =
    "Define MODE=batAppend;\n"
    "Select1 \"select * from SRC\";\n"
    "  Selekt1 \"select 1\";\n"
    "BatchMove1 DST \"\" batAppnd off;\n";

constexpr const char* kKeys =
    "// triggers off around the move\n"
    "\n"
    "Unactivate2 DST;\n"
    "Execute2\n"
    "  \"update DST set ID = 1;\n";

TEST(Check, ReportsEveryErrorOfTheIncludedFilesWithItsPositionAndTouchesNothing) {
  ScratchDir dir;
  WriteFileBytes(dir.File("main.tls"), kMain);
  WriteFileBytes(dir.File("tables.tls"), kTables);
  WriteFileBytes(dir.File("keys.tls"), kKeys);

  const ProcessResult run = Check(dir, "main.tls");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  // Three errors and the summary. The assertion is fatal because the elements are indexed below.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  // The line and character of the token at fault in its own file; the message as a run
  // gives it.
  EXPECT_EQ(lines[0], "tables.tls:3:3: Unknown operator: \"Selekt1\". Line: 1; Char: 3");
  EXPECT_EQ(lines[1].rfind("tables.tls:4:19: ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("\"batch mode\" expected, but \"batAppnd\" found"), std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("keys.tls:5:3: ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("Expected '\"'"), std::string::npos) << lines[2];
  // Ten statements in main.tls, four in tables.tls and two in keys.tls: those with errors are
  // counted too.
  EXPECT_EQ(lines[3], "Script check: 3 errors (16 statements in 3 files)");

  // No database, log or reject file was made.
  EXPECT_EQ(Files(dir), (std::set<std::string>{"main.tls", "tables.tls", "keys.tls"}));

  // Mended, the same script passes.
  WriteFileBytes(dir.File("tables.tls"),
                 "Define MODE=batAppend;\nSelect1 \"select * from SRC\";\n"
                 "BatchMove1 DST \"\" batAppend off;\n");
  WriteFileBytes(dir.File("keys.tls"), "Unactivate2 DST;\nExecute2 \"update DST set ID = 1\";\n");
  const ProcessResult mended = Check(dir, "main.tls");
  EXPECT_EQ(mended.exitCode, 0) << mended.out;
  // One statement fewer than before, 10 + 3 + 2, because tables.tls no longer has the Selekt1
  // line.
  EXPECT_EQ(mended.out, "Script check: no errors (15 statements in 3 files)\n");
  EXPECT_EQ(Files(dir), (std::set<std::string>{"main.tls", "tables.tls", "keys.tls"}));
}

TEST(Check, MacrosAndIncludesActInScriptOrderAsInARun) {
  ScratchDir dir;
  WriteFileBytes(dir.File("main.tls"),
                 "BatchMove1 DST \"\" %MODE%;\n"  // not defined yet: the run reads no mode
                 "Define MODE=batAppend;\n"
                 "BatchMove1 DST \"\" %MODE%;\n"
                 "In missing.tls;\n"
                 "Req 0.1;\n"
                 "Echo sometimes;\n"
                 "DefineEnv MOVE_MODE=TARLIC_CHECK_TEST_MODE;\n"
                 "BatchMove1 DST \"\" %MOVE_MODE%;\n"
                 "DefineEnv PW=TARLIC_CHECK_TEST_UNSET;\n");
  ::setenv("TARLIC_CHECK_TEST_MODE", "batAppendUpdate", 1);
  ::unsetenv("TARLIC_CHECK_TEST_UNSET");
  // The child process gets its environment when it starts, so both variables have to be settled
  // before this call.
  const ProcessResult run = Check(dir, "main.tls");
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_EQ(lines[0].rfind("main.tls:1:", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("\"batch mode\" expected"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "main.tls:4:1: File not found: missing.tls");
  EXPECT_EQ(lines[2].rfind("main.tls:5:1: Wrong program version", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("main.tls:6:6: ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "main.tls:9:1: Environment variable \"TARLIC_CHECK_TEST_UNSET\" is not set");
  EXPECT_EQ(lines[5], "Script check: 5 errors (9 statements in 1 file)");
}

// A query's value is the run's alone: the check defines the name empty, so that an include
// named by it is looked for as the run without a row would look for it, and a second
// definition of the name is refused here as in the run.
TEST(Check, DefineSelectDefinesItsNameEmptyWithoutADatabase) {
  ScratchDir dir;
  WriteFileBytes(dir.File("part.tls"), "Echo on;\n");
  WriteFileBytes(dir.File("main.tls"),
                 "DefineSelect2 SUFFIX \"select max(x) from nowhere\";\n"
                 "In part%SUFFIX%.tls;\n"
                 "DefineSelect1 SUFFIX \"select 1\";\n"
                 "DefineSelect1 ONLYNAME;\n"
                 "DefineSelect1 A=B \"select 1\";\n");
  const ProcessResult run = Check(dir, "main.tls");
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0],
            "main.tls:3:1: Macro \"SUFFIX\" is defined already; DefineSelect1 cannot give it "
            "another value");
  EXPECT_EQ(lines[1].rfind("main.tls:4:", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("\"text of SQL-Query\" expected"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("main.tls:5:", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("\"macro name\" expected"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "Script check: 3 errors (6 statements in 2 files)");
}

TEST(Check, MissingScriptFails) {
  ScratchDir dir;
  const ProcessResult run = Check(dir, "nothing.tls");
  EXPECT_EQ(run.exitCode, 1);
  // With no script to read there is no position and no summary line, so the whole output is
  // compared.
  EXPECT_EQ(run.out, "nothing.tls: File not found: nothing.tls\n");
}

}  // namespace
}  // namespace tarlic::test
