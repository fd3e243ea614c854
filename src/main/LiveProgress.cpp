/*
 * Draws the figures of a running move as one line on standard error that each update overwrites.
 * Once installed as the move watcher, TerminalLine builds the text in Show, cuts it to the
 * terminal's width and hands it to Write. The length of the line last drawn is kept between calls,
 * so that a shorter text or Clear can blank what is left of it.
 */
#include "LiveProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "move/MoveProgress.h"

namespace tarlic {

namespace {

// 1234567 -> "1,234,567"
void AppendCount(std::string& out, int64_t value) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%" PRId64, value < 0 ? 0 : value);
  for (int i = 0; i < n; ++i) {
    // A comma goes where the digits left are a multiple of three: of 7 digits, before indexes 1
    // and 4.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
}

class TerminalLine final : public MoveWatcher {
 public:
  void Show(const MoveFigures& f) override {
    line_.clear();
    if (f.packet > 0) {
      line_ += "packet ";
      AppendCount(line_, f.packet);
      line_ += "  ";
    }
    line_ += f.table.empty() ? std::string_view("move") : f.table;
    line_ += "  read ";
    AppendCount(line_, f.read);
    line_ += "  written ";
    AppendCount(line_, f.written);
    line_ += "  problems ";
    AppendCount(line_, f.problems);
    line_ += "  ";
    AppendCount(line_,
                f.seconds > 0 ? static_cast<int64_t>(static_cast<double>(f.read) / f.seconds) : 0);
    line_ += " rows/s  ";
    // 3725 seconds show as 01:02:05; hours run on past 24.
    const auto total = static_cast<int64_t>(f.seconds);
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%02" PRId64 ":%02d:%02d", total / 3600,
                  static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
    line_ += elapsed;
    // A line wider than the terminal would wrap, and the carriage return would then
    // rewrite only its last part.
    const size_t width = Width();
    if (width > 1 && line_.size() > width - 1) line_.resize(width - 1);
    Write(line_);
  }

  void Clear() override {
    if (shown_ == 0) return;
    Write({});
    // Write leaves the cursor behind the blanks; this returns it to the first column for whatever
    // is printed next.
    std::fputc('\r', stderr);
    std::fflush(stderr);
    shown_ = 0;
  }

 private:
  // Writes the text over the line shown before, blanking what the new text does not cover.
  void Write(const std::string& text) {
    out_.assign(1, '\r');
    out_ += text;
    // After a line of 60 characters, a text of 52 gets 8 blanks.
    if (shown_ > text.size()) out_.append(shown_ - text.size(), ' ');
    std::fwrite(out_.data(), 1, out_.size(), stderr);
    std::fflush(stderr);
    shown_ = text.size();
  }

  static size_t Width() {
    winsize size{};
    // Asked again for each line, so a resized window is followed.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
  }

  std::string line_;
  std::string out_;
  size_t shown_ = 0;
};

}  // namespace

void InstallLiveProgress() {
  if (!::isatty(STDERR_FILENO)) return;
  // Static, so the address handed over stays valid after the return.
  static TerminalLine line;
  SetMoveWatcher(&line);
}

}  // namespace tarlic
