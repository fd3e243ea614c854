// The batched execute of a Firebird statement. Firebird 3 has no batch interface, so many
// rows go to the server as one EXECUTE BLOCK: its input parameters are the parameters of
// k rows, the statement itself sits once in a sub-function that undoes and reports its own
// failure, and the block calls it once per row, stopping at the first row refused. The rows
// before that one have run exactly as separate executes would have run them; the refused
// row then runs alone through the statement, which gives the server's own message, and the
// rows after it go in the next block. A block is prepared once per size and reused.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dataset/Driver.h"
#include "drivers/firebird/FirebirdHandles.h"

namespace tarlic::driver::firebird {

class FirebirdStatement;

class FirebirdBatch {
 public:
  // The block form of `statement` (prepared: an insert, update or delete that returns no
  // rows), or nullptr when its placeholders cannot be declared as block parameters or its
  // rows are too wide for a block of two.
  static std::unique_ptr<FirebirdBatch> For(FirebirdStatement& statement);

  ~FirebirdBatch();
  FirebirdBatch(const FirebirdBatch&) = delete;
  FirebirdBatch& operator=(const FirebirdBatch&) = delete;

  // Runs the statement once per row of `rows` with the outcomes of
  // Statement::executeBatch.
  void run(const ParamRows& rows, std::vector<BatchOutcome>& outcomes);

  // Rows one block holds at most, as the server's limits allow for this statement.
  size_t rowsPerBlock() const { return maxRows_; }

  // The server's limits a block is kept within (Firebird 3): the statement text, the
  // input message and the number of parameters.
  static constexpr size_t kMaxTextBytes = 65535;
  static constexpr size_t kMaxMessageBytes = 65535;
  static constexpr size_t kMaxParams = 32767;
  // Beyond this the round trips saved no longer pay for the preparation of the block.
  static constexpr size_t kMaxRows = 256;

 private:
  struct Block {
    size_t rows = 0;
    std::unique_ptr<FirebirdStatement> statement;
  };

  explicit FirebirdBatch(FirebirdStatement& statement);
  bool plan();
  std::string blockText(size_t rows) const;
  Block* blockFor(size_t rows);
  bool matches(const FirebirdStatement& block, size_t rows) const;
  bool runOne(const ParamRows& rows, size_t i, std::vector<BatchOutcome>& outcomes);

  FirebirdStatement& st_;
  size_t width_ = 0;                // placeholders of the statement
  size_t maxRows_ = 0;              // rows of the largest block
  std::vector<std::string> types_;  // per placeholder: its declaration in the block
  std::string body_;                // the statement with its placeholders named
  std::vector<Block> blocks_;       // prepared so far, by size
  Transaction own_;                 // a block's own transaction outside an explicit one
  bool broken_ = false;             // a block could not be prepared: row by row from then on
};

}  // namespace tarlic::driver::firebird
