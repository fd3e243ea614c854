// The manual's type mapping table says what each server's table definitions create: every
// cell of it is what ColumnTypeSQL gives for the row's type, with the note the log writes
// where the type is not the source's own. A mapping that changes without the manual fails
// here, and so does a manual that promises a type the program does not create.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ColumnTypes.h"
#include "dialect/TableSchema.h"

namespace tarlic {
namespace {

using test::ClockType;
using test::DecimalType;
using test::IntType;
using test::KindType;
using test::SizedType;

// The manual's rows by their first cell.
const std::map<std::string, ColumnType>& Rows() {
  // Built once, on the first call, by a lambda run in place. Later calls return the same map, and
  // the test needs that: it compares an iterator from one call of Rows() with end() from another.
  static const std::map<std::string, ColumnType> rows = [] {
    ColumnType labels = KindType(TypeKind::Enumeration);
    labels.labels = {"small", "large"};
    ColumnType f32 = KindType(TypeKind::Float);
    f32.bits = 32;
    ColumnType f64 = KindType(TypeKind::Float);
    f64.bits = 64;
    return std::map<std::string, ColumnType>{
        {"boolean", KindType(TypeKind::Boolean)},
        {"8-bit integer", IntType(8)},
        {"8-bit unsigned", IntType(8, true)},
        {"16-bit integer", IntType(16)},
        {"16-bit unsigned", IntType(16, true)},
        {"24-bit integer", IntType(24)},
        {"32-bit integer", IntType(32)},
        {"32-bit unsigned", IntType(32, true)},
        {"64-bit integer", IntType(64)},
        {"64-bit unsigned", IntType(64, true)},
        {"decimal(18,4)", DecimalType(18, 4)},
        {"decimal(38,10)", DecimalType(38, 10)},
        {"decimal(65,30)", DecimalType(65, 30)},
        {"decimal, any digits", DecimalType(0, 0)},
        {"32-bit float", f32},
        {"64-bit float", f64},
        {"text(40)", SizedType(TypeKind::Text, 40)},
        {"fixed text(10)", SizedType(TypeKind::Text, 10, true)},
        {"text(20000)", SizedType(TypeKind::Text, 20000)},
        {"text, unbounded", SizedType(TypeKind::Text, 0)},
        {"binary(16), fixed", SizedType(TypeKind::Binary, 16, true)},
        {"binary(100)", SizedType(TypeKind::Binary, 100)},
        {"binary, unbounded", SizedType(TypeKind::Binary, 0)},
        {"date", KindType(TypeKind::Date)},
        {"time(0)", ClockType(TypeKind::Time, 0)},
        {"time(6)", ClockType(TypeKind::Time, 6)},
        {"time(6) with time zone", ClockType(TypeKind::Time, 6, true)},
        {"timestamp(0)", ClockType(TypeKind::Timestamp, 0)},
        {"timestamp(3)", ClockType(TypeKind::Timestamp, 3)},
        {"timestamp(6)", ClockType(TypeKind::Timestamp, 6)},
        {"timestamp(6) with time zone", ClockType(TypeKind::Timestamp, 6, true)},
        {"interval", KindType(TypeKind::Interval)},
        {"uuid", KindType(TypeKind::Uuid)},
        {"json", KindType(TypeKind::Json)},
        {"enumeration ('small','large')", labels},
        {"other (array, full-text vector)", KindType(TypeKind::Other)},
    };
  }();
  return rows;
}

// Starts at index 1 to step over the leading bar and stores a cell only when its closing bar
// arrives, so "| date | `date` |" gives "date" and "`date`". Text after the last bar is dropped; a
// row without its closing bar comes out one cell short and fails the size check in the test.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] != '|') {
      cell += line[i];
      continue;
    }
    // Trims spaces at both ends only, keeping those inside, as in "text, unbounded". A blank cell
    // has no first character to find and becomes an empty string, so it still holds its place in
    // the row.
    const size_t first = cell.find_first_not_of(' ');
    const size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    cell.clear();
  }
  return cells;
}

TEST(ManualTypeMappingTest, EveryCellIsWhatTheServerCreates) {
  std::ifstream manual(std::string(TARLIC_SOURCE_DIR) + "/docs/manual.md");
  ASSERT_TRUE(manual) << "docs/manual.md";
  // Must follow the order of the server columns in the manual. The same order decides the numbers
  // of the notes, which are counted row by row and from left to right.
  const TServerKind columns[] = {skSQLite, skPostgreSQL, skMySQL, skInterbase, skMSSQL, skOracle};
  std::vector<std::string> notes;
  std::map<int, std::string> numbered;
  std::vector<std::string> seen;
  bool inTable = false;
  std::string line;
  while (std::getline(manual, line)) {
    // The header may occur more than once: each one opens a table again, while the notes and the
    // rows seen keep adding up.
    if (line.rfind("| Source type |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (inTable && line.rfind("|---", 0) == 0) continue;
    if (inTable && line.rfind("| ", 0) == 0) {
      const std::vector<std::string> cells = Cells(line);
      // Six servers make eight cells. The first names the type and the second is not compared.
      // This has to be an ASSERT, because the loop below indexes the cells without checking.
      ASSERT_EQ(cells.size(), 2 + std::size(columns)) << line;
      const auto row = Rows().find(cells[0]);
      ASSERT_NE(row, Rows().end()) << "a row of no known type: " << cells[0];
      seen.push_back(cells[0]);
      for (size_t c = 0; c < std::size(columns); ++c) {
        SCOPED_TRACE(cells[0] + ", column " + std::to_string(c + 3));
        std::string note;
        const std::string sql = SchemaFor(columns[c]).ColumnTypeSQL(row->second, note);
        std::string expected = "`" + sql + "`";
        // A cell with a note takes the next free number, even when its text repeats an earlier
        // one: the third note expects the type followed by " (3)".
        if (!note.empty()) {
          notes.push_back(note);
          expected += " (" + std::to_string(notes.size()) + ")";
        }
        EXPECT_EQ(cells[2 + c], expected);
      }
      continue;
    }
    // A blank line leaves the table open; any other line that is not a row closes it and is then
    // tried as a note.
    if (inTable && line.empty()) continue;
    inTable = false;
    // The notes below the table: "N. Text of the note."
    const size_t dot = line.find(". ");
    // Only digits may stand before the first ". ", and the line must end in a full stop. The
    // stored text loses both: "2. Kept as text." has 16 characters with the dot at 1, so 12
    // characters from position 3 remain, "Kept as text".
    if (!line.empty() && dot != std::string::npos && line.back() == '.' &&
        line.find_first_not_of("0123456789") == dot)
      numbered[std::stoi(line.substr(0, dot))] = line.substr(dot + 2, line.size() - dot - 3);
  }
  EXPECT_EQ(seen.size(), Rows().size()) << "rows missing from the manual's table";
  for (size_t n = 0; n < notes.size(); ++n) {
    std::string expected = notes[n];
    // The program's notes are compared with their first letter raised, as the manual writes them.
    // Only non-empty notes were collected, so index 0 exists. A number absent from the manual
    // reads as an empty string and fails the comparison.
    expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
    EXPECT_EQ(numbered[static_cast<int>(n + 1)], expected) << "note " << n + 1;
  }
}

}  // namespace
}  // namespace tarlic
