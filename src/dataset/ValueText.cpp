#include "dataset/ValueText.h"

#include "util/Strings.h"

namespace tarlic {

namespace {

// Reads exactly `count` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t count, int& out) {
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
        if (count < 6)
          micros = micros * 10 + static_cast<uint32_t>(digit);
        else if (digit != 0)
          return false;  // below a microsecond: would be lost
      }
      if (count == 0) return false;
      for (; count < 6; ++count) micros *= 10;
    }
  }
  if (h > 23 || n > 59 || sec > 59) return false;
  out.hour = static_cast<uint8_t>(h);
  out.minute = static_cast<uint8_t>(n);
  out.second = static_cast<uint8_t>(sec);
  out.microsecond = micros;
  return true;
}

}  // namespace

int DaysInMonth(int32_t year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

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
  out.time = Time{};
  if (pos == text.size()) return true;
  if (text[pos] != ' ' && text[pos] != 'T') return false;
  ++pos;
  return TimePart(text, pos, out.time) && pos == text.size();
}

}  // namespace tarlic
