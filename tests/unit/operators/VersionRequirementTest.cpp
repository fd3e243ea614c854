/*
 * Checks how a required version is read from text and then compared with a program's version.
 * Parsing fills four 16-bit parts from left to right and raises ConversionError for a part it
 * cannot use. The comparison takes two finished versions, so its tests build them directly with V
 * and do not depend on the parser.
 */
#include <gtest/gtest.h>

#include "dataset/Errors.h"
#include "operators/VersionRequirement.h"

namespace tarlic {
namespace {

FileVersion V(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  return FileVersion{major, minor, release, build};
}

// The parts are compared one by one, so a failure shows which part is wrong; the text label tells
// which input it came from.
void ExpectVersion(const FileVersion& v, const FileVersion& expected, const char* text) {
  EXPECT_EQ(v.Major, expected.Major) << text;
  EXPECT_EQ(v.Minor, expected.Minor) << text;
  EXPECT_EQ(v.Release, expected.Release) << text;
  EXPECT_EQ(v.Build, expected.Build) << text;
}

TEST(ParseRequiredVersionTest, MissingPartsAreZeroAndExtraPartsIgnored) {
  ExpectVersion(ParseRequiredVersion("5"), V(5, 0, 0, 0), "5");
  ExpectVersion(ParseRequiredVersion("5.3"), V(5, 3, 0, 0), "5.3");
  ExpectVersion(ParseRequiredVersion("5.3.0.2"), V(5, 3, 0, 2), "5.3.0.2");
  ExpectVersion(ParseRequiredVersion("5.3.0.1.9"), V(5, 3, 0, 1), "5.3.0.1.9");
  // The x would fail as a fourth part or earlier, as "5.x" does below, but nothing after the
  // fourth part is converted.
  ExpectVersion(ParseRequiredVersion("5.3.0.1.x.y"), V(5, 3, 0, 1), "text after the fourth");
  ExpectVersion(ParseRequiredVersion(""), V(0, 0, 0, 0), "empty");
  // A trailing dot leaves the rest empty, so the next parts are 0.
  ExpectVersion(ParseRequiredVersion("5."), V(5, 0, 0, 0), "5.");
  ExpectVersion(ParseRequiredVersion("65535.1"), V(65535, 1, 0, 0), "16-bit maximum");
}

TEST(ParseRequiredVersionTest, BadPartsFailWithConversionMessage) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"5..1", "'' is not a valid integer value"},
      {".1", "'' is not a valid integer value"},
      {"5.x", "'x' is not a valid integer value"},
      {"v5", "'v5' is not a valid integer value"},
      {"5.3 ", "'3 ' is not a valid integer value"},
      // A part is 16 bits wide: wrapping 65537 into 1 would let the requirement pass on 1.x.
      {"65537", "'65537' is not a valid version number (0..65535)"},
      {"1.-1", "'-1' is not a valid version number (0..65535)"},
  };
  for (const Case& c : cases) {
    try {
      ParseRequiredVersion(c.text);
      // ADD_FAILURE lets the loop go on to the remaining cases. An exception of another type is
      // not caught here and ends the test as failed.
      ADD_FAILURE() << "no failure for " << c.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(VersionMeetsTest, MajorAndMinorExactReleaseAndBuildAtLeast) {
  const FileVersion program = V(5, 3, 0, 1);
  struct Case {
    FileVersion required;
    bool met;
  } cases[] = {
      {V(5, 3, 0, 0), true},  {V(5, 3, 0, 1), true},  {V(5, 3, 0, 2), false},
      {V(5, 2, 0, 0), false},  // an older minor is no match either
      {V(6, 0, 0, 0), false}, {V(4, 9, 9, 9), false}, {V(5, 3, 1, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VersionMeets(program, c.required), c.met) << c.required.Text();
  }
  // Release outranks build.
  EXPECT_TRUE(VersionMeets(V(1, 0, 2, 0), V(1, 0, 1, 65535)));
  EXPECT_FALSE(VersionMeets(V(1, 0, 1, 65535), V(1, 0, 2, 0)));
  // Releases from 32768 on compare like the others.
  EXPECT_FALSE(VersionMeets(V(1, 0, 0, 1), V(1, 0, 40000, 0)));
  // Release 40000 against 32768 settles it, so build 0 against 5 no longer counts.
  EXPECT_TRUE(VersionMeets(V(1, 0, 40000, 0), V(1, 0, 32768, 5)));
  // A file without version information is 0.0.0.0.
  EXPECT_FALSE(VersionMeets(V(0, 0, 0, 0), V(0, 1, 0, 0)));
  EXPECT_TRUE(VersionMeets(V(0, 0, 0, 0), V(0, 0, 0, 0)));
}

}  // namespace
}  // namespace tarlic
