// The diagnostic log: line forms, rotation above 2,000,000 bytes, host facts at the stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <common/DebugLog.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>

namespace fs = std::filesystem;

namespace debug_log_test {

// Drives the diagnostic log against real files in a temporary home and compares the bytes it
// leaves there. The fixed clock feeds both the time stamps and the name of a rotated file, so
// exact text and paths can be expected. Tests open a log, write to it, read the file back while it
// is still open or after the close, and strip line numbers where these don't matter. The open log,
// its clock and its detail setting outlive a single call, so the fixture sets the clock and detail
// before each test and closes the log afterwards.
std::time_t FixedClock() {
  std::tm t{};
  // Years in this structure count from 1900 and months from 0, so a month of 1 is February.
  t.tm_year = 2022 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 9;
  t.tm_hour = 5;
  t.tm_min = 6;
  t.tm_sec = 7;
  return timegm(&t);  // 9 February 2022, 05:06:07 UTC
}

// Binary mode keeps the CR LF pairs that the expected texts contain. A missing file gives an empty
// text, not an error.
CString ReadAll(const CString& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The text after the line number of each line ("<n>: <text>\r\n").
std::vector<CString> Lines(const CString& content) {
  std::vector<CString> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t end = content.find("\r\n", pos);
    // Text after the last CR LF is dropped, so an unfinished line is not counted.
    if (end == CString::npos) break;
    const CString line = content.substr(pos, end - pos);
    // Only the first ": " is cut: "1: LOG STARTED: 9/2/2022" keeps its second colon and becomes
    // "LOG STARTED: 9/2/2022".
    const size_t colon = line.find(": ");
    lines.push_back(colon == CString::npos ? line : line.substr(colon + 2));
    pos = end + 2;
  }
  return lines;
}

// Each test runs in a temporary home, in UTC, with the log's clock fixed.
class DebugLogTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    CString pattern = (fs::temp_directory_path() / "qs-log-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, which is why it gets the string's writable
    // buffer.
    home_ = mkdtemp(pattern.data());
    Set("HOME", home_);
    Set("XDG_CONFIG_HOME", home_ + "/.config");
    Set("XDG_DATA_HOME", home_ + "/.local/share");
    Set("TZ", "UTC0");
    // The C library picks up the changed TZ here, so local time equals the UTC time of the fixed
    // clock.
    tzset();
    SetDebugLogClock(&FixedClock);
    SetDetailedDebugLog(1);
  }
  // The log is closed first, while its folder still exists and the fixed clock is still set.
  void TearDown() override {
    CloseDebugLog(nullptr);
    SetDebugLogClock(nullptr);
    // Values go back in the order they were saved, which relies on each name being set once per
    // test, as in SetUp.
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    tzset();
    qs::host::ResetAppSettings();
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the teardown.
    fs::remove_all(home_, error);
  }
  void Set(const std::string& name, const CString& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty optional marks a variable that was not set, so that TearDown unsets it instead of
    // leaving it empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  CString home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Start and stop lines write numbers without leading zeros, day first, unlike the padded form of
// WriteLogTime.
constexpr const char* kStart = "LOG STARTED: 9/2/2022 , TIME: 5:6:7";

TEST_F(DebugLogTest, RotatesAnAppendedLogAboveTheLimit) {
  const CString path = home_ + "/debug.log";
  // The date part runs day-month-year but the time part runs seconds-minutes-hours: 05:06:07
  // becomes 7-6-5.
  const CString rotated = home_ + "/debug-9-2-2022-7-6-5.log";
  // The temporary stream closes at the end of the statement, so all 2,000,001 bytes are on disk
  // before the log checks the size.
  std::ofstream(path, std::ios::binary) << CString(2000001, 'x');
  ASSERT_TRUE(OpenDebugLog(path.c_str(), true));
  EXPECT_EQ(fs::file_size(rotated), 2000001u);
  EXPECT_EQ(Lines(ReadAll(path)), std::vector<CString>{kStart});
  CloseDebugLog(nullptr);

  // A log of exactly the limit is appended to.
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << CString(2000000, 'y');
  ASSERT_TRUE(OpenDebugLog(path.c_str(), true));
  EXPECT_GT(fs::file_size(path), 2000000u);
  EXPECT_EQ(ReadAll(path).substr(0, 2000000), CString(2000000, 'y'));
  CloseDebugLog(nullptr);

  // The rotated name exists already: nothing is replaced and the log stays closed.
  std::ofstream(path, std::ios::binary | std::ios::app) << CString(10, 'z');
  const auto size = fs::file_size(path);
  // The clock has not moved, so this rotation wants the same file name as the first one.
  EXPECT_FALSE(OpenDebugLog(path.c_str(), true));
  EXPECT_FALSE(IsDebugLogOpen());
  EXPECT_EQ(fs::file_size(rotated), 2000001u);
  EXPECT_EQ(fs::file_size(path), size);
}

TEST_F(DebugLogTest, OpeningWithoutAppendTruncatesAndNeverRotates) {
  const CString path = home_ + "/plain.txt";
  std::ofstream(path, std::ios::binary) << CString(2000001, 'x');
  ASSERT_TRUE(OpenDebugLog(path.c_str(), false));
  EXPECT_EQ(Lines(ReadAll(path)), std::vector<CString>{kStart});
  // A single entry in the home folder proves that no rotated copy was made, although the old file
  // was above the limit.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);
}

TEST_F(DebugLogTest, LineForms) {
  const CString path = home_ + "/forms.log";
  ASSERT_TRUE(OpenDebugLog(path.c_str(), false));
  ASSERT_TRUE(ClearDebugLog());  // numbers lines from 1 again
  // The last argument is the number of tabs put before the name.
  EXPECT_TRUE(WriteLogField("name", "value", 2));
  EXPECT_TRUE(WriteLogNumber("count", -5, 0));
  EXPECT_TRUE(WriteLogTime("now"));
  EXPECT_TRUE(WriteLogTimeField("then", 1));
  EXPECT_TRUE(WriteLogSeparator());
  EXPECT_TRUE(WriteLogLineW(u"caf\u00E9"));
  // The file is read while the log is open, so each write must have reached it already.
  EXPECT_EQ(ReadAll(path), CString("1: ") + kStart + "\r\n" +
                               "2: \t\tname : value\r\n"
                               "3: count : -5\r\n"
                               "4: now : 09/02/2022 , 05:06:07\r\n"
                               "5: \tthen : 09/02/2022 , 05:06:07\r\n"
                               "6: " +
                               CString(76, '-') +
                               "\r\n"
                               "7: caf\xC3\xA9\r\n");
  ASSERT_TRUE(SeekDebugLogStart());
  CString text;
  EXPECT_TRUE(ReadDebugLog(10, text));
  EXPECT_EQ(text, "1: LOG STA");
  ASSERT_TRUE(SeekDebugLogEnd());
  // At the end of the log there is nothing to read: the call fails and empties the text.
  EXPECT_FALSE(ReadDebugLog(10, text));
  EXPECT_EQ(text, "");

  WriteLogMemoryStatus(1, true);
  const std::vector<CString> lines = Lines(ReadAll(path));
  // Seven lines from before plus a heading and seven memory lines. The amounts depend on the
  // machine, so only the beginnings are compared.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[7], "\tGlobal memory usage : ");
  EXPECT_EQ(lines[8].rfind("\t\tTotal physical memory (MB)  : ", 0), 0u) << lines[8];
  EXPECT_EQ(lines[14].rfind("\t\tAvailable page file memory (MB)  : ", 0), 0u) << lines[14];
  WriteLogMemoryStatus(0, false);
  // With false as second argument nothing is written, so the count stays at 15.
  EXPECT_EQ(Lines(ReadAll(path)).size(), 15u);
}

TEST_F(DebugLogTest, StopLineAndHostFacts) {
  qs::host::SetHostVersion(9, 2);
  qs::host::SetHostLanguage("DEU");
  const CString path = home_ + "/stop.log";
  ASSERT_TRUE(OpenDebugLog(path.c_str(), false));
  EXPECT_TRUE(CloseDebugLog("Quillshade"));
  EXPECT_FALSE(IsDebugLogOpen());
  const std::vector<CString> lines = Lines(ReadAll(path));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "LOG STOPPED: 9/2/2022 , TIME: 5:6:7");
  EXPECT_EQ(lines[2], "Plugin : Quillshade");
  EXPECT_EQ(lines[3], "Acrobat viewer host application : qshost");
  EXPECT_EQ(lines[4], "Language : DEU");
  EXPECT_EQ(lines[5].rfind("Software build date: ", 0), 0u);
  // The tail is 29 characters long, counting the final space; the build date before it changes
  // from build to build.
  EXPECT_EQ(lines[5].substr(lines[5].size() - 29), ", Adobe Acrobat version: 9.2 ");

  // Closed: writes fail, a close writes nothing.
  const auto size = fs::file_size(path);
  // Closing a log that is already closed counts as success, while writing to it or clearing it
  // does not.
  EXPECT_TRUE(CloseDebugLog("Quillshade"));
  EXPECT_FALSE(WriteLogLine("late"));
  EXPECT_FALSE(WriteLogStartLine());
  EXPECT_FALSE(ClearDebugLog());
  EXPECT_EQ(fs::file_size(path), size);

  SetDetailedDebugLog(0);
  ASSERT_TRUE(OpenDebugLog(path.c_str(), true));
  CloseDebugLog("Quillshade");
  // Without detail the host facts are left out: the six earlier lines gain just a start and a stop
  // line.
  EXPECT_EQ(Lines(ReadAll(path)).size(), 8u);
}

TEST_F(DebugLogTest, LogsThatCannotBeWrittenDoNotOpen) {
  EXPECT_FALSE(OpenDebugLog(nullptr, true));
  // On Linux this device opens normally but refuses written data as if the disk were full, so
  // opening must include a successful first write.
  EXPECT_FALSE(OpenDebugLog("/dev/full", false));
  EXPECT_FALSE(IsDebugLogOpen());
  const CString file = home_ + "/file";
  std::ofstream(file) << "x";
  // A regular file stands where a folder is needed, so the path cannot be created.
  EXPECT_FALSE(OpenDebugLog((file + "/debug.log").c_str(), true));
  EXPECT_FALSE(IsDebugLogOpen());
}

}  // namespace debug_log_test
