/*
 * Builds a create statement from a backend's own type names and the fixed rows to fill that table.
 * The DDL, the rows and the placeholders of the insert share one order of eleven columns, so a new
 * column has to go into all three. The insert names no columns and relies on that order.
 */
#include "AllTypes.h"

#include <cstdint>
#include <limits>

namespace tarlic::test {

std::string AllTypesDdl(const Backend& backend, const std::string& table) {
  const TypeNames& t = backend.Types();
  return "create table " + table + " (ID integer not null primary key, BIG " + t.bigInt +
         ", NAME " + t.text + ", AMOUNT " + t.money + ", RATIO " + t.floating + ", BORN " + t.date +
         ", CLOCK " + t.time + ", STAMP " + t.timestamp + ", NOTES " + t.textBlob + ", PAYLOAD " +
         t.binaryBlob + ", FLAG " + t.boolean + ")";
}

const std::vector<Row>& AllTypesRows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Row> rows = [] {
    // Longer than one blob segment, and every byte value in the binary one.
    std::string longText;
    for (int i = 0; i < 7000; ++i) longText += "line " + std::to_string(i) + " ü\n";
    std::string allBytes;
    // Runs through 0 to 255 again and again: 273 full rounds and 112 bytes more.
    for (int i = 0; i < 70000; ++i) allBytes += static_cast<char>(i % 256);
    return std::vector<Row>{
        {Int(1), Int(std::numeric_limits<int64_t>::max()), Text("plain"), Dec("12.3400"), Dbl(0.5),
         Day(2024, 2, 29), Clock(23, 59, 59, 123400), Stamp(1999, 12, 31, 23, 59, 59, 999900),
         Text("two\nlines"), Bin(std::string("\0\x01\xff", 3)), Bool(true)},
        {Int(2), Int(std::numeric_limits<int64_t>::min()), Text("Юникод ✓ ünï 'q' \"dq\""),
         Dec("-99999999999999.9999"), Dbl(-1.25e-300), Day(1900, 1, 1), Clock(0, 0, 0, 0),
         Stamp(2038, 1, 19, 3, 14, 8, 0), Text(longText), Bin(allBytes), Bool(false)},
        {Int(3), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()},
        {Int(4), Int(0), Text(""), Dec("0.0001"), Dbl(1e300), Day(9999, 12, 31),
         Clock(12, 0, 0, 100), Stamp(1970, 1, 1, 0, 0, 0, 0), Text(""), Bin(""), Bool(true)},
    };
  }();
  return rows;
}

void InsertAllTypes(Db& db, const std::string& table) {
  for (const Row& row : AllTypesRows()) {
    db.Exec("insert into " + table + " values (?,?,?,?,?,?,?,?,?,?,?)", row);
  }
}

}  // namespace tarlic::test
