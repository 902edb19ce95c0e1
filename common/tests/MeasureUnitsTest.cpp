// Measurement units: fixed factors, fixed rounding, and the host's unit preference.
#include <gtest/gtest.h>

#include <common/MeasureUnits.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>

namespace measure_units_test {

// Each row runs one conversion. Points come back with one decimal, millimetres with two and inches
// with four: 100 / 72 = 1.38889 gives 1.3889, and 100 points are 35.2778 mm, giving 35.28. A unit
// outside the enumeration gives 0 in each direction.
TEST(MeasureUnits, ConvertWithFixedFactorsAndRounding) {
  struct Case {
    double (*convert)(double, MeasureUnit);
    double value;
    MeasureUnit unit;
    // In the row for 1e9 points the expected 352777778 differs from the exact quotient
    // 352777777.78. It fits a fixed millimetre factor of 0.352777778, so changing the factor's
    // precision would break that row.
    double expected;
  } cases[] = {
      {ConvertPointsToUnit, 72, kUnitMillimetres, 25.4},
      {ConvertPointsToUnit, 72, kUnitCentimetres, 2.54},
      {ConvertPointsToUnit, 72, kUnitInches, 1},
      {ConvertPointsToUnit, 72, kUnitPoints, 72},
      {ConvertPointsToUnit, 100, kUnitInches, 1.3889},
      {ConvertPointsToUnit, 100, kUnitMillimetres, 35.28},
      {ConvertPointsToUnit, 12.34, kUnitPoints, 12.3},
      {ConvertPointsToUnit, -12.35, kUnitPoints, -12.4},  // half away from zero
      {ConvertPointsToUnit, -100, kUnitMillimetres, -35.28},
      {ConvertPointsToUnit, 72, static_cast<MeasureUnit>(4), 0},
      {ConvertUnitToPoints, 1, kUnitMillimetres, 2.83},
      {ConvertUnitToPoints, 10, kUnitMillimetres, 28.35},
      {ConvertUnitToPoints, 1, kUnitCentimetres, 28.35},
      {ConvertUnitToPoints, 1, kUnitInches, 72},
      {ConvertUnitToPoints, 12.34, kUnitPoints, 12.3},
      {ConvertUnitToPoints, 1, static_cast<MeasureUnit>(-1), 0},
      {ConvertMillimetresToUnit, 25.4, kUnitInches, 1},
      {ConvertMillimetresToUnit, 10, kUnitCentimetres, 1},
      {ConvertMillimetresToUnit, 12.345, kUnitMillimetres, 12.345},  // no rounding step
      {ConvertMillimetresToUnit, 1.234, kUnitCentimetres, 0.1234},
      {ConvertMillimetresToUnit, 10, kUnitPoints, 28.35},
      {ConvertMillimetresToUnit, 10, static_cast<MeasureUnit>(7), 0},
      // Beyond the 32-bit range of the scaled value the rounding still holds.
      {ConvertPointsToUnit, 1e9, kUnitMillimetres, 352777778},
      {ConvertUnitToPoints, -1e9, kUnitInches, -72e9},
  };
  for (const auto& c : cases) {
    // The comparison allows a few units in the last place, far less than any rounding step tested
    // here.
    EXPECT_DOUBLE_EQ(c.convert(c.value, c.unit), c.expected) << c.value << " unit " << c.unit;
  }
  // These three results fit adding a half and then cutting: 25.4 + 0.5 = 25.9 gives 25, 35.28 +
  // 0.5 = 35.78 gives 35, and -35.28 + 0.5 = -34.78 gives -34.
  EXPECT_DOUBLE_EQ(ConvertPointsToWholeMillimetres(72), 25);
  EXPECT_DOUBLE_EQ(ConvertPointsToWholeMillimetres(100), 35);
  EXPECT_DOUBLE_EQ(ConvertPointsToWholeMillimetres(-100), -34);  // cut toward zero
}

TEST(MeasureUnits, Names) {
  EXPECT_STREQ(GetUnitName(kUnitMillimetres), "mm");
  EXPECT_STREQ(GetUnitName(kUnitCentimetres), "cm");
  EXPECT_STREQ(GetUnitName(kUnitInches), "in");
  EXPECT_STREQ(GetUnitName(kUnitPoints), "pt");
  // An unknown unit still yields printable text and not a null pointer.
  EXPECT_STREQ(GetUnitName(static_cast<MeasureUnit>(4)), "??");
}

class HostUnitsTest : public qs::test::PlugInTest {
 protected:
  // The unit preference belongs to the host and not to the test object, so it would carry over
  // into later tests without this reset.
  void TearDown() override { qs::host::ResetAppSettings(); }
};

TEST_F(HostUnitsTest, FollowTheHostsPreference) {
  struct Case {
    // The last row holds a number that is none of the three named preferences, and it falls back
    // to inches.
    ASInt32 preference;
    MeasureUnit unit;
    double hundredPoints;
  } cases[] = {
      {qs::host::kHostUnitsPoints, kUnitPoints, 100},
      {qs::host::kHostUnitsInches, kUnitInches, 1.3889},
      {qs::host::kHostUnitsMillimetres, kUnitMillimetres, 35.28},
      {7, kUnitInches, 1.3889},
  };
  for (const auto& c : cases) {
    qs::host::SetHostUnits(c.preference);
    EXPECT_EQ(GetHostUnits(), c.unit) << c.preference;
    EXPECT_DOUBLE_EQ(ConvertPointsToHostUnit(100), c.hundredPoints);
  }
  qs::host::SetHostUnits(qs::host::kHostUnitsMillimetres);
  // Checks the opposite direction under the same preference: 10 mm are 28.346 points, rounded to
  // two decimals.
  EXPECT_DOUBLE_EQ(ConvertHostUnitToPoints(10), 28.35);
}

}  // namespace measure_units_test
