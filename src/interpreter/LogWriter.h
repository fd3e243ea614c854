// The log: a file (CR LF line ends, flushed after every write) or the console (LF line
// ends).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/Interpreter.h"

namespace tarlic {

class LogWriter {
 public:
  explicit LogWriter(TRunOptions& options);
  // A log file still open is finished with its finish line and closed.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // A text ending in a line feed is written unchanged, any other text as one line.
  void WriteLog(std::string_view text);
  // Finishes the current log, then makes the console or the named file (created anew) the
  // log and writes its start lines. A file that cannot be created raises before anything
  // changes: the current log stays the log.
  void OpenLog(const std::string& name);
  // Writes the finish line to a log file and closes it; the log is the console afterwards.
  void CloseLog();
  void WriteStartBanner();
  // CloseLog for the way out of the process: never raises.
  void Finish() noexcept;

  const std::string& LogName() const { return logName_; }

  // A value that no log line and no console message may show from now on (a macro taken
  // from the environment or a secret file): it is written as a mask instead, in whatever
  // letter case the text holds it. One of fewer than four characters is masked where no
  // letter or digit joins it.
  void AddSecret(std::string value);
  // `text` with every secret masked.
  std::string Masked(std::string_view text) const;

 private:
  void WriteFile(std::string_view text);
  void CloseFile() noexcept;

  TRunOptions& options_;
  std::string logName_ = "Con";
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  std::vector<std::string> secrets_;  // longest first, so that none shows through another
};

// `text` as the console shows it: every CR LF becomes LF, so that all console lines end
// alike; a lone CR (the progress line returning to its start) stays.
std::string ConsoleText(std::string_view text);

// "yyyy-mm-dd hh:nn:ss" and "hh:nn:ss" of a moment in local time.
std::string DateTimeText(std::time_t moment);
std::string TimeText(std::time_t moment);
// Elapsed seconds as "hh:nn:ss"; the hours wrap after 24, as a time of day does.
std::string ElapsedText(int64_t seconds);

}  // namespace tarlic
