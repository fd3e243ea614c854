// The batched execute of a Firebird statement. Firebird 3 has no batch interface, so many
// rows go to the server as one EXECUTE BLOCK whose input parameters are the parameters of k
// rows. A block comes in two forms:
// - plain: the statement written out once per row, straight in the block's body, each row's
//   count taken from ROW_COUNT. Nothing runs per row beyond the statement itself, so this is
//   the form of every block while no row is refused. A statement is atomic on the server: a
//   block that fails leaves nothing behind, in its own transaction or in the caller's.
// - guarded: the statement once, in a sub-function whose own block undoes and reports its
//   failure; the block calls it per row and stops at the first row refused. The rows of a
//   plain block that failed go again in guarded blocks: the rows before the refused one run
//   as separate executes would have run them, the refused row then runs alone through the
//   statement, which gives the server's own message, and the rest go on in the next block.
//   A batch that stops at its first refusal ends with that row: the guarded block has
//   already stopped there, so the rows before it are written and none after it ran.
// Blocks are prepared once per size and form and reused.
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
  // rows), or nullptr when its placeholders cannot be declared as block parameters, its
  // rows are too wide for a block of two or the server does not take its block.
  static std::unique_ptr<FirebirdBatch> For(FirebirdStatement& statement);

  ~FirebirdBatch();
  FirebirdBatch(const FirebirdBatch&) = delete;
  FirebirdBatch& operator=(const FirebirdBatch&) = delete;

  // Runs the statement once per row of `rows` with the outcomes of
  // Statement::executeBatch.
  void run(const ParamRows& rows, std::vector<BatchOutcome>& outcomes);

  // Rows one block holds at most, as the server's limits allow for this statement.
  size_t rowsPerBlock() const { return maxRows_; }

  // The limits a block is kept within. The server takes messages of a megabyte and texts
  // longer than 64 KB, but a longer text costs more to prepare than its rows save; the
  // parameters are counted in a short; a request holds at most 256 contexts, which the
  // copies of the statement in a plain block share.
  static constexpr size_t kMaxTextBytes = 65535;
  static constexpr size_t kMaxMessageBytes = 1 << 20;
  // Embedded, no round trip is saved by a larger block, and the engine takes the memory for
  // a large block's message afresh from the system on every execute: a block of 256 rows of
  // a kilobyte cost about 65 page faults per execute, more processor time than the calls
  // it saved. Blocks stay small enough for the engine's own pools.
  static constexpr size_t kMaxEmbeddedMessageBytes = 32 * 1024;
  static constexpr size_t kMaxParams = 32767;
  static constexpr size_t kMaxRows = 256;

 private:
  struct Block {
    size_t rows = 0;
    bool guarded = false;
    std::unique_ptr<FirebirdStatement> statement;
  };

  explicit FirebirdBatch(FirebirdStatement& statement);
  bool plan();
  std::string blockText(size_t rows, bool guarded) const;
  Block* blockFor(size_t rows, bool guarded);
  bool matches(const FirebirdStatement& block, size_t rows, bool guarded) const;
  bool runOne(const ParamRows& rows, size_t i, std::vector<BatchOutcome>& outcomes);

  FirebirdStatement& st_;
  size_t width_ = 0;                 // placeholders of the statement
  size_t maxRows_ = 0;               // rows of the largest block
  std::vector<std::string> types_;   // per placeholder: its declaration in the block
  std::vector<std::string> pieces_;  // the statement's text around its placeholders
  std::string prefix_;               // of every name the block declares
  bool counts_ = true;               // plain blocks hand back each row's count
  std::vector<Block> blocks_;        // prepared so far, by size and form
  Transaction own_;                  // a block's own transaction outside an explicit one
  bool broken_ = false;              // a plain block could not be prepared
  bool guardBroken_ = false;         // a guarded block could not be prepared
};

}  // namespace tarlic::driver::firebird
