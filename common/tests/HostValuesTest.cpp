// The conversions of host values the whole plug-in shares.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <common/HostValues.h>

namespace host_values_test {

TEST(HostValues, FixedNumbersConvertExactly) {
  const struct {
    ASFixed fixed;
    double expected;
  } cases[] = {
      {0, 0.0},
      {0x10000, 1.0},
      {-0x8000, -0.5},
      {1, 1.0 / 65536},
      // Beyond 24 significant bits, where a float would round: 300 + 2^-16 stays itself.
      {(300 << 16) + 1, 300.0 + 1.0 / 65536},
      {std::numeric_limits<ASFixed>::max(), 32768.0 - 1.0 / 65536},
      {std::numeric_limits<ASFixed>::min(), -32768.0},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedToDouble(c.fixed), c.expected) << c.fixed;
}

}  // namespace host_values_test
