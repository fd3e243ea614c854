// A file on disk that holds, for every object a run dropped in order to switch it off and has
// not created again, the SQL that creates it again. It is written (and flushed to the disk)
// before the object is dropped, so that a run that dies between the drop and the re-creation
// (a kill, a crash, a lost machine) leaves the definition behind for the DBA to run; it goes
// away with its last entry. An object that a server switches off in place without keeping
// how it was (a PostgreSQL trigger forgets whether it fired always or only for replication)
// has its entry too: the statement that switches it on as it was.
//
// The folder is TARLIC_RECOVERY_DIR, else the current folder; the name
// tarlic-recovery-<date>-<time>-<process id>.sql, fixed at the first entry; a run's record of
// what it switched off (SwitchedOff.h) holds its one file. When an earlier run of the same
// process left a file of that name, "-2", "-3"... goes before ".sql", so that no run
// overwrites what another left for the DBA.
#pragma once

#include <string>
#include <vector>

namespace tarlic {

class RecoveryFile {
 public:
  // Adds the entry `key` (or replaces its text) and writes the file; raises an Error when the
  // file cannot be written, and then the entry is not kept: the caller must not drop.
  void Keep(const std::string& key, const std::string& text);
  // The same for a block that `client` runs, a command line the file's head shows the DBA
  // (for instance "isql-fb -user USER -password PASSWORD -i FILE"); the blocks above are for
  // the mariadb client.
  void Keep(const std::string& key, const std::string& text, const std::string& client);
  // Removes the entry and writes the file, or removes it when it was the last one. A file
  // that cannot be rewritten is left as it was (it then names an object already back,
  // which running it reports as existing).
  void Forget(const std::string& key);

  // The file's path; empty until the first entry.
  const std::string& Path() const { return path_; }
  bool Empty() const { return entries_.empty(); }

 private:
  void Write() const;

  std::string path_;
  struct Entry {
    std::string key;
    std::string text;
    std::string client;
  };
  std::vector<Entry> entries_;
};

}  // namespace tarlic
