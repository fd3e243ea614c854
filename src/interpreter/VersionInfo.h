// The program's version, stored in the executable file itself: a section ".tarlic_version"
// of the ELF file holds a marker and the four numbers, so that reading the file (not the
// running code) tells which build it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/Interpreter.h"

namespace tarlic {

class TFileVersionInfo {
 public:
  // Reads the version data of the file; never raises: missing data leaves it empty.
  explicit TFileVersionInfo(std::string fileName);

  // The file's version, or 0.0.0.0 when it has none.
  FileVersion GetFileVersion() const;
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  const uint8_t* fixedFileInfo_ = nullptr;  // into versionData_, or none
  std::vector<uint8_t> versionData_;        // the file's whole version section
  bool bigEndian_ = false;
};

// The version this program was built with (what its version section holds).
FileVersion BuiltVersion();

}  // namespace tarlic
