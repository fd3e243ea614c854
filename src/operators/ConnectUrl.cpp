#include "operators/ConnectUrl.h"

#include "access/HidePasswords.h"
#include "util/Strings.h"

namespace tarlic {

namespace {

// From the last "." to the end, unless a path or drive delimiter follows that ".".
std::string_view FileExtension(std::string_view path) {
  const auto dot = path.find_last_of(".\\:");
  if (dot == std::string_view::npos || path[dot] != '.') return {};
  return path.substr(dot);
}

}  // namespace

TConnectUrl ComposeConnectUrl(const std::string& connectString, const std::string& userName,
                              const std::string& password) {
  std::string protocol = "oracle-9i";
  std::string suffix;
  std::string host;
  std::string database = connectString;

  const std::string_view extension = FileExtension(connectString);
  if (SameText(extension, ".gdb") || SameText(extension, ".fdb")) {
    protocol = "interbase-6";
    suffix = ";codepage=win1251";
    // host:path reaches a server only when the path keeps a colon of its own (a drive
    // letter); dbhost:/data/main.fdb is handed over whole, the client reads the host from it.
    const auto colon = connectString.find(':');
    if (colon != std::string::npos &&
        connectString.substr(colon + 1, 1024).find(':') != std::string::npos) {
      host = connectString.substr(0, colon);
      database = connectString.substr(colon + 1);
    }
  }

  std::string url = "zdbc:" + protocol + "://" + host + "/" + database + "?UID=" + userName +
                    ";PWD=" + std::string(kPasswordMask) + suffix;
  return TConnectUrl{std::move(url), TLogin{userName, password}};
}

}  // namespace tarlic
