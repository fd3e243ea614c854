// The exact text forms of decimals, dates and times, and the decimal behind a double, as
// drivers that keep values as text write and read them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dataset/DateTime.h"
#include "dataset/Decimal.h"
#include "dataset/Errors.h"

namespace tarlic {
namespace {

// The string is built from the start of the buffer and the result of FormatDecimal, so the buffer
// need not end in a null. The text is copied, and the local buffer can go out of scope.
std::string Formatted(const Decimal& d) {
  char buf[kFormatBufferSize];
  return std::string(buf, FormatDecimal(d, buf));
}

// Each text is parsed and then formatted again, which pins both directions at once. Places after
// the point survive, so "+12.50" loses its sign but keeps its zero, while an exponent is folded
// into the digits: "1.5e3" comes back as "1500". Leading zeros do not count towards the 38 digits.
TEST(ValueText, DecimalTextReadsExactlyAndWritesBackTheSame) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: not a decimal
  } cases[] = {
      {"0", "0"},
      {"-0.0001", "-0.0001"},
      {"+12.50", "12.50"},
      {".5", "0.5"},
      {"5.", "5"},
      {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
      {"-1234567890123456789012345678.9012345678", "-1234567890123456789012345678.9012345678"},
      {"0.00000000000000000000000000000000000001", "0.00000000000000000000000000000000000001"},
      {"000000000000000000000000000000000000000001.5", "1.5"},
      {"1.5e3", "1500"},
      {"1.5E-3", "0.0015"},
      {"1e-45", nullptr},                                    // beyond 38 decimals
      {"123456789012345678901234567890123456789", nullptr},  // 39 digits
      {"1e38", nullptr},
      {"", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"1.2.3", nullptr},
      {"12a", nullptr},
      {" 12", nullptr},
      {"1e", nullptr},
      {"0x10", nullptr},
  };
  for (const auto& c : cases) {
    Decimal d;
    bool ok = ParseDecimal(c.text, d);
    EXPECT_EQ(ok, c.written != nullptr) << '"' << c.text << '"';
    // EXPECT_EQ above does not stop the test, so a text that parses when it should be refused
    // still gets here. Checking c.written keeps the null pointer out of the string comparison.
    if (ok && c.written) {
      EXPECT_EQ(Formatted(d), c.written) << c.text;
    }
  }
}

TEST(ValueText, ARealReadsAsTheDecimalItWasStoredFrom) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {12345678901.2345, "12345678901.2345"},
      // Every digit the double holds, not the 15 that SQLite shows: the shortest text that
      // reads back as the same double.
      {0.1 + 0.2, "0.30000000000000004"},
      {12345678901234.5678, "12345678901234.568"},  // the double is ...568359375
      {2.675, "2.675"},                             // not 2.67499999999999982236...
      {-9007199254740993.0, "-9007199254740992"},
      {1e-7, "0.0000001"},
      {1e-10, "0.0000000001"},
      {1.2e20, "120000000000000000000"},
      {1.2345678901234568e37, "12345678901234568000000000000000000000"},
      {0.0, "0"},
  };
  for (const auto& c : cases) {
    Decimal d;
    // A refused value ends the test here, so a decimal that was never filled in is not formatted.
    ASSERT_TRUE(DecimalFromReal(c.value, d)) << c.value;
    EXPECT_EQ(Formatted(d), c.expected);
  }
  // The arithmetic shortcut agrees with the text route wherever it answers.
  const double values[] = {0.1,
                           1234.5,
                           -0.0001,
                           99999999999.9999,
                           0.30000000000000004,
                           1.23456,
                           1e-10,
                           123456789012345.0,
                           5e-324};
  for (double v : values) {
    for (int32_t scale : {0, 2, 4, 10}) {
      Decimal fast, slow;
      // The shortcut may decline, and that is no failure here. For 5e-324 it has to:
      // DecimalFromReal refuses that value, so an answer at one of these scales would trip the
      // assertion below.
      if (!DecimalFromRealAtScale(v, scale, fast)) continue;
      ASSERT_TRUE(DecimalFromReal(v, slow));
      EXPECT_TRUE(fast == slow) << v << " at scale " << scale;
    }
  }
  Decimal d;
  // 1.23456 needs five places and 0.30000000000000004 needs seventeen, each one more than the
  // scale asked for. The shortcut must refuse instead of rounding.
  EXPECT_FALSE(DecimalFromRealAtScale(1.23456, 4, d));
  EXPECT_FALSE(DecimalFromRealAtScale(0.30000000000000004, 16, d));
  EXPECT_FALSE(DecimalFromReal(INFINITY, d));
  EXPECT_FALSE(DecimalFromReal(NAN, d));
  EXPECT_FALSE(DecimalFromReal(1e300, d));
  EXPECT_FALSE(DecimalFromReal(1.2345678901234567e38, d));  // 39 digits
  EXPECT_FALSE(DecimalFromReal(5e-324, d));
}

TEST(ValueText, RescalingNeverLosesDigits) {
  // The first member is the unscaled integer and the second the number of decimal places, so 15 at
  // scale 1 is 1.5.
  Decimal d{15, 1};  // 1.5
  EXPECT_TRUE(RescaleExact(d, 4));
  EXPECT_EQ(Formatted(d), "1.5000");
  EXPECT_TRUE(RescaleExact(d, 1));
  // Going from scale 4 back to 1 dropped only zeros, but scale 0 would lose the 5. The refused
  // call must leave d as it was, which the next line checks.
  EXPECT_FALSE(RescaleExact(d, 0));
  EXPECT_EQ(Formatted(d), "1.5");
  Decimal big;
  ASSERT_TRUE(ParseDecimal("1234567890123456789012345678901234567", big));
  // The value has 37 digits, and two more places would append two zeros.
  EXPECT_FALSE(RescaleExact(big, 2));  // 39 digits
  int64_t whole = 0;
  // Held in 128 bits so that multiplying by 10, subtracting 1 and negating below do not overflow.
  // The negated value is 2^63, one more than an int64_t can hold.
  const __int128 min64 = INT64_MIN;
  EXPECT_TRUE(IntegralValue(Decimal{min64 * 10, 1}, whole));
  EXPECT_EQ(whole, INT64_MIN);
  EXPECT_FALSE(IntegralValue(Decimal{(min64 - 1) * 10, 1}, whole));
  EXPECT_FALSE(IntegralValue(Decimal{-min64 * 10, 1}, whole));
  EXPECT_FALSE(IntegralValue(Decimal{15, 1}, whole));
  // This is 12345.00, and the trailing zeros are not counted.
  EXPECT_EQ(SignificantDigits(Decimal{1234500, 2}), 5);
}

TEST(ValueText, ValuesAndDriversReadDecimalsWithOneParserAndSayWhyTheyRefuse) {
  const std::string k38Zeros(38, '0');
  struct Case {
    std::string text;
    std::string written;  // as FormatDecimal writes it back
    const char* message;  // nullptr: a decimal; else what Decimal::parse says
  } cases[] = {
      {"1.50", "1.50", nullptr},
      {"-0e5", "0", nullptr},
      {"0." + std::string(37, '0') + "100", "0." + std::string(37, '0') + "1",
       nullptr},  // 40 places
      {"12x", "", "\"12x\" is not a valid decimal number"},
      {"1e+-5", "", "\"1e+-5\" is not a valid decimal number"},
      {std::string(39, '7'), "",
       "Decimal value \"777777777777777777777777777777777777777\" has more than 38 digits"},
      {"5e38", "", "Decimal value \"5e38\" does not fit 38 digits"},
      {"1e99999999999", "", "Decimal value \"1e99999999999\" does not fit 38 digits"},
      {"1e-39", "", "Decimal value \"1e-39\" has more than 38 decimal places"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Decimal d;
    const bool ok = ParseDecimal(c.text, d);
    EXPECT_EQ(ok, c.message == nullptr);
    if (ok) {
      EXPECT_EQ(Formatted(d), c.written);
      // Decimal::parse accepts surrounding blanks, whereas ParseDecimal refuses " 12" in the first
      // test.
      EXPECT_TRUE(Decimal::parse(" " + c.text + " ") == d);
      EXPECT_EQ(Decimal::parse(c.text).scale, d.scale);
      continue;
    }
    try {
      // Reaching the line after this call means nothing was thrown, which is recorded as a
      // failure. The exception is caught by hand because its exact message is compared too.
      Decimal::parse(c.text);
      ADD_FAILURE() << "read as a decimal";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Zero with more places than a decimal holds keeps as many as it can.
  Decimal zero;
  ASSERT_TRUE(ParseDecimal("0." + k38Zeros + "00", zero));
  EXPECT_EQ(zero.scale, 38);
}

TEST(ValueText, DatesAndTimesUseIsoText) {
  char buf[kFormatBufferSize];
  EXPECT_EQ(std::string(buf, FormatDate(Date{987, 3, 4}, buf)), "0987-03-04");
  // A zero fraction is left out entirely; any other is written with six digits, so 1 becomes
  // ".000001" and 450000 keeps its trailing zeros.
  EXPECT_EQ(std::string(buf, FormatTime(Time{7, 8, 9, 0}, buf)), "07:08:09");
  EXPECT_EQ(std::string(buf, FormatTime(Time{23, 59, 59, 1}, buf)), "23:59:59.000001");
  EXPECT_EQ(
      std::string(buf, FormatTimestamp(Timestamp{Date{2024, 2, 29}, Time{1, 2, 3, 450000}}, buf)),
      "2024-02-29 01:02:03.450000");
  // The text of a value in a log and the text a driver stores are the same.
  for (const Date& date : {Date{1, 1, 1}, Date{9999, 12, 31}, Date{0, 1, 1}, Date{-1, 2, 3},
                           Date{-44, 3, 15}, Date{12345, 1, 1}})
    EXPECT_EQ(std::string(buf, FormatDate(date, buf)), date.toString());
  // The loop above only shows that both routes agree, so this pins the text itself: the minus sign
  // takes one of the four year positions.
  EXPECT_EQ((Date{-1, 2, 3}).toString(), "-001-02-03");
}

}  // namespace
}  // namespace tarlic
