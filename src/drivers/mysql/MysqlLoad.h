// A batch of plain appends sent as one LOAD DATA LOCAL INFILE: the server reads the rows as
// text, streamed from the batch's values through Connector/C's local-infile callbacks (no
// file on disk, and no file at all to a server that asks for one outside such a batch),
// and writes them without a round trip per row or per array.
//
// Only where the text stands for exactly the value the insert would write: a text column
// of UTF-8 takes text and integers, a number column numbers that it reads back the same, a
// date or time column its own kind of value, a byte column bytes and text; every other
// pairing, and a column the catalogue does not describe, keeps the insert. The server
// turns what it refuses in a LOAD LOCAL into warnings and goes on (it cannot stop the
// file), so a batch whose count or warnings are not clean is undone and replayed as a
// refused array is (MysqlBatch.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset/Driver.h"

namespace tarlic::driver::mysql {

class MysqlStatement;
class Session;

// What a placeholder's column reads exactly from the text of a value.
enum class LoadColumn : uint8_t { Integer, Decimal, Double, Text, Bytes, Date, DateTime, Time };

// Decided once per preparation; also where the batch being sent stands.
struct LoadPlan {
  bool usable = false;
  std::string sql;                  // the LOAD DATA text
  std::vector<LoadColumn> columns;  // per placeholder

  const MysqlStatement* statement = nullptr;  // whose batch is being sent
  const ParamRows* rows = nullptr;            // the batch being sent
  bool misfit = false;                        // a value its column would change ended the sending
  size_t nextRow = 0;
  std::string line;   // the row being sent, as text
  size_t lineAt = 0;  // what of it is sent
};

// Decides whether `statement` (an insert of one row into a transactional table) can send
// its batches as a LOAD, and builds its text.
void PlanLoad(MysqlStatement& statement, LoadPlan& plan);

// Whether every value of `rows` is of a type that its column reads exactly from its text.
bool LoadTakes(const LoadPlan& plan, const ParamRows& rows);

// Sends `rows` as one LOAD; true when every row landed without a warning. A value that its
// column would round or cut (MysqlParamTargets.h) is found while the rows stream, so that
// the server works meanwhile: it ends the LOAD there, false too. Raises the server's
// failure.
bool LoadRows(MysqlStatement& statement, LoadPlan& plan, const ParamRows& rows);

// Answers the server's requests for a local file on `session`'s connection with the rows of
// the LOAD running, and refuses every other request.
void ServeLoadsOnly(Session& session);

}  // namespace tarlic::driver::mysql
