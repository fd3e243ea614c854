// DefineEnv and DefineFile: macros whose values stay out of the script.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dataset/Errors.h"
#include "interpreter/Interpreter.h"
#include "interpreter/LogWriter.h"
#include "operators/MacroValueText.h"
#include "operators/Operators.h"
#include "util/Format.h"

namespace tarlic {

namespace {

// A file of secrets must be the owner's alone: one that others may read has already let
// the secret out, and using it would hide that.
std::string ReadSecretFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    throw Error("Secret file \"" + path + "\": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw Error("Secret file \"" + path + "\" is not a file");
  if ((info.st_mode & 077) != 0)
    throw Error(
        Format("Secret file \"%s\" may be read or written by others than its owner "
               "(mode %04o); make it the owner's alone: chmod 600 %s",
               path.c_str(), static_cast<unsigned>(info.st_mode & 07777), path.c_str()));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Secret file \"" + path + "\": " + std::strerror(errno));
  std::ostringstream content;
  content << in.rdbuf();
  std::string value = content.str();
  // The line end an editor adds is no part of the secret.
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

}  // namespace

void TOpDefineSecret::Parse(Source source) {
  From = source;
  const std::string definition = ReadRequired("macros definition");
  const size_t equals = definition.find('=');
  if (equals == std::string::npos) RaiseExpected({}, "=");
  Name = definition.substr(0, equals);
  Where = definition.substr(equals + 1);
  if (Name.empty()) RaiseExpected(definition, "macro name");
  if (Where.empty())
    RaiseExpected(definition, From == Source::Environment ? "environment variable" : "file name");
  ExpectEnd();
}

void TOpDefineSecret::Execute() {
  std::string value;
  if (From == Source::Environment) {
    const char* found = std::getenv(Where.c_str());
    if (!found) throw Error("Environment variable \"" + Where + "\" is not set");
    value = found;
  } else {
    value = ReadSecretFile(Where);
  }
  // Refused before it becomes a secret: a value that is never used needs no mask, and the
  // mask of a lone quote would blank every quote of the log.
  RefuseUnscriptable(
      value, Name,
      (From == Source::Environment ? "environment variable \"" : "secret file \"") + Where + "\"");
  CurrentSession().Log->AddSecret(value);
  AddMacro(Name + "=" + EscapedMacroValue(value));
}

}  // namespace tarlic
