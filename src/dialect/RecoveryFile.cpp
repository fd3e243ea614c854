/*
 * Keeps a list of keyed SQL blocks and writes the whole file anew from it after a change. Keep
 * settles the path at the first entry, changes the list and calls Write; Forget takes an entry out
 * and calls Write, or unlinks the file once the list is empty. Write sends the full text through
 * WriteAll to a temporary file, flushes it and renames it over the path. A failed write reaches
 * the caller of Keep as an exception but is swallowed in Forget.
 */
#include "dialect/RecoveryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "dataset/Errors.h"

namespace tarlic {

namespace {

// Owns one descriptor and closes it at the end of the scope; copying is deleted because two owners
// would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    // Cleared before the close, so that the destructor does not close the number again, even when
    // this close fails.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string NewPath() {
  const char* dir = std::getenv("TARLIC_RECOVERY_DIR");
  std::filesystem::path folder =
      dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(".");
  std::error_code ec;
  // An absolute path keeps later rewrites and the unlink on the same file if the working directory
  // changes; on an error the folder stays as given.
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (!ec) folder = absolute;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string stem =
      "tarlic-recovery-" + std::string(stamp) + "-" + std::to_string(::getpid());
  std::filesystem::path path = folder / (stem + ".sql");
  // Takes the first free name, counting from "-2". An error while checking counts as "does not
  // exist" and ends the search.
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = folder / (stem + "-" + std::to_string(n) + ".sql");
  return path.string();
}

[[noreturn]] void RaiseWrite(const std::string& path, int error) {
  throw Error("Cannot write the recovery file " + path + ": " + std::strerror(error));
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      // A signal came before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      RaiseWrite(path, errno);
    }
    // A write may take only part of the text; the next round goes on behind it.
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void RecoveryFile::Keep(const std::string& key, const std::string& text) {
  if (path_.empty()) path_ = NewPath();
  const auto saved = entries_;
  bool replaced = false;
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = text;
      replaced = true;
    }
  }
  if (!replaced) entries_.emplace_back(key, text);
  try {
    Write();
  } catch (...) {
    entries_ = saved;
    throw;
  }
}

void RecoveryFile::Forget(const std::string& key) {
  bool found = false;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      found = true;
      break;
    }
  }
  // Past this point an entry existed, so Keep has already set the path that is unlinked or
  // rewritten below.
  if (!found) return;
  // The entry stays out of the list even when this write fails, so the next successful one drops
  // its block from the file.
  try {
    if (entries_.empty()) {
      ::unlink(path_.c_str());
    } else {
      Write();
    }
  } catch (...) {
  }
}

// The new text goes to a file beside the old one and replaces it in one rename, so that an
// interruption at any moment leaves either the old or the new file whole.
void RecoveryFile::Write() const {
  std::string text =
      "-- Objects that tarlic (process " + std::to_string(::getpid()) +
      ") dropped or switched off\n"
      "-- and had not restored when this file was last written. Each block restores\n"
      "-- one. The file goes away when the run has restored them all; if it is left,\n"
      "-- the run ended early: check which objects are missing, then run the blocks with\n"
      "-- the server's command line client, for instance  mariadb -u USER -p < FILE\n"
      "-- or  psql -f FILE\n";
  for (const auto& entry : entries_) text += "\n" + entry.second;

  const std::string temporary = path_ + ".tmp";
  {
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) RaiseWrite(temporary, errno);
    try {
      WriteAll(fd.get(), text, temporary);
      // The data must be on the disk before the rename; otherwise a crash could leave the final
      // name on an incomplete file.
      if (::fsync(fd.get()) != 0) RaiseWrite(temporary, errno);
      // Closed by hand because a close can report a late write error, which the destructor would
      // discard.
      if (!fd.Close()) RaiseWrite(temporary, errno);
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    // Saved first, since the unlink may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    RaiseWrite(path_, error);
  }
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Flushes the folder so that the rename itself survives a crash; a failure here is ignored, as
  // the new file is already in place.
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace tarlic
