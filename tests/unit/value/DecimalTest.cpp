/*
 * Checks a decimal made of a 128-bit integer and a count of fraction digits, limited to 38 digits.
 * Parsing keeps the written scale, so "-1.50" prints back with its zero, while equality compares
 * the numeric value and ignores the scale. Operations that would lose digits or pass the limit
 * throw ConversionError. Equality has to give an answer even where bringing both sides to one
 * scale would overflow.
 */
#include <gtest/gtest.h>

#include <string>

#include "dataset/Errors.h"
#include "dataset/Value.h"

namespace tarlic {
namespace {

// The value is unscaled divided by ten to the scale: Dec(150, 2) is 1.50.
Decimal Dec(__int128 unscaled, int32_t scale) {
  return Decimal{unscaled, scale};
}

const std::string k38Nines(38, '9');

// An exponent shifts the scale: "1.5E-2" has one fraction digit plus two, hence scale 3. For "1e3"
// the scale would fall below zero, so the digits grow to 1000 and the scale stays 0.
TEST(DecimalTest, ParseAndPrintKeepScaleAndDigits) {
  struct Case {
    std::string text;
    std::string printed;
    int32_t scale;
  } cases[] = {
      {"0", "0", 0},
      {"-1.50", "-1.50", 2},
      {"123.4500", "123.4500", 4},
      {".5", "0.5", 1},
      {"-0.001", "-0.001", 3},
      {" +7 ", "7", 0},
      {"1e3", "1000", 0},
      {"1.5E-2", "0.015", 3},
      {"00012.30", "12.30", 2},
      {"999999999999999999", "999999999999999999", 0},  // 18 digits, the BIGINT range
      {"-922337203685477.5808", "-922337203685477.5808", 4},
      {k38Nines, k38Nines, 0},
      {"-0." + k38Nines, "-0." + k38Nines, 38},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Decimal d = Decimal::parse(c.text);
    EXPECT_EQ(d.scale, c.scale);
    EXPECT_EQ(d.toString(), c.printed);
    EXPECT_EQ(Decimal::parse(d.toString()), d);
  }
}

// "1e38" needs 39 digits, and the last text needs scale 39 although its only significant digit is
// 1.
TEST(DecimalTest, ParseRefusesWhatIsNotANumberOrDoesNotFit) {
  const std::string tooLong(39, '9');
  for (const std::string& text :
       {std::string(""), std::string("abc"), std::string("1.2.3"), std::string("--1"),
        std::string("1e"), std::string("1x"), std::string("."), std::string("-"), tooLong,
        std::string("1e38"), std::string("0.") + std::string(38, '0') + "1"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Decimal::parse(text), ConversionError);
  }
}

// Narrowing is allowed while the dropped digits are zeros: 1.50 goes to 1.5, but 1.55 does not.
// Widening 38 nines by one place would need a 39th digit.
TEST(DecimalTest, RescaleWidensExactlyAndRefusesToLoseDigits) {
  EXPECT_EQ(Dec(15, 1).rescaled(3).unscaled, 1500);
  EXPECT_EQ(Dec(150, 2).rescaled(1).unscaled, 15);
  EXPECT_EQ(Dec(-150, 2).rescaled(1).toString(), "-1.5");
  EXPECT_THROW(Dec(-150, 2).rescaled(0), ConversionError);
  EXPECT_THROW(Dec(155, 2).rescaled(1), ConversionError);
  EXPECT_THROW(Decimal::parse(k38Nines).rescaled(1), ConversionError);
  EXPECT_THROW(Dec(1, 0).rescaled(39), ConversionError);
  EXPECT_THROW(Dec(1, 0).rescaled(-1), ConversionError);
}

TEST(DecimalTest, EqualityIsNumericAcrossScales) {
  EXPECT_EQ(Dec(150, 2), Dec(15, 1));
  EXPECT_EQ(Dec(0, 5), Dec(0, 0));
  EXPECT_NE(Dec(-15, 1), Dec(15, 1));
  EXPECT_NE(Dec(151, 2), Dec(15, 1));
  // Widening 38 digits would overflow; equality must still answer correctly.
  EXPECT_NE(Decimal::parse(k38Nines), Dec(1, 10));
  EXPECT_EQ(Decimal::parse("-12345678901234567890.5"), Decimal::parse("-12345678901234567890.50"));
}

// These pairs sit at the limit, where widening the shorter side by one digit just fits. In the
// "ten times as much" case both sides have the same digits and differ in scale alone, so comparing
// digits would wrongly call them equal.
TEST(DecimalTest, EqualityAcrossScalesNearThirtyEightDigits) {
  const std::string k37 = "1234567890123456789012345678901234567";
  const std::string k36Zeros(36, '0');
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {k37, k37 + ".0", true},  // 37 and 38 digits
      {"-" + k37, "-" + k37 + ".0", true},
      {"0.1", "0.1" + k36Zeros + "0", true},  // scale 1 and scale 38
      {"9999999999999999999.999999999999999999", "9999999999999999999.9999999999999999990", true},
      {"-0." + k36Zeros + "9", "-0." + k36Zeros + "90", true},  // scale 37 and scale 38
      {k37, k37 + ".1", false},
      {k37 + "0", k37 + ".0", false},  // ten times as much
      {"0.1", "0.1" + k36Zeros + "1", false},
      {"-" + k37, k37 + ".0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + (c.equal ? " = " : " != ") + c.b);
    const Decimal a = Decimal::parse(c.a), b = Decimal::parse(c.b);
    // Guards the table itself: with equal scales a pair would not exercise the rescaling at all.
    ASSERT_NE(a.scale, b.scale);
    EXPECT_EQ(a == b, c.equal);
    // Either operand may be the one with the smaller scale, so both orders are tried.
    EXPECT_EQ(b == a, c.equal);
  }
}

}  // namespace
}  // namespace tarlic
