// Req.
#include "dataset/Errors.h"
#include "operators/Operators.h"
#include "operators/VersionRequirement.h"
#include "util/Strings.h"

namespace tarlic {

FileVersion ParseRequiredVersion(std::string_view text) {
  // Parts the loop does not reach keep this 0, so an empty text gives 0.0.0.0.
  uint16_t parts[4] = {0, 0, 0, 0};
  for (uint16_t& part : parts) {
    if (text.empty()) break;
    const auto dot = text.find('.');
    const std::string_view piece = text.substr(0, dot);
    // Without a further dot the rest becomes empty, which ends the loop on its next pass; a
    // trailing dot does the same, so "2." reads like "2".
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    const std::optional<int32_t> number = ParseInt32(piece);
    if (!number) throw ConversionError("'" + std::string(piece) + "' is not a valid integer value");
    // Wrapping into 16 bits would let a requirement such as 65537 pass on version 1.
    if (*number < 0 || *number > 0xFFFF) {
      throw ConversionError("'" + std::string(piece) +
                            "' is not a valid version number (0..65535)");
    }
    part = static_cast<uint16_t>(*number);
  }
  return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

bool VersionMeets(const FileVersion& program, const FileVersion& required) {
  // A newer program fails here too: 2.0 does not meet a required 1.9.
  if (program.Major != required.Major || program.Minor != required.Minor) return false;
  // Compared as one unsigned number, so that releases from 32768 on order correctly too.
  const uint32_t have = (uint32_t{program.Release} << 16) | program.Build;
  const uint32_t want = (uint32_t{required.Release} << 16) | required.Build;
  return have >= want;
}

void TOpReq::Parse() {
  // Kept as text; a malformed version raises only when Execute parses it.
  Version = ReadRequired("version string");
  ExpectEnd();
}

void TOpReq::Execute() {
  const FileVersion required = ParseRequiredVersion(Version);
  const FileVersion program = ProgramVersion();
  if (!VersionMeets(program, required)) {
    throw Error("Wrong program version \"" + program.Text() + "\", expected \"" + required.Text() +
                "\"");
  }
}

}  // namespace tarlic
