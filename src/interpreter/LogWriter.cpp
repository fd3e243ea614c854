#include "interpreter/LogWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "access/HidePasswords.h"
#include "dataset/Errors.h"
#include "util/Format.h"
#include "util/MessageText.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

std::string LocalText(std::time_t moment, const char* format) {
  std::tm local{};
  localtime_r(&moment, &local);
  char text[64];
  const size_t size = std::strftime(text, sizeof text, format, &local);
  return std::string(text, size);
}

// The console shows the log with the platform's line end; the file keeps CR LF.
void WriteConsole(std::string_view text, bool addLineBreak) {
  const std::string shown = ConsoleText(text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  if (addLineBreak) std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

std::string ConsoleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown += text[i];
  }
  return shown;
}

std::string DateTimeText(std::time_t moment) {
  return LocalText(moment, "%Y-%m-%d %H:%M:%S");
}
std::string TimeText(std::time_t moment) {
  return LocalText(moment, "%H:%M:%S");
}

std::string ElapsedText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return Format("%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

LogWriter::LogWriter(TRunOptions& options) : options_(options) {}

LogWriter::~LogWriter() {
  Finish();
}

void LogWriter::WriteFile(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
    throw Error("Cannot write to log file \"" + logName_ + "\": " + std::strerror(errno));
  }
}

void LogWriter::AddSecret(std::string value) {
  if (value.empty()) return;
  const auto longer = [](const std::string& a, const std::string& b) {
    return a.size() > b.size();
  };
  secrets_.insert(std::upper_bound(secrets_.begin(), secrets_.end(), value, longer),
                  std::move(value));
}

// A secret of a few characters is masked only where it stands apart from letters and
// digits: masked inside every word, a one-letter password would leave no line readable.
// Letter case is ignored: a server may fold what it quotes back (an unknown name, a role).
std::string LogWriter::Masked(std::string_view text) const {
  constexpr size_t kShort = 4;
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string shown(text);
  for (const std::string& secret : secrets_) {
    for (size_t pos = 0; (pos = FindAnyCase(shown, secret, pos)) != std::string::npos;) {
      const size_t end = pos + secret.size();
      if (secret.size() < kShort &&
          ((pos > 0 && word(shown[pos - 1]) && word(secret.front())) ||
           (end < shown.size() && word(shown[end]) && word(secret.back())))) {
        ++pos;
        continue;
      }
      shown.replace(pos, secret.size(), kPasswordMask);
      pos += kPasswordMask.size();
    }
  }
  return shown;
}

void LogWriter::WriteLog(std::string_view text) {
  std::string masked;
  if (!secrets_.empty()) {
    masked = Masked(text);
    text = masked;
  }
  // Whatever a server, a file or a script handed us, the log stays UTF-8 text.
  std::string valid;
  if (!IsValidUtf8(text)) {
    valid = ValidUtf8(text);
    text = valid;
  }
  const bool unchanged = !text.empty() && text.back() == '\n';
  if (options_[optLogIsConsole] || !file_) {
    WriteConsole(text, !unchanged);
    return;
  }
  // Every line of the file ends with CR LF, also the inner lines of a multi-line text
  // (server messages join their lines with a bare line feed).
  std::string line;
  line.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) line += '\r';
    line += text[i];
  }
  if (!unchanged) line += "\r\n";
  WriteFile(line);
}

void LogWriter::OpenLog(const std::string& name) {
  if (SameText(name, "Con")) {
    CloseLog();
    logName_ = name;
    options_[optLogIsConsole] = true;
  } else {
    // Made before the current log is finished: a file that cannot be made leaves the current
    // log in place, so that the failure is written where the run was being logged. Opened
    // for appending, so that the current log, when it is this very file, is not cut before
    // its finish line is written; emptied once that is done.
    std::FILE* file = std::fopen(name.c_str(), "ab");
    if (!file) throw Error("Cannot create file \"" + name + "\". " + std::strerror(errno));
    try {
      CloseLog();
    } catch (...) {
      std::fclose(file);
      throw;
    }
    // Only a regular file has content to lose; a device or a pipe is written as it is.
    struct stat info {};
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
        ::ftruncate(::fileno(file), 0) != 0) {
      const int error = errno;
      std::fclose(file);
      throw Error("Cannot create file \"" + name + "\". " + std::strerror(error));
    }
    file_ = file;
    logName_ = name;
    options_[optLogIsConsole] = false;
    start_ = std::chrono::steady_clock::now();
    try {
      WriteLog("Start write: " + DateTimeText(std::time(nullptr)));
    } catch (...) {
      CloseFile();
      throw;
    }
  }
  WriteStartBanner();
}

void LogWriter::WriteStartBanner() {
  try {
    WriteLog("Tarlic version " + ProgramVersion().Text());
  } catch (...) {
    // The banner is information only; a run never fails for it.
  }
}

void LogWriter::CloseLog() {
  if (options_[optLogIsConsole] || !file_) return;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
  std::string finish = "\r\nFINISH TIME : " + TimeText(std::time(nullptr)) +
                       ". TOTAL TIME : " + ElapsedText(elapsed.count());
  // The file is closed and the log is the console even when the finish line cannot be
  // written; the write failure is still reported.
  try {
    WriteLog(finish);
  } catch (...) {
    CloseFile();
    throw;
  }
  CloseFile();
}

void LogWriter::CloseFile() noexcept {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  logName_ = "Con";
  options_[optLogIsConsole] = true;
}

void LogWriter::Finish() noexcept {
  try {
    CloseLog();
  } catch (...) {
    // Nothing is left to report to at process exit.
  }
}

}  // namespace tarlic
