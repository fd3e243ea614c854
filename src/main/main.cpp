// tarlic [--report file] [script|Con] [log|Con]: runs one script, prints the summary line and exits
// with 0 (success), 2 (success with warnings) or 1 (error). The switches --help, --version and
// --check answer without running anything.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "CommandLine.h"
#include "LiveProgress.h"
#include "ScriptCheck.h"
#include "interpreter/Interpreter.h"
#include "interpreter/RunReport.h"
#include "util/Format.h"
#include "util/Interrupt.h"

namespace {

void PrintLine(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Waiting makes sense only for a person at a terminal: under a scheduler, CI or a pipe the
// parent supplied the streams and nobody would press Enter.
bool Interactive() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

void WaitForEnter() {
  // Said, so that a finished run does not look like a hung one.
  std::fputs("Press Enter to close", stdout);
  std::fflush(stdout);
  std::clearerr(stdin);
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
  }
}

int Run(const tarlic::CommandLine& line) {
  // A closed output pipe must not kill a move half-way; the log file is the run's record.
  std::signal(SIGPIPE, SIG_IGN);
  tarlic::InstallInterruptHandling();
  tarlic::InstallLiveProgress();

  // The report file is tried before the run: a nightly job must not move its rows and only
  // then learn that the scheduler will find no report.
  const bool reporting = !line.report.empty();
  tarlic::RunReport report;
  if (reporting) {
    try {
      tarlic::CheckReportPath(line.report);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    report.Started(line.script, line.log);
  }

  int exitCode = 1;
  int32_t warnings = 0;
  try {
    tarlic::SessionScope scope;
    scope.session().Report = reporting ? &report : nullptr;
    const bool ok = tarlic::RunScript(line.script, line.log);
    warnings = scope.session().WarningCount;
    if (!ok) {
      PrintLine("\n************** Work completed with ERROR **************");
      exitCode = 1;
    } else if (warnings >= 1) {
      PrintLine("\n" + tarlic::Format("************** Work completed with Warnings (%d) "
                                      "**************",
                                      warnings));
      exitCode = 2;
    } else {
      PrintLine("\n************** Work completed successfully **************");
      exitCode = 0;
    }
    if (scope.session().RunOptions[tarlic::optWaitOnExit] && Interactive()) WaitForEnter();
  } catch (const std::exception& e) {
    // Only the start-up or the tear-down of the session can get here.
    PrintLine("\n" + std::string(e.what()));
    PrintLine("\n************** Work completed with ERROR **************");
    exitCode = 1;
  }
  if (reporting) {
    // A signal that came after the run had ended (in the tear-down) did not stop it.
    report.Ended(exitCode, warnings, exitCode == 1 ? tarlic::InterruptSignal() : 0);
    try {
      tarlic::WriteRunReport(report, line.report);
    } catch (const std::exception& e) {
      // Whoever reads the report would find none, or last run's: the run has not succeeded.
      std::fprintf(stderr, "%s\n", e.what());
      exitCode = 1;
    }
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const tarlic::CommandLine line = tarlic::ParseCommandLine(argc, argv);
  switch (line.mode) {
    case tarlic::CommandLine::Mode::Help:
      std::fputs(tarlic::HelpText().c_str(), stdout);
      return 0;
    case tarlic::CommandLine::Mode::Version:
      PrintLine(tarlic::VersionText());
      return 0;
    case tarlic::CommandLine::Mode::Check:
      std::signal(SIGPIPE, SIG_IGN);
      return tarlic::CheckScript(line.script, stdout);
    case tarlic::CommandLine::Mode::Invalid:
      std::fprintf(stderr, "%s\nUsage: tarlic [script|Con] [log|Con]; tarlic --help tells more\n",
                   line.problem.c_str());
      return 1;
    case tarlic::CommandLine::Mode::Run:
      break;
  }
  return Run(line);
}
