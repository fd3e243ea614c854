/*
 * Checks how a typed value is read as another type. A reading either gives the exact content or
 * throws ConversionError; it does not round, truncate or wrap. Null is the exception for text,
 * where it reads as empty, and it throws for the other readings. Equality is stricter than the
 * readings: the types must match first, and then the content. The last test covers the lookup of
 * connection properties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Values.h"
#include "dataset/Driver.h"
#include "dataset/Errors.h"
#include "dataset/Value.h"

namespace tarlic {
namespace {

using test::Dbl;
using test::Dec;
using test::Int;
using test::Text;

Value Ts(const Timestamp& t) {
  Value v;
  v.setTimestamp(t);
  return v;
}

// A fraction is accepted when it is zero, so "12.000" reads as 12 and 10.01 throws. 1e19 lies
// above the 64-bit maximum of about 9.22e18, and 9223372036854775808 is one past it.
TEST(ValueTest, IntegerReadingsRefuseToDropFractionsOrOverflow) {
  EXPECT_EQ(Dbl(2.0).asInt(), 2);
  EXPECT_EQ(Dec("10.00").asInt(), 10);
  EXPECT_EQ(Text(" -42 ").asInt(), -42);
  EXPECT_EQ(Text("+7").asInt(), 7);
  EXPECT_EQ(Text("12.000").asInt(), 12);
  EXPECT_EQ(Text("9223372036854775807").asInt(), std::numeric_limits<int64_t>::max());
  for (const Value& v :
       {Dbl(2.5), Dbl(1e19), Dbl(std::nan("")), Dec("10.01"), Dec("9223372036854775808"),
        Text("4.2"), Text("abc"), Text(""), Text("9223372036854775808"), Value()}) {
    SCOPED_TRACE(v.asText());
    EXPECT_THROW(v.asInt(), ConversionError);
  }
}

// The double 0.1 becomes the decimal 0.1, not the long expansion of its binary form. Infinity has
// no decimal form and throws.
TEST(ValueTest, DecimalReadingsStayExact) {
  EXPECT_EQ(Dbl(0.1).asDecimal().toString(), "0.1");
  EXPECT_EQ(Dbl(-1234.5678).asDecimal().toString(), "-1234.5678");
  EXPECT_EQ(Int(std::numeric_limits<int64_t>::min()).asDecimal().toString(),
            "-9223372036854775808");
  EXPECT_EQ(Text("123456789012345678.12").asDecimal().toString(), "123456789012345678.12");
  EXPECT_DOUBLE_EQ(Dec("1234.5678").asDouble(), 1234.5678);
  EXPECT_EQ(Dec("0.1").asDouble(), 0.1);  // correctly rounded, not 1/10 computed
  EXPECT_THROW(Dbl(INFINITY).asDecimal(), ConversionError);
  EXPECT_THROW(Text("1,5").asDecimal(), ConversionError);
  EXPECT_THROW(Text("1.5x").asDouble(), ConversionError);
}

// A timestamp reads as a date at exact midnight; a single microsecond is enough to refuse it.
TEST(ValueTest, DateReadingsNeverDropATimeOfDay) {
  EXPECT_EQ(Text("1812-09-07").asDate(), (Date{1812, 9, 7}));
  EXPECT_EQ(Ts({{1812, 9, 7}, {}}).asDate(), (Date{1812, 9, 7}));
  EXPECT_THROW(Ts({{1812, 9, 7}, {0, 0, 0, 1}}).asDate(), ConversionError);
  EXPECT_THROW(Text("2023-02-29").asDate(), ConversionError);
  Value date;
  date.setDate({1, 1, 1});
  EXPECT_EQ(date.asTimestamp(), (Timestamp{{1, 1, 1}, {}}));
  // The fraction is read by place value, so .25 is 250000 microseconds and not 25.
  EXPECT_EQ(Text("1900-01-01 12:30:00.25").asTimestamp(),
            (Timestamp{{1900, 1, 1}, {12, 30, 0, 250000}}));
  EXPECT_EQ(Text("12:30:01").asTime(), (Time{12, 30, 1, 0}));
  EXPECT_THROW(date.asTime(), ConversionError);
}

TEST(ValueTest, BooleansReadFromNumbersAndWords) {
  EXPECT_TRUE(Text("TRUE").asBool());
  EXPECT_FALSE(Text("0").asBool());
  // Any nonzero number is true. Going through an integer first would fail here or turn 0.01 into
  // false.
  EXPECT_TRUE(Dec("0.01").asBool());
  EXPECT_THROW(Text("yes please").asBool(), ConversionError);
}

TEST(ValueTest, NullReadsAsNothingButEmptyText) {
  const Value null;
  EXPECT_EQ(null.asText(), "");
  // The reads are wrapped in lambdas so that each one runs, and throws, inside EXPECT_THROW. The
  // cast to void discards the unused result.
  const std::function<void()> reads[] = {
      [&] { (void)null.asBool(); },     [&] { (void)null.asInt(); },
      [&] { (void)null.asDouble(); },   [&] { (void)null.asDecimal(); },
      [&] { (void)null.asDate(); },     [&] { (void)null.asTime(); },
      [&] { (void)null.asTimestamp(); }};
  for (const auto& read : reads) EXPECT_THROW(read(), ConversionError);
}

TEST(ValueTest, TextFormsOfEveryType) {
  Value b;
  b.setBool(true);
  Value bin;
  // The length is given because a plain C string would end at the zero byte. The text form must
  // keep that byte as well.
  bin.setBinary(std::string("a\0b", 3));
  EXPECT_EQ(b.asText(), "True");
  EXPECT_EQ(Int(-5).asText(), "-5");
  EXPECT_EQ(Dbl(0.1).asText(), "0.1");
  EXPECT_EQ(Dec("-0.50").asText(), "-0.50");
  EXPECT_EQ(Ts({{2001, 2, 3}, {4, 5, 6, 0}}).asText(), "2001-02-03 04:05:06");
  EXPECT_EQ(bin.asText(), std::string("a\0b", 3));
}

// Integer 1 and decimal 1 differ by type, as do text and binary with the same bytes. Within
// decimals the scale is ignored, so 1.50 equals 1.5.
TEST(ValueTest, EqualityNeedsSameTypeAndContent) {
  EXPECT_EQ(Value(), Value());
  EXPECT_EQ(Dec("1.50"), Dec("1.5"));
  EXPECT_NE(Int(1), Dec("1"));
  Value bin;
  bin.setBinary("abc");
  EXPECT_NE(Text("abc"), bin);
  EXPECT_NE(Text(""), Value());  // an empty text is not null
  Value copy;
  copy.assign(bin);
  EXPECT_EQ(copy, bin);
  // Assigning null has to clear the earlier binary content.
  copy.assign(Value());
  EXPECT_TRUE(copy.isNull());
}

TEST(ConnectParamsTest, PropertiesAreFoundWithoutRegardToCase) {
  driver::ConnectParams p;
  p.properties = {{"CodePage", "win1251"}, {"UID", "sysdba"}};
  EXPECT_EQ(p.property("codepage"), "win1251");
  EXPECT_EQ(p.property("uid"), "sysdba");
  // An unknown name gives an empty text and not an error.
  EXPECT_EQ(p.property("missing"), "");
}

}  // namespace
}  // namespace tarlic
