// A temporary file of records, gone with its object (it has no name from the start): written
// from the front, then read from the front. Where rows of a move do not fit in memory they
// wait here.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tarlic {

class SpillFile {
 public:
  // In $TMPDIR, else /tmp. Raises when no such file can be made.
  SpillFile();
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  void Write(std::string_view record);
  // Ends the writing: the next Read gives the first record.
  void Rewind();
  // The next record into `record`; false after the last.
  bool Read(std::string& record);

 private:
  void Check(bool ok, const char* what) const;

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace tarlic
