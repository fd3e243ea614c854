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

#include "dialect/TableSchema.h"

namespace tarlic {
namespace {

ColumnType Type(TypeKind kind) {
  ColumnType type;
  type.kind = kind;
  return type;
}
ColumnType Int(int bits, bool isUnsigned = false) {
  ColumnType type = Type(TypeKind::Integer);
  type.bits = bits;
  type.isUnsigned = isUnsigned;
  return type;
}
ColumnType Dec(int precision, int scale) {
  ColumnType type = Type(TypeKind::Decimal);
  type.precision = precision;
  type.scale = scale;
  return type;
}
ColumnType Sized(TypeKind kind, int64_t length, bool fixed = false) {
  ColumnType type = Type(kind);
  type.length = length;
  type.fixed = fixed;
  return type;
}
ColumnType Clock(TypeKind kind, int fraction, bool withTimeZone = false) {
  ColumnType type = Type(kind);
  type.fraction = fraction;
  type.withTimeZone = withTimeZone;
  return type;
}

// The manual's rows by their first cell.
const std::map<std::string, ColumnType>& Rows() {
  static const std::map<std::string, ColumnType> rows = [] {
    ColumnType labels = Type(TypeKind::Enumeration);
    labels.labels = {"small", "large"};
    ColumnType f32 = Type(TypeKind::Float);
    f32.bits = 32;
    ColumnType f64 = Type(TypeKind::Float);
    f64.bits = 64;
    return std::map<std::string, ColumnType>{
        {"boolean", Type(TypeKind::Boolean)},
        {"8-bit integer", Int(8)},
        {"8-bit unsigned", Int(8, true)},
        {"16-bit integer", Int(16)},
        {"16-bit unsigned", Int(16, true)},
        {"24-bit integer", Int(24)},
        {"32-bit integer", Int(32)},
        {"32-bit unsigned", Int(32, true)},
        {"64-bit integer", Int(64)},
        {"64-bit unsigned", Int(64, true)},
        {"decimal(18,4)", Dec(18, 4)},
        {"decimal(38,10)", Dec(38, 10)},
        {"decimal(65,30)", Dec(65, 30)},
        {"decimal, any digits", Dec(0, 0)},
        {"32-bit float", f32},
        {"64-bit float", f64},
        {"text(40)", Sized(TypeKind::Text, 40)},
        {"fixed text(10)", Sized(TypeKind::Text, 10, true)},
        {"text(20000)", Sized(TypeKind::Text, 20000)},
        {"text, unbounded", Sized(TypeKind::Text, 0)},
        {"binary(16), fixed", Sized(TypeKind::Binary, 16, true)},
        {"binary(100)", Sized(TypeKind::Binary, 100)},
        {"binary, unbounded", Sized(TypeKind::Binary, 0)},
        {"date", Type(TypeKind::Date)},
        {"time(0)", Clock(TypeKind::Time, 0)},
        {"time(6)", Clock(TypeKind::Time, 6)},
        {"time(6) with time zone", Clock(TypeKind::Time, 6, true)},
        {"timestamp(0)", Clock(TypeKind::Timestamp, 0)},
        {"timestamp(3)", Clock(TypeKind::Timestamp, 3)},
        {"timestamp(6)", Clock(TypeKind::Timestamp, 6)},
        {"timestamp(6) with time zone", Clock(TypeKind::Timestamp, 6, true)},
        {"interval", Type(TypeKind::Interval)},
        {"uuid", Type(TypeKind::Uuid)},
        {"json", Type(TypeKind::Json)},
        {"enumeration ('small','large')", labels},
        {"other (array, full-text vector)", Type(TypeKind::Other)},
    };
  }();
  return rows;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] != '|') {
      cell += line[i];
      continue;
    }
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
  const TServerKind columns[] = {skSQLite, skPostgreSQL, skMySQL, skInterbase, skMSSQL, skOracle};
  std::vector<std::string> notes;
  std::map<int, std::string> numbered;
  std::vector<std::string> seen;
  bool inTable = false;
  std::string line;
  while (std::getline(manual, line)) {
    if (line.rfind("| Source type |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (inTable && line.rfind("|---", 0) == 0) continue;
    if (inTable && line.rfind("| ", 0) == 0) {
      const std::vector<std::string> cells = Cells(line);
      ASSERT_EQ(cells.size(), 2 + std::size(columns)) << line;
      const auto row = Rows().find(cells[0]);
      ASSERT_NE(row, Rows().end()) << "a row of no known type: " << cells[0];
      seen.push_back(cells[0]);
      for (size_t c = 0; c < std::size(columns); ++c) {
        SCOPED_TRACE(cells[0] + ", column " + std::to_string(c + 3));
        std::string note;
        const std::string sql = SchemaFor(columns[c]).ColumnTypeSQL(row->second, note);
        std::string expected = "`" + sql + "`";
        if (!note.empty()) {
          notes.push_back(note);
          expected += " (" + std::to_string(notes.size()) + ")";
        }
        EXPECT_EQ(cells[2 + c], expected);
      }
      continue;
    }
    if (inTable && line.empty()) continue;
    inTable = false;
    // The notes below the table: "N. Text of the note."
    const size_t dot = line.find(". ");
    if (!line.empty() && dot != std::string::npos && line.back() == '.' &&
        line.find_first_not_of("0123456789") == dot)
      numbered[std::stoi(line.substr(0, dot))] = line.substr(dot + 2, line.size() - dot - 3);
  }
  EXPECT_EQ(seen.size(), Rows().size()) << "rows missing from the manual's table";
  for (size_t n = 0; n < notes.size(); ++n) {
    std::string expected = notes[n];
    expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
    EXPECT_EQ(numbered[static_cast<int>(n + 1)], expected) << "note " << n + 1;
  }
}

}  // namespace
}  // namespace tarlic
