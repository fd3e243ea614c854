/*
 * Converts dates and times between text, calendar fields and plain counts of days or microseconds.
 * The parsers trim the text, then pass one position through helpers that check and consume it
 * piece by piece, and they accept it only if that position ends at the end of the text. The
 * formatters write straight into the caller's buffer and return a length without adding a
 * terminator; the toString methods wrap them with a local buffer. Nothing is shared between calls
 * but a constant table of month lengths.
 */
#include "dataset/DateTime.h"

#include <charconv>

#include "util/Strings.h"

namespace tarlic {
namespace {

// Civil calendar <-> day count, after H. Hinnant's public-domain algorithms; proleptic
// Gregorian, valid far beyond years 1..9999.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so a leap day is the last day of its year and the month lengths
  // follow one linear formula. 1970-01-01 becomes year 1969, day 306, which makes 719468 days, and
  // the final subtraction turns that into 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// ---- reading ----

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t count, int& out) {
  // On failure neither `pos` nor `out` has changed.
  if (pos + count > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += count;
  out = v;
  return true;
}

bool DatePart(std::string_view s, size_t& pos, Date& out) {
  int y = 0, m = 0, d = 0;
  // The bounds test must come before `s[pos++]`, since the text may end right after the digits.
  if (!Digits(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-') return false;
  if (!Digits(s, pos, 2, m) || pos >= s.size() || s[pos++] != '-') return false;
  if (!Digits(s, pos, 2, d)) return false;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  out.year = y;
  out.month = static_cast<uint8_t>(m);
  out.day = static_cast<uint8_t>(d);
  return true;
}

bool TimePart(std::string_view s, size_t& pos, Time& out) {
  int h = 0, n = 0, sec = 0;
  if (!Digits(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':') return false;
  if (!Digits(s, pos, 2, n)) return false;
  uint32_t micros = 0;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!Digits(s, pos, 2, sec)) return false;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      size_t count = 0;
      for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, ++count) {
        const int digit = s[pos] - '0';
        // Digits past the sixth pass only as zeros: ".1234560" reads as 123456, ".1234561" is
        // refused.
        if (count < 6)
          micros = micros * 10 + static_cast<uint32_t>(digit);
        else if (digit != 0)
          return false;  // below a microsecond: would be lost
      }
      if (count == 0) return false;
      // Scales a short fraction up to microseconds: ".5" gives 5, then 500000.
      for (; count < 6; ++count) micros *= 10;
    }
  }
  // Leap seconds and 24:00 are refused, before `out` is touched.
  if (h > 23 || n > 59 || sec > 59) return false;
  out.hour = static_cast<uint8_t>(h);
  out.minute = static_cast<uint8_t>(n);
  out.second = static_cast<uint8_t>(sec);
  out.microsecond = micros;
  return true;
}

// ---- writing ----

char* Write2(char* p, unsigned v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

// Four digits at least, as printf's "%04d" writes a year: "0987", "-001", "12345".
char* WriteYear(char* p, int32_t year) {
  if (year >= 0 && year <= 9999) {
    p = Write2(p, static_cast<unsigned>(year / 100));
    return Write2(p, static_cast<unsigned>(year % 100));
  }
  if (year < 0 && year > -1000) {
    *p++ = '-';
    const auto v = static_cast<unsigned>(-year);
    *p++ = static_cast<char>('0' + v / 100);
    return Write2(p, v % 100);
  }
  // The longest int32_t text has 11 characters, so the conversion cannot run out of its 12.
  return std::to_chars(p, p + 12, year).ptr;
}

}  // namespace

// Returns 0 for a month outside 1..12. 1900 is not a leap year, 2000 is.
int DaysInMonth(int32_t year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// ---- Date, Time, Timestamp ----

int64_t Date::toDays() const {
  return DaysFromCivil(year, month, day);
}

Date Date::fromDays(int64_t days) {
  days += 719468;
  // Division truncates toward zero, so negative counts are shifted first to round down; `doe` then
  // stays within 0..146096.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives 145999 /
  // 365 = 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  Date r;
  // January and February belong to the following calendar year.
  r.year = static_cast<int32_t>(y + (m <= 2));
  r.month = static_cast<uint8_t>(m);
  r.day = static_cast<uint8_t>(d);
  return r;
}

std::string Date::toString() const {
  char text[kFormatBufferSize];
  return std::string(text, FormatDate(*this, text));
}

int64_t Time::toMicros() const {
  return ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond;
}

Time Time::fromMicros(int64_t micros) {
  constexpr int64_t kDay = 86400LL * 1000000;
  // Wraps any count into one day: -1 becomes 23:59:59.999999.
  micros %= kDay;
  if (micros < 0) micros += kDay;
  Time t;
  t.microsecond = static_cast<uint32_t>(micros % 1000000);
  int64_t secs = micros / 1000000;
  t.second = static_cast<uint8_t>(secs % 60);
  secs /= 60;
  t.minute = static_cast<uint8_t>(secs % 60);
  t.hour = static_cast<uint8_t>(secs / 60);
  return t;
}

std::string Time::toString() const {
  char text[kFormatBufferSize];
  return std::string(text, FormatTime(*this, text));
}

std::string Timestamp::toString() const {
  char text[kFormatBufferSize];
  return std::string(text, FormatTimestamp(*this, text));
}

// ---- text ----

bool ParseDateText(std::string_view text, Date& out) {
  text = Trim(text);
  size_t pos = 0;
  return DatePart(text, pos, out) && pos == text.size();
}

bool ParseTimeText(std::string_view text, Time& out) {
  text = Trim(text);
  size_t pos = 0;
  return TimePart(text, pos, out) && pos == text.size();
}

bool ParseTimestampText(std::string_view text, Timestamp& out) {
  text = Trim(text);
  size_t pos = 0;
  if (!DatePart(text, pos, out.date)) return false;
  // Clears a time left in a reused `out`, so that a date alone reads as midnight.
  out.time = Time{};
  if (pos == text.size()) return true;
  if (text[pos] != ' ' && text[pos] != 'T') return false;
  ++pos;
  return TimePart(text, pos, out.time) && pos == text.size();
}

size_t FormatDate(const Date& value, char* out) {
  char* p = WriteYear(out, value.year);
  *p++ = '-';
  p = Write2(p, value.month);
  *p++ = '-';
  p = Write2(p, value.day);
  return static_cast<size_t>(p - out);
}

size_t FormatTime(const Time& value, char* out) {
  char* p = Write2(out, value.hour);
  *p++ = ':';
  p = Write2(p, value.minute);
  *p++ = ':';
  p = Write2(p, value.second);
  if (value.microsecond != 0) {
    *p++ = '.';
    // Filled from the right to keep leading zeros: 1500 is written as ".001500".
    uint32_t f = value.microsecond;
    for (int i = 5; i >= 0; --i) {
      p[i] = static_cast<char>('0' + f % 10);
      f /= 10;
    }
    p += 6;
  }
  return static_cast<size_t>(p - out);
}

size_t FormatTimestamp(const Timestamp& value, char* out) {
  size_t n = FormatDate(value.date, out);
  out[n++] = ' ';
  return n + FormatTime(value.time, out + n);
}

}  // namespace tarlic
