// A batch of the mover's keyed update as one UPDATE ... FROM unnest(...) statement: one
// statement for the server to run instead of one per row. It is used only where it gives
// exactly what the rows one by one give: the statement updates listed columns by listed
// keys, every column once (a key may be set, to the very value it is matched by); the table has no
// rules, row security, inheritance children or update triggers (but the foreign key checks), no
// unique index over an updated column but a key, and its key columns compare deterministically. Two
// rows of a batch with equal keys, a value the arrays cannot carry, or any failure send the batch
// through the pipeline instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <libpq-fe.h>

#include "dataset/Driver.h"

namespace tarlic::driver::postgres {

class PostgresStatement;
class Session;

// What a preparation allows, and the buffers its batches reuse.
struct SetUpdatePlan {
  std::string preparedName;  // the preparation this plan was made for
  std::string sql;           // empty: the statement's batches go through the pipeline
  // The server-side name `sql` is prepared under once a batch has prepared it (empty till
  // then): planned once, not for every batch. Dropped with the plan (DropSetUpdate).
  std::string serverName;
  std::vector<Oid> arrayTypes;
  std::vector<int> sameAs;  // per parameter: the key parameter it must equal, or -1
  // The parameter of a key whose values are equal exactly when their bytes are: the batch
  // is checked for repeated keys here, not by the server (-1: by the server).
  int keyCheckedHere = -1;
  std::vector<std::string_view> keys;  // the batch's keys, for that check
  std::vector<std::string> arrays;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<int64_t> counts;
};

// The commands that guard the statement: inside the caller's transaction a savepoint, a
// transaction of its own otherwise.
struct SetUpdateGuard {
  const char* open;
  const char* close;
  const char* undo;
};

// Runs every row of `rows` as one set-based update and records each row's outcome. Returns
// false, with nothing of the batch left on the server and no outcome recorded, when the
// batch must go through the pipeline instead.
bool RunSetUpdate(PostgresStatement& statement, const ParamRows& rows,
                  std::vector<BatchOutcome>& outcomes, const SetUpdateGuard& guard,
                  SetUpdatePlan& plan);

// Forgets the server-side statement of `plan`, dropped with the session's next drops.
void DropSetUpdate(Session& session, SetUpdatePlan& plan);

}  // namespace tarlic::driver::postgres
