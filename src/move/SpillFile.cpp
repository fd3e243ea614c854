#include "move/SpillFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dataset/Errors.h"

namespace tarlic {

namespace {
// One buffer per sorted run while the runs merge: small, so that hundreds of runs stay cheap.
constexpr size_t kBufferBytes = size_t{1} << 15;
}

SpillFile::SpillFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tarlic-rows-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0)
    throw Error("Cannot make a temporary file for the rows in " + path + ": " +
                std::strerror(errno));
  unlink(path.c_str());  // gone with the descriptor, however the run ends
  file_ = fdopen(fd, "w+b");
  if (!file_) {
    close(fd);
    throw Error("Cannot open the temporary file for the rows: " +
                std::string(std::strerror(errno)));
  }
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

SpillFile::~SpillFile() {
  if (file_) std::fclose(file_);
}

void SpillFile::Check(bool ok, const char* what) const {
  if (!ok)
    throw Error(std::string("Cannot ") + what +
                " the temporary file of the rows: " + std::strerror(errno));
}

void SpillFile::Write(std::string_view record) {
  const auto size = static_cast<uint64_t>(record.size());
  Check(std::fwrite(&size, sizeof size, 1, file_) == 1, "write");
  Check(record.empty() || std::fwrite(record.data(), record.size(), 1, file_) == 1, "write");
}

void SpillFile::Rewind() {
  Check(std::fflush(file_) == 0, "write");
  Check(std::fseek(file_, 0, SEEK_SET) == 0, "read");
}

bool SpillFile::Read(std::string& record) {
  uint64_t size = 0;
  if (std::fread(&size, sizeof size, 1, file_) != 1) {
    Check(!std::ferror(file_), "read");
    return false;
  }
  record.resize(size);
  Check(size == 0 || std::fread(record.data(), size, 1, file_) == 1, "read");
  return true;
}

}  // namespace tarlic
