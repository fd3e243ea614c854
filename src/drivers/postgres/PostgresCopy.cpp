/*
 * Turns a plain insert into a binary COPY and its parameter rows into the bytes that COPY reads.
 * CopyCommandForInsert reads the SQL text and gives the COPY command, or an empty string when the
 * text has any other form. CopyRows then encodes one row at a time into a single buffer and
 * remembers where each row ends, so that any run of rows can be cut out and framed by the header
 * and trailer. When the server refuses a run, CopyFailedRow finds the offending row in the error's
 * context.
 */
#include "drivers/postgres/PostgresCopy.h"

#include <cstdint>
#include <cstdlib>

#include "dataset/Decimal.h"
#include "drivers/postgres/PostgresWire.h"

namespace tarlic::driver::postgres {
namespace {

// ---- the insert text ----

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool IsNameStart(char c) {
  // Bytes from 0x80 up let UTF-8 names pass unquoted; the cast matters because a plain char may be
  // signed.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsNamePart(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Walks the text of an insert; any step that does not find what it wants fails the whole
// reading, so that only the plain form passes.
class InsertReader {
 public:
  // Only a view is kept, so the text must outlive the reader and the names it returns.
  explicit InsertReader(std::string_view sql) : s_(sql) {}

  bool atEnd() {
    skipBlanks();
    if (i_ < s_.size() && s_[i_] == ';') {
      ++i_;
      skipBlanks();
    }
    // A single closing semicolon is accepted; anything after it, such as a second statement, makes
    // the reading fail.
    return ok_ && i_ == s_.size();
  }
  bool ok() const { return ok_; }

  // The word must be given in lower case, as only the text's letters are folded.
  void keyword(std::string_view word) {
    skipBlanks();
    if (!ok_ || s_.size() - i_ < word.size()) return fail();
    for (size_t k = 0; k < word.size(); ++k) {
      char c = s_[i_ + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[k]) return fail();
    }
    // The word must end here: "intox" is not "into" followed by a name.
    if (i_ + word.size() < s_.size() && IsNamePart(s_[i_ + word.size()])) return fail();
    i_ += word.size();
  }

  // A mismatch is not a failure, so callers can use this to test for an optional comma or dot;
  // after a failure it returns false, which also ends their loops.
  bool punct(char c) {
    skipBlanks();
    if (ok_ && i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!punct(c)) fail();
  }

  // A name, dotted or not, quoted or not, exactly as written.
  std::string_view name() {
    skipBlanks();
    const size_t start = i_;
    size_t end = i_;
    do {
      skipBlanks();
      if (!ok_ || i_ >= s_.size()) {
        fail();
        return {};
      }
      if (s_[i_] == '"') {
        ++i_;
        for (;;) {
          if (i_ >= s_.size()) {
            fail();
            return {};
          }
          if (s_[i_++] != '"') continue;
          // A doubled quote stands for one quote inside the name, so the name goes on.
          if (i_ < s_.size() && s_[i_] == '"') {
            ++i_;
            continue;
          }
          break;
        }
      } else if (IsNameStart(s_[i_])) {
        while (i_ < s_.size() && IsNamePart(s_[i_])) ++i_;
      } else {
        fail();
        return {};
      }
      // Taken before looking for a dot, since that look skips blanks: "t (" yields "t", not "t ".
      end = i_;
    } while (punct('.'));
    return s_.substr(start, end - start);
  }

 private:
  void fail() { ok_ = false; }
  void skipBlanks() {
    while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
    // A comment could hide anything; such a text takes the general path.
    if (i_ + 1 < s_.size() &&
        ((s_[i_] == '-' && s_[i_ + 1] == '-') || (s_[i_] == '/' && s_[i_ + 1] == '*')))
      fail();
  }

  std::string_view s_;
  size_t i_ = 0;
  // Once false it stays false, so callers may run several steps and check once at the end.
  bool ok_ = true;
};

// ---- binary COPY ----

// numeric's binary form: digit count, weight (in base 10000), sign, display scale, then
// the base-10000 digits, the decimal point falling between two of them.
void AppendNumeric(std::string& out, const Decimal& d) {
  const bool negative = d.unscaled < 0;
  // Negating after the cast to unsigned keeps the most negative value from overflowing.
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(d.unscaled)
                                         : static_cast<unsigned __int128>(d.unscaled);
  char digits[48];
  int count = 0;
  while (magnitude != 0) {
    digits[count++] = static_cast<char>(magnitude % 10);
    magnitude /= 10;
  }
  // digits[k] is the digit of 10^(k - scale).
  const int scale = d.scale;
  // For -123.45 (unscaled -12345, scale 2) there are 3 integer digits, hence one integer group and
  // one fraction group. Groups align on the decimal point: they become 123 and 4500, the fraction
  // being padded on the right.
  const int intDigits = count > scale ? count - scale : 0;
  const int intGroups = (intDigits + 3) / 4;
  const int fracGroups = (scale + 3) / 4;
  uint16_t groups[24] = {};
  static constexpr uint16_t kPower[4] = {1, 10, 100, 1000};
  for (int k = 0; k < count; ++k) {
    const int e = k - scale;
    int g;
    uint16_t factor;
    if (e >= 0) {
      g = intGroups - 1 - e / 4;
      factor = kPower[e % 4];
    } else {
      const int f = -e - 1;
      g = intGroups + f / 4;
      factor = kPower[3 - f % 4];
    }
    groups[g] = static_cast<uint16_t>(groups[g] + digits[k] * factor);
  }
  int first = 0, last = intGroups + fracGroups;
  int weight = intGroups - 1;
  // Each leading zero group dropped lowers the weight. 0.00005 starts as groups 0 and 5000 with
  // weight -1, and is sent as 5000 alone with weight -2.
  while (first < last && groups[first] == 0) {
    ++first;
    --weight;
  }
  while (last > first && groups[last - 1] == 0) --last;
  // Zero has no digit groups, weight 0 and a positive sign; its scale is still sent, so 0.00 keeps
  // two decimals.
  if (first == last) weight = 0;
  // The field's length: four 16-bit header values and two bytes per group, so 12 for -123.45.
  Append32(out, static_cast<uint32_t>(8 + 2 * (last - first)));
  Append16(out, static_cast<uint16_t>(last - first));
  Append16(out, static_cast<uint16_t>(static_cast<int16_t>(weight)));
  Append16(out, first == last || !negative ? 0x0000 : 0x4000);
  Append16(out, static_cast<uint16_t>(scale));
  for (int g = first; g < last; ++g) Append16(out, groups[g]);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 16 bytes of "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" or of 32 hex digits; false for any
// other spelling, which the server then reads by itself.
bool ReadUuid(std::string_view text, unsigned char* out) {
  const bool dashed = text.size() == 36;
  if (!dashed && text.size() != 32) return false;
  size_t i = 0;
  for (int b = 0; b < 16; ++b) {
    // Dashes are allowed only at these places; anywhere else HexValue rejects them. The size check
    // above keeps every index within the text.
    if (dashed && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return false;
      ++i;
    }
    const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[b] = static_cast<unsigned char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool AppendField(std::string& out, const ParamSlot& slot) {
  if (!slot.value) {
    // A length of -1 marks null and no bytes follow; an empty string has length 0 instead.
    Append32(out, 0xFFFFFFFFu);
    return true;
  }
  const std::string_view data(slot.value, static_cast<size_t>(slot.length));
  if (slot.format == 1) {
    // The binary form of a parameter is the binary form COPY reads.
    Append32(out, static_cast<uint32_t>(data.size()));
    out += data;
    return true;
  }
  // From here the value is text. Only types whose binary form is made here from text are taken;
  // others, such as integers, must already come in binary.
  switch (slot.type) {
    case oid::kText:
    case oid::kVarchar:
    case oid::kBpchar:
    case oid::kJson:
      Append32(out, static_cast<uint32_t>(data.size()));
      out += data;
      return true;
    case oid::kJsonb:
      Append32(out, static_cast<uint32_t>(data.size() + 1));
      out += '\1';  // the version of jsonb's binary form
      out += data;
      return true;
    case oid::kNumeric: {
      Decimal d;
      if (!ParseDecimal(data, d)) return false;
      AppendNumeric(out, d);
      return true;
    }
    case oid::kUuid: {
      unsigned char bytes[16];
      if (!ReadUuid(data, bytes)) return false;
      Append32(out, 16);
      out.append(reinterpret_cast<const char*>(bytes), 16);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// For example, "insert into t (a, b) values (?, ?)" gives "copy t (a, b) from stdin (format
// binary)". The table's name is set only on success, written as in the insert.
std::string CopyCommandForInsert(std::string_view sql, std::string* table) {
  InsertReader r(sql);
  r.keyword("insert");
  r.keyword("into");
  const std::string_view name = r.name();
  std::string command = "copy ";
  command += name;
  command += " (";
  r.expect('(');
  size_t columns = 0;
  do {
    const std::string_view column = r.name();
    if (!r.ok()) return {};
    if (columns++ > 0) command += ", ";
    command += column;
  } while (r.punct(','));
  r.expect(')');
  r.keyword("values");
  r.expect('(');
  size_t values = 0;
  do {
    r.expect('?');
    ++values;
  } while (r.ok() && r.punct(','));
  r.expect(')');
  // Every value is a bare placeholder, so equal counts pair the parameters with the columns in
  // order.
  if (!r.atEnd() || values != columns) return {};
  command += ") from stdin (format binary)";
  if (table) table->assign(name);
  return command;
}

// Wider than the text cases of AppendField: a type accepted here can still have a row refused by
// add, depending on how its value is given.
bool CopyRows::Loads(Oid type) {
  switch (type) {
    case oid::kBool:
    case oid::kInt2:
    case oid::kInt4:
    case oid::kInt8:
    case oid::kFloat4:
    case oid::kFloat8:
    case oid::kNumeric:
    case oid::kDate:
    case oid::kTime:
    case oid::kTimestamp:
    case oid::kTimestamptz:
    case oid::kBytea:
    case oid::kUuid:
    case oid::kText:
    case oid::kVarchar:
    case oid::kBpchar:
    case oid::kJson:
    case oid::kJsonb:
      return true;
    default:
      return false;
  }
}

void CopyRows::clear() {
  bytes_.clear();
  ends_.clear();
}

bool CopyRows::add(std::span<const ParamSlot> slots) {
  const size_t start = bytes_.size();
  Append16(bytes_, static_cast<uint16_t>(slots.size()));
  for (const ParamSlot& slot : slots) {
    if (!AppendField(bytes_, slot)) {
      // Cuts off the fields already written, so a refused row leaves no trace and the rows before
      // it stay usable.
      bytes_.resize(start);
      return false;
    }
  }
  ends_.push_back(bytes_.size());
  return true;
}

// Rows from first up to but not including last. With rows ending at 10, 25 and 40, rows(1, 3) is
// the 30 bytes from 10 to 40. The view holds only until the buffer changes.
std::string_view CopyRows::rows(size_t first, size_t last) const {
  if (first >= last) return {};
  const size_t begin = offset(first);
  return std::string_view(bytes_).substr(begin, ends_[last - 1] - begin);
}

std::string_view CopyRows::header() {
  // Signature, flags (no OIDs), length of the header extension.
  static constexpr char kHeader[] = "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0";
  // The length is explicit because the header contains zero bytes: 11 of signature, 4 of flags and
  // 4 of extension length.
  return std::string_view(kHeader, 19);
}

std::string_view CopyRows::trailer() {
  // A field count of -1, standing where the next row's count would be, ends the data.
  return std::string_view("\377\377", 2);
}

long CopyFailedRow(const PGresult* result) {
  const char* context = result ? PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr;
  if (!context) return -1;
  // The innermost line that names the COPY; a trigger's context comes before it.
  const std::string_view text(context);
  size_t at = 0;
  while ((at = text.find("COPY ", at)) != std::string_view::npos) {
    if (at == 0 || text[at - 1] == '\n') {
      const size_t line = text.find(", line ", at);
      const size_t end = text.find('\n', at);
      // The line number must belong to the same context line; without a further line break, end is
      // npos and the test still holds.
      if (line != std::string_view::npos && line < end) {
        const char* digits = text.data() + line + 7;
        char* stop = nullptr;
        const long n = std::strtol(digits, &stop, 10);
        if (stop != digits && n >= 1) return n - 1;
      }
    }
    at += 5;
  }
  return -1;
}

}  // namespace tarlic::driver::postgres
