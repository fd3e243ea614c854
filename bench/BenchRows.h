// What both driver benchmarks share: the table and rows every path writes, the checksum a
// reader builds, and the Tarlic paths (driver and dataset layer) over an open connection,
// so that each benchmark holds only its raw client path and how it connects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "dataset/Driver.h"
#include "dataset/Value.h"
#include "dataset/ZConnection.h"
#include "dataset/ZDataSets.h"

namespace bench {

using tarlic::Value;

constexpr int kCommitEvery = 100;
constexpr const char* kCreateTable =
    "CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
    "AMOUNT NUMERIC(18,4), STAMP TIMESTAMP, NOTE VARCHAR(200))";
constexpr const char* kInsert =
    "INSERT INTO BENCH (ID, NAME, AMOUNT, STAMP, NOTE) VALUES (?, ?, ?, ?, ?)";
constexpr const char* kSelect = "SELECT ID, NAME, AMOUNT, STAMP, NOTE FROM BENCH";

// The row data, shared by every path so that all of them write the same values.
inline int NameText(char* out, size_t size, int64_t i) {
  return std::snprintf(out, size, "name-%lld", static_cast<long long>(i));
}
inline bool NoteIsNull(int64_t i) {
  return i % 3 == 0;
}
inline int NoteText(char* out, size_t size, int64_t i) {
  return std::snprintf(out, size, "a note of moderate length for row number %lld",
                       static_cast<long long>(i));
}
inline int64_t Amount(int64_t i) {
  return i * 12345;
}  // scale 4
inline int64_t DayOffset(int64_t i) {
  return i / 86400;
}
inline int64_t SecondOfDay(int64_t i) {
  return i % 86400;
}

// Sums over what a reader sees; equal sums mean the paths stored the same rows.
struct Checksum {
  int64_t rows = 0, ids = 0, nameBytes = 0, amounts = 0, days = 0, seconds = 0, notes = 0;
  bool operator==(const Checksum&) const = default;
};

// --- the values every Tarlic path sends ---

inline void FillRow(int64_t i, Value* row) {
  char text[256];
  row[0].setInt(i);
  row[1].setText(std::string_view(text, static_cast<size_t>(NameText(text, sizeof text, i))));
  row[2].setDecimal(tarlic::Decimal{Amount(i), 4});
  const int64_t s = SecondOfDay(i);
  row[3].setTimestamp(tarlic::Timestamp{
      tarlic::Date{2024, 1, static_cast<uint8_t>(1 + DayOffset(i))},
      tarlic::Time{static_cast<uint8_t>(s / 3600), static_cast<uint8_t>(s / 60 % 60),
                   static_cast<uint8_t>(s % 60), 0}});
  if (NoteIsNull(i))
    row[4].clear();
  else
    row[4].setText(std::string_view(text, static_cast<size_t>(NoteText(text, sizeof text, i))));
}

template <typename Column>  // Column(i) gives the value of column i
void AddToChecksum(const Column& column, Checksum& sum) {
  ++sum.rows;
  sum.ids += column(0).rawInt();
  sum.nameBytes += static_cast<int64_t>(column(1).bytes().size());
  sum.amounts += static_cast<int64_t>(column(2).rawDecimal().unscaled);
  const tarlic::Timestamp& ts = column(3).rawTimestamp();
  sum.days += ts.date.day - 1;
  sum.seconds += ts.time.hour * 3600 + ts.time.minute * 60 + ts.time.second;
  if (!column(4).isNull()) sum.notes += static_cast<int64_t>(column(4).bytes().size());
}

// --- the driver ---

inline void DriverInsertRows(tarlic::driver::Connection& db, int64_t rows) {
  auto st = db.createStatement();
  st->prepare(kInsert);
  Value row[5];
  for (int64_t i = 0; i < rows; ++i) {
    if (i % kCommitEvery == 0) db.startTransaction();
    FillRow(i, row);
    st->execute(row);
    if (i % kCommitEvery == kCommitEvery - 1) db.commit();
  }
  db.commit();
}

inline Checksum DriverReadRows(tarlic::driver::Connection& db) {
  auto st = db.createStatement();
  st->prepare(kSelect);
  st->execute({});
  Value row[5];
  Checksum sum;
  const auto column = [&](int i) -> const Value& { return row[i]; };
  while (st->fetch(row)) AddToChecksum(column, sum);
  return sum;
}

// --- the dataset layer (TZQuery with named parameters) ---

inline void DataSetInsertRows(tarlic::TZConnection& c, int64_t rows) {
  tarlic::TZQuery q(&c);
  q.SetCommandText(
      "INSERT INTO BENCH (ID, NAME, AMOUNT, STAMP, NOTE) "
      "VALUES (:ID, :NAME, :AMOUNT, :STAMP, :NOTE)");
  q.Prepare();
  Value row[5];
  for (int64_t i = 0; i < rows; ++i) {
    if (i % kCommitEvery == 0) c.StartTransaction();
    FillRow(i, row);
    for (int p = 0; p < 5; ++p) q.Params().Items(p).SetValue(row[p]);
    q.ExecSQL();
    if (i % kCommitEvery == kCommitEvery - 1) c.Commit();
  }
  c.Commit();
}

inline Checksum DataSetReadRows(tarlic::TZConnection& c) {
  tarlic::TZQuery q(&c);
  q.SetCommandText(kSelect);
  q.Open();
  Checksum sum;
  const auto column = [&](int i) -> const Value& { return q.Fields(i).AsVariant(); };
  while (!q.Eof()) {
    AddToChecksum(column, sum);
    q.Next();
  }
  return sum;
}

}  // namespace bench
