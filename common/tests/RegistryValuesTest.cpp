// Registry values along key paths: types, missing keys (never made), short paths, and the
// key handed out by the path openers.
#include <gtest/gtest.h>

#include <cstdint>

#include <common/RegistryValues.h>

#include "FileTestSupport.h"

namespace registry_values_test {

using RegistryValuesTest = qs::test::TempHomeTest;

void MakeKey(const char* path) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryValuesTest, ValuesAlongKeyPaths) {
  const CStringArray count = {"Software", "Korvane", "Quillshade", "Count"};
  const CStringArray blob = {"Software", "Korvane", "Quillshade", "Blob"};
  std::uint32_t value = 99;
  // Keys are never made: writing below a missing key fails.
  EXPECT_FALSE(RegWriteCurrentUserDword(count, 5));
  EXPECT_FALSE(RegReadCurrentUserDword(count, value));
  EXPECT_EQ(value, 0u);

  MakeKey("Software\\Korvane\\Quillshade");
  EXPECT_TRUE(RegWriteCurrentUserDword(count, 0x12345678));
  EXPECT_TRUE(RegReadCurrentUserDword(count, value));
  EXPECT_EQ(value, 0x12345678u);
  EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, count, value));
  EXPECT_TRUE(
      ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Korvane\\Quillshade", "Count", value));
  EXPECT_EQ(value, 0x12345678u);

  const std::uint8_t bytes[] = {9, 8, 7};
  EXPECT_TRUE(RegWriteCurrentUserBinary(blob, bytes, 3));
  std::uint8_t read[4] = {};
  EXPECT_TRUE(RegReadBinary(HKEY_CURRENT_USER, blob, read, sizeof read));
  EXPECT_EQ(read[2], 7);
  EXPECT_FALSE(RegReadBinary(HKEY_CURRENT_USER, blob, read, 2));  // does not fit
  // A value of another type is not read as this one.
  EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, blob, value));
  EXPECT_EQ(value, 0u);
  EXPECT_FALSE(RegReadBinary(HKEY_CURRENT_USER, count, read, sizeof read));
  HKEY key = nullptr;
  ASSERT_TRUE(RegOpenCurrentUserPath(count, key));
  const std::uint8_t text[] = "12";
  ASSERT_EQ(RegSetValueExA(key, "AsText", 0, REG_SZ, text, 3), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(
      ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Korvane\\Quillshade", "AsText", value));
  EXPECT_EQ(value, 0u);

  // One element names no value; the read-only opener hands out a key that cannot be written.
  EXPECT_FALSE(RegWriteCurrentUserDword({"Count"}, 1));
  EXPECT_FALSE(RegOpenPath(HKEY_CURRENT_USER, {"Software"}, key));
  ASSERT_TRUE(RegOpenPath(HKEY_CURRENT_USER, count, key));
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, bytes, 3), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  EXPECT_FALSE(RegOpenPath(HKEY_CURRENT_USER, {"Software", "Missing", "Value"}, key));
  EXPECT_EQ(key, nullptr);
}

}  // namespace registry_values_test
