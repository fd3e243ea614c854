// One open script input: a file, the console's standard input, or a text held in memory.
// It hands out lines: a line ends at LF or CR LF, every other CR is dropped, and a byte 26
// (Ctrl+Z) ends the input, as it ends a text file on the systems the scripts come from. A
// UTF-8 byte order mark at the start of the input is skipped: editors of those systems
// write one, and it is no part of the first statement.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tarlic {

class ScriptInput {
 public:
  virtual ~ScriptInput() = default;
  ScriptInput(const ScriptInput&) = delete;
  ScriptInput& operator=(const ScriptInput&) = delete;

  // The next line without its line end; false when the input is used up.
  bool ReadLine(std::string& line);
  // The number of the line ReadLine gave last, from 1 (0 before the first).
  int LineNumber() const { return lineNumber_; }
  // True when no byte of the input is left (for the console this waits for input).
  bool AtEnd();
  virtual bool IsConsole() const { return false; }

 protected:
  ScriptInput() = default;
  // The next piece of the input; empty at its end. The view stays valid until the next
  // call. Read errors are raised.
  virtual std::string_view Fill() = 0;

 private:
  bool Available();

  std::string_view pending_;
  bool finished_ = false;
  bool atStart_ = true;
  int lineNumber_ = 0;
};

// Opens a script file. A name that is no existing file (a folder neither) raises
// "File not found: <name>"; a file that cannot be opened raises the system's reason.
bool ScriptFileExists(const std::string& name);
std::unique_ptr<ScriptInput> OpenFileInput(const std::string& name);

// Standard input. Every console input reads through the one shared stdio buffer, so a
// nested console input continues exactly where the previous one stopped.
std::unique_ptr<ScriptInput> OpenConsoleInput();

// A text held in memory, read as a file would be (for tests and the fuzzer).
std::unique_ptr<ScriptInput> OpenMemoryInput(std::string text);

}  // namespace tarlic
