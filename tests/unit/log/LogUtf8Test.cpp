// Whatever bytes reach the log writer (a server's message in another character set, a
// script's text), the log file and the console get valid UTF-8, bytes that are none written
// as \xNN.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ScratchDir.h"
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"

namespace tarlic::test {
namespace {

TEST(LogUtf8, InvalidBytesReachTheFileAndTheConsoleAsEscapes) {
  SessionScope scope;
  LogWriter& log = *scope.session().Log;
  ScratchDir dir;
  const std::string name = dir.File("run.log");
  log.OpenLog(name);
  log.WriteLog("Ошибка: caf\xE9 \xCD\xE5\r\n");
  log.WriteLog(std::string("server said \xFF") + "\nsecond line");
  log.CloseLog();
  const std::string text = ReadFileBytes(name);
  EXPECT_NE(text.find("Ошибка: caf\\xE9 \\xCD\\xE5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("server said \\xFF\r\nsecond line\r\n"), std::string::npos) << text;

  // The console log: standard output, caught in a file.
  std::fflush(stdout);
  const int saved = ::dup(::fileno(stdout));
  std::FILE* caught = std::freopen(dir.File("out.txt").c_str(), "wb", stdout);
  ASSERT_NE(caught, nullptr);
  log.WriteLog("console \xC3");
  ShowError("\nshown \xE9");
  std::fflush(stdout);
  ::dup2(saved, ::fileno(stdout));
  ::close(saved);
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "console \\xC3\n\nshown \\xE9\n");
}

}  // namespace
}  // namespace tarlic::test
