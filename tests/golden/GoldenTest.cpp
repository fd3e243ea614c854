// Golden cases: each folder under cases/ holds a script and what running it must give.
//
//   script.txt, other files  copied into a fresh working folder, where tarlic runs
//   args                     the command-line arguments, one per line (default: script.txt
//                            out.log; an empty file means none)
//   stdin                    standard input (default: empty)
//   exit_code                the expected exit code
//   expected.stdout          the expected standard output
//   expected.<file>          the expected content of <file> in the working folder, e.g.
//                            expected.out.log; its line ends must all be CR LF
//   absent                   names of files that must not exist afterwards, one per line
//
// Before comparing, dates, times and the version number are masked, CR LF in files becomes
// LF, and any other CR is shown as <CR>. Set TARLIC_GOLDEN_UPDATE=1 to write the actual
// results into the expected files (then read the difference before keeping it); under CI
// (CI set in the environment) the flag fails every case instead. scripts/test.sh unsets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "RunProcess.h"
#include "ScratchDir.h"

namespace tarlic::test {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(TARLIC_SOURCE_DIR) / "tests" / "golden" / "cases";

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

std::string Mask(std::string text, const std::string& workDir) {
  text = ReplaceAll(std::move(text), workDir, "$WORK");
  text = std::regex_replace(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})"),
                            "YYYY-MM-DD hh:nn:ss");
  text = std::regex_replace(text, std::regex(R"(TIME : \d{2}:\d{2}:\d{2})"), "TIME : hh:nn:ss");
  text = std::regex_replace(text, std::regex(R"(Time         : \d{2}:\d{2}:\d{2})"),
                            "Time         : hh:nn:ss");
  text = std::regex_replace(text, std::regex(R"(Tarlic version \d+\.\d+\.\d+\.\d+)"),
                            "Tarlic version #.#.#.#");
  return text;
}

std::string ShowCR(std::string text) {
  return ReplaceAll(std::move(text), "\r", "<CR>");
}

// True when every LF of the text follows a CR.
bool AllLineEndsCrLf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

bool EnvFlag(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' && std::string_view(value) != "false" &&
         std::string_view(value) != "0";
}

// Rewriting the expected files makes every case pass, so it is a developer's act, never a
// CI run's: under CI the flag fails each case rather than being obeyed.
bool UnderCi() {
  return EnvFlag("CI");
}
bool Updating() {
  return EnvFlag("TARLIC_GOLDEN_UPDATE") && !UnderCi();
}

void CheckOrUpdate(const fs::path& expectedFile, const std::string& actual, const char* what) {
  if (Updating()) {
    WriteFileBytes(expectedFile.string(), actual);
    return;
  }
  ASSERT_TRUE(fs::exists(expectedFile)) << expectedFile << " is missing; actual " << what << ":\n"
                                        << actual;
  EXPECT_EQ(actual, ReadFileBytes(expectedFile.string()))
      << what << " differs from " << expectedFile;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, RunMatchesExpected) {
  ASSERT_FALSE(EnvFlag("TARLIC_GOLDEN_UPDATE") && UnderCi())
      << "TARLIC_GOLDEN_UPDATE is set under CI: the expected files are not rewritten";
  const fs::path source = kCases / GetParam();
  ScratchDir work;
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (name == "args" || name == "stdin" || name == "exit_code" || name == "absent" ||
        name.starts_with("expected.")) {
      continue;
    }
    fs::copy(entry.path(), work.path() / name, fs::copy_options::recursive);
  }

  ProcessOptions options;
  options.workDir = work.path().string();
  options.args = {"script.txt", "out.log"};
  if (fs::exists(source / "args"))
    options.args = LinesOf(ReadFileBytes((source / "args").string()));
  if (fs::exists(source / "stdin")) options.stdinFile = (source / "stdin").string();

  const ProcessResult result = RunProcess(TARLIC_BINARY, options);
  ASSERT_FALSE(result.timedOut) << "tarlic did not end";
  ASSERT_EQ(result.signal, 0) << "tarlic was killed by signal " << result.signal;

  const std::string workDir = work.path().string();
  const int expectedExit = std::stoi(ReadFileBytes((source / "exit_code").string()));
  if (Updating()) {
    WriteFileBytes((source / "exit_code").string(), std::to_string(result.exitCode) + "\n");
  } else {
    EXPECT_EQ(result.exitCode, expectedExit);
  }
  EXPECT_EQ(result.err, "") << "nothing goes to standard error";
  CheckOrUpdate(source / "expected.stdout", ShowCR(Mask(result.out, workDir)), "stdout");

  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("expected.") || name == "expected.stdout") continue;
    const fs::path produced = work.path() / name.substr(std::string("expected.").size());
    ASSERT_TRUE(fs::exists(produced)) << produced << " was not written";
    const std::string text = ReadFileBytes(produced.string());
    EXPECT_TRUE(AllLineEndsCrLf(text)) << produced << " has a line end without CR";
    CheckOrUpdate(entry.path(), ShowCR(ReplaceAll(Mask(text, workDir), "\r\n", "\n")),
                  produced.filename().c_str());
  }
  if (fs::exists(source / "absent")) {
    for (const std::string& name : LinesOf(ReadFileBytes((source / "absent").string()))) {
      EXPECT_FALSE(fs::exists(work.path() / name)) << name << " must not exist";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarlic::test
