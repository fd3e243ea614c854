/*
 * Finds the driver registry, an INI file, and reads one driver's section from it as name and value
 * pairs. The candidate paths are tried in order, and the first that is a regular file decides
 * alone: if it lacks the section, loading fails instead of going on to the next path. Section and
 * item names are compared with SameText, both while reading and in later lookups through IniValue.
 */
#include "drivers/DbxDriverFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic::driver {

namespace {

constexpr const char* kFileName = "dbxdrivers.ini";

std::string ExecutableDir() {
  // On Linux this link leads to the running program. If it cannot be read, the empty result leaves
  // out the candidates near the executable.
  std::error_code failed;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : exe.parent_path().string();
}

std::string Places(const std::vector<std::string>& candidates) {
  std::string text;
  for (const std::string& path : candidates) {
    if (!text.empty()) text += ", ";
    text += path;
  }
  return text;
}

}  // namespace

std::vector<std::string> DbxDriverFileCandidates(const char* variable,
                                                 const std::string& executableDir) {
  // A path set in the variable is the only candidate, so a wrong one ends in an error instead of
  // another file being used unnoticed.
  if (variable != nullptr && *variable != '\0') return {variable};
  std::vector<std::string> candidates;
  if (!executableDir.empty()) {
    // For /opt/x/bin the order is /opt/x/bin, then /opt/x/etc/tarlic, and last /etc/tarlic.
    const std::filesystem::path dir(executableDir);
    candidates.push_back((dir / kFileName).string());
    // Where an install under a prefix other than /usr or /usr/local puts it.
    candidates.push_back((dir.parent_path() / "etc/tarlic" / kFileName).string());
  }
  candidates.push_back(std::string("/etc/tarlic/") + kFileName);
  return candidates;
}

std::vector<std::string> DbxDriverFileCandidates() {
  return DbxDriverFileCandidates(std::getenv(kDbxDriversVariable), ExecutableDir());
}

std::optional<IniParams> ReadIniSection(const std::string& path, std::string_view section) {
  std::ifstream in(path);
  if (!in) throw Error("Cannot read the driver registry file " + path);
  // Stays empty when the section is not found; a section without items gives an empty list
  // instead, which LoadDbxDriverSection accepts.
  std::optional<IniParams> items;
  bool inside = false;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      const size_t close = text.find(']');
      inside =
          close != std::string_view::npos && SameText(Trim(text.substr(1, close - 1)), section);
      // A section that appears twice is merged, since the second header keeps the items already
      // read. Once inside is true, items therefore holds a list.
      if (inside && !items) items.emplace();
      continue;
    }
    // The first equals sign splits the line, so "a=b=c" gives the value "b=c".
    const size_t eq = text.find('=');
    if (!inside || eq == std::string_view::npos) continue;
    std::string name(Trim(text.substr(0, eq)));
    std::string value(Trim(text.substr(eq + 1)));
    // A repeated name takes the later value but keeps its first position and spelling.
    bool replaced = false;
    for (auto& [key, old] : *items)
      if (SameText(key, name)) {
        old = value;
        replaced = true;
      }
    if (!replaced) items->emplace_back(std::move(name), std::move(value));
  }
  // The loop ends on a read error as well as at the end of the file; without this test a partly
  // read section would pass as complete.
  if (in.bad()) throw Error("Cannot read the driver registry file " + path);
  return items;
}

DbxDriverSection LoadDbxDriverSection(std::string_view driverName,
                                      const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    std::error_code failed;
    // With the error code, a path that cannot be examined is skipped like a missing one instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, failed)) continue;
    std::optional<IniParams> params = ReadIniSection(path, driverName);
    if (!params)
      throw Error("The driver \"" + std::string(driverName) + "\" is not described in " + path +
                  ": it has no [" + std::string(driverName) + "] section");
    return {path, std::move(*params)};
  }
  throw Error("No driver registry file describes the driver \"" + std::string(driverName) +
              "\": " + kFileName + " was looked for at " + Places(candidates) + " (the " +
              kDbxDriversVariable + " environment variable names another file)");
}

std::optional<std::string> IniValue(const IniParams& params, std::string_view name) {
  for (const auto& [key, value] : params)
    if (SameText(key, name)) return value;
  return std::nullopt;
}

}  // namespace tarlic::driver
