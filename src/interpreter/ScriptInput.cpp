/*
 * Turns raw pieces of bytes into script lines. The three inputs differ mainly in Fill, which hands
 * out the next piece; Available keeps its unread part in pending_, and AtEnd and ReadLine consume
 * it from there. pending_ points into the input's own buffer, so a new piece is fetched only when
 * the old one is used up. Once finished_ is set, Fill is not called again.
 */
#include "interpreter/ScriptInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/Errors.h"

namespace tarlic {

namespace {

constexpr char kEndOfFile = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class FileInput final : public ScriptInput {
 public:
  FileInput(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
  ~FileInput() override { ::close(fd_); }

 protected:
  std::string_view Fill() override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_.get(), kBufferSize);
      if (n >= 0) return {buffer_.get(), static_cast<size_t>(n)};
      // A signal may interrupt the read before any byte arrives; that is neither the end of the
      // file nor a failure.
      if (errno == EINTR) continue;
      throw Error("Cannot read file \"" + name_ + "\": " + std::strerror(errno));
    }
  }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  std::string name_;
  int fd_;
  std::unique_ptr<char[]> buffer_{new char[kBufferSize]};
};

class ConsoleInput final : public ScriptInput {
 public:
  // A console input that was used up before may be opened again: the user types on.
  ConsoleInput() { std::clearerr(stdin); }
  ~ConsoleInput() override { std::free(line_); }
  bool IsConsole() const override { return true; }

 protected:
  // One line at a time, so that an interactive user is never asked for more than the
  // statement being read needs.
  std::string_view Fill() override {
    // getline reuses and enlarges line_, so each call ends the life of the view given before; the
    // destructor uses free because getline allocates with malloc.
    const ssize_t n = ::getline(&line_, &capacity_, stdin);
    if (n > 0) return {line_, static_cast<size_t>(n)};
    if (std::ferror(stdin)) {
      const int error = errno;
      std::clearerr(stdin);
      throw Error(std::string("Cannot read standard input: ") + std::strerror(error));
    }
    return {};
  }

 private:
  char* line_ = nullptr;
  size_t capacity_ = 0;
};

class MemoryInput final : public ScriptInput {
 public:
  explicit MemoryInput(std::string text) : text_(std::move(text)) {}

 protected:
  std::string_view Fill() override {
    if (given_) return {};
    given_ = true;
    return text_;
  }

 private:
  std::string text_;
  bool given_ = false;
};

}  // namespace

bool ScriptInput::Available() {
  while (!finished_ && pending_.empty()) {
    pending_ = Fill();
    if (pending_.empty()) {
      finished_ = true;
    } else if (atStart_) {
      atStart_ = false;
      // A piece that held nothing but the mark is empty now, and the loop then fills again instead
      // of reporting the end.
      if (pending_.starts_with(kByteOrderMark)) pending_.remove_prefix(kByteOrderMark.size());
    }
  }
  return !finished_;
}

bool ScriptInput::AtEnd() {
  if (!Available()) return true;
  if (pending_.front() == kEndOfFile) {
    finished_ = true;
    pending_ = {};
    return true;
  }
  return false;
}

bool ScriptInput::ReadLine(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  ++lineNumber_;
  while (Available()) {
    size_t i = 0;
    const size_t n = pending_.size();
    size_t start = 0;
    for (; i < n; ++i) {
      const char c = pending_[i];
      if (c == '\n' || c == kEndOfFile) break;
      if (c == '\r') {
        line.append(pending_.data() + start, i - start);
        start = i + 1;
      }
    }
    line.append(pending_.data() + start, i - start);
    // The piece ran out before a line end, so the line goes on in the next one; if none follows,
    // what was gathered is the last line.
    if (i == n) {
      pending_ = {};
      continue;
    }
    // Text ahead of byte 26 still counts as a line: "ab", byte 26, "cd" gives "ab", and the next
    // call returns false.
    if (pending_[i] == kEndOfFile) {
      finished_ = true;
      pending_ = {};
    } else {
      pending_.remove_prefix(i + 1);
    }
    break;
  }
  return true;
}

// stat follows symbolic links, and anything but a folder counts, a pipe or a device included.
bool ScriptFileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::unique_ptr<ScriptInput> OpenFileInput(const std::string& name) {
  if (!ScriptFileExists(name)) throw Error("File not found: " + name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot open file \"" + name + "\": " + std::strerror(errno));
  return std::make_unique<FileInput>(name, fd);
}

std::unique_ptr<ScriptInput> OpenConsoleInput() {
  return std::make_unique<ConsoleInput>();
}

std::unique_ptr<ScriptInput> OpenMemoryInput(std::string text) {
  return std::make_unique<MemoryInput>(std::move(text));
}

}  // namespace tarlic
