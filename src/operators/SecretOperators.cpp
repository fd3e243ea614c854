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
  if (value.find('\n') != std::string::npos)
    throw Error("Secret file \"" + path + "\" holds more than one line");
  return value;
}

// Substitution reads a "%" in an inserted value, after its first character, as the start of
// a reference; doubled, it stands for itself, so that a secret arrives as it was written.
std::string Escaped(const std::string& value) {
  std::string out;
  out.reserve(value.size() + 8);
  for (size_t i = 0; i < value.size(); ++i) {
    out += value[i];
    if (value[i] == '%' && i > 0) out += '%';
  }
  return out;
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
  CurrentSession().Log->AddSecret(value);
  AddMacro(Name + "=" + Escaped(value));
}

}  // namespace tarlic
