// A fresh session per test, with its reader at hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/Interpreter.h"
#include "interpreter/ScriptReader.h"

namespace tarlic::test {

class ReaderTest : public ::testing::Test {
 protected:
  ScriptReader& reader() { return *scope_.session().Reader; }
  TRunOptions& options() { return scope_.session().RunOptions; }

  // The statements a pre-scan of `script` keeps, with their CR LF line ends.
  std::vector<std::string> PreScanText(const std::string& script) {
    reader().OpenScriptText("main.txt", script);
    reader().PreScan();
    return reader().Statements;
  }

  // All tokens of one statement text.
  std::vector<std::string> Tokens(std::string_view statement) {
    reader().SetStatement(statement);
    std::vector<std::string> tokens;
    std::string token;
    while (reader().ReadToken(token)) tokens.push_back(token);
    return tokens;
  }

 private:
  SessionScope scope_;
};

}  // namespace tarlic::test
