/*
 * Loads key and value files into maps and checks the entries, then looks texts up in such maps.
 * One expected map serves both fixture files, so their different line ends must not change a
 * result. The message tests work on the map behind MessageTextMap, which outlives a single call,
 * so it is cleared before and after use.
 */
#include <common/KeyValueFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace key_value_file_test {

const CString kData = QS_COMMON_TEST_DATA;

class KeyValueFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyValueFileTest, ReadsTheFixture) {
  // The map starts filled to show that loading merges: "KEPT" survives untouched, while "EIN" is
  // overwritten by the file's entry.
  CMapStringToString map{{"KEPT", "from before"}, {"EIN", "replaced"}};
  ASSERT_TRUE(LoadKeyValueFile(map, kData + "/" + GetParam()));

  // The value is 9990 + 5 + 2000 = 11,995 characters, and "LONG=" before it brings the line to
  // 12,000. The "=" inside the value shows that only the first one on a line separates key from
  // value.
  const CString longValue = CString(9990, 'A') + "=tail" + CString(2000, 'B');
  const CMapStringToString expected{
      {"KEPT", "from before"},
      {"SSN", " \\d{3}-\\d{2}-\\d{4}"},  // the blank after "=" stays, trailing blanks go
      {"EIN", ""},                       // an empty value
      {"PHONE", "\t\\(\\d{3}\\) \\d{3}-\\d{4}"},
      {"DATE1", "second"},  // the last of a duplicate key
      {"EMAIL", "[\\w.]+@[\\w.]+ # not a comment"},
      {"LONG", longValue},  // a 12,000-character line read whole
      {"LAST", "no line end after this line"},
  };
  EXPECT_EQ(map, expected);
}

INSTANTIATE_TEST_SUITE_P(LfAndCrLf, KeyValueFileTest,
                         ::testing::Values("keyvalue_lf.txt", "keyvalue_crlf.txt"));

TEST(KeyValueFileErrorsTest, UnreadableFilesLeaveTheMapAlone) {
  CMapStringToString map{{"a", "1"}};
  EXPECT_FALSE(LoadKeyValueFile(map, kData + "/no such file.txt"));
  // A folder opens on Linux but cannot be read.
  EXPECT_FALSE(LoadKeyValueFile(map, kData));
  EXPECT_EQ(map, (CMapStringToString{{"a", "1"}}));

  // The process number in the name keeps test processes running side by side from overwriting each
  // other's file.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() /
                                      ("qs_keyvalue_" + std::to_string(::getpid()) + ".txt");
  std::ofstream(empty) << "# nothing but a comment\n\n";
  // A readable file without entries is a success, unlike the two unreadable paths above.
  EXPECT_TRUE(LoadKeyValueFile(map, empty.string()));
  EXPECT_EQ(map.size(), 1u);
  std::filesystem::remove(empty);
}

TEST(KeyValueFileErrorsTest, MessageMapLookups) {
  MessageTextMap().clear();
  EXPECT_EQ(LookupText("IDS_FORM", "Form"), "Form");
  EXPECT_FALSE(HasMessageText("IDS_FORM"));

  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("qs_messages_" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "IDS_FORM=Formular\nIDS_IMAGE = Bild\n";
  ASSERT_TRUE(LoadMessageFile(file.string()));
  std::filesystem::remove(file);
  EXPECT_EQ(LookupText("IDS_FORM", "Form"), "Formular");
  // Blanks before the "=" are dropped from the key, and the one after it stays in the value.
  EXPECT_EQ(LookupText("IDS_IMAGE", "Image"), " Bild");
  EXPECT_EQ(LookupText("ids_form", "Form"), "Form");  // keys are case-sensitive

  // A null text still creates an entry, so the lookup after it no longer falls back to "Query".
  SetMessageText("IDS_QUERY", nullptr);
  EXPECT_TRUE(HasMessageText("IDS_QUERY"));
  EXPECT_EQ(LookupText("IDS_QUERY", "Query"), "");
  CMapStringToString map;
  SetMapText(map, "k", "v");
  EXPECT_TRUE(MapHasText(map, "k"));
  EXPECT_EQ(LookupMapText(map, "k", "d"), "v");
  MessageTextMap().clear();
}

}  // namespace key_value_file_test
