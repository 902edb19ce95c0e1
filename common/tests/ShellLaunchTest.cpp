// Launching: PowerShell scripts through a stand-in pwsh, programs and their exit status,
// what the opener is handed, and parameters that stay arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <common/ShellLaunch.h>

#include "FileTestSupport.h"

namespace shell_launch_test {

// A temporary home whose PATH is one folder of stand-in programs (plus the system's own
// folders where a test asks for real programs).
class ShellLaunchTest : public qs::test::TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    MakeFolder("bin");
    setenv("PATH", Path("bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("QS_FAKE_RECORD");
    unsetenv("QS_FAKE_EXIT");
    SetProgramRunner(nullptr);
    TempHomeTest::TearDown();
  }
  // A stand-in program: records its arguments (one a line) and, for pwsh, a copy of the
  // script it was given, then exits with $QS_FAKE_EXIT.
  void FakeProgram(const std::string& name) {
    Write("bin/" + name,
          "#!/bin/sh\n"
          "printf '%s\\n' \"$@\" > \"$QS_FAKE_RECORD.args\"\n"
          "if [ \"$3\" = -File ]; then /bin/cat \"$4\" > \"$QS_FAKE_RECORD.script\"; fi\n"
          "exit \"${QS_FAKE_EXIT:-0}\"\n");
    chmod(Path("bin/" + name).c_str(), 0755);
    setenv("QS_FAKE_RECORD", Path("record").c_str(), 1);
  }
  std::string savedPath_;
};

TEST_F(ShellLaunchTest, WithoutPowerShellScriptsAnswerFalseAndWriteNothing) {
  EXPECT_FALSE(RunPowerShellScript(u"Write-Output 1"));
  EXPECT_EQ(LastLaunchFailure(),
            "PowerShell (pwsh) is not installed: no program pwsh or powershell was found in the "
            "folders of PATH");
  EXPECT_FALSE(Exists("home/.config/Script.ps1"));
  EXPECT_FALSE(RunPowerShellFile(u"/tmp/x.ps1", u""));
  EXPECT_NE(LastLaunchFailure().find("not installed"), std::string::npos);
}

// The script is written (UTF-8 with its mark) beside an existing Script.ps1, PowerShell is
// given its path, the file is gone afterwards, and the exit status decides the answer.
TEST_F(ShellLaunchTest, ScriptsRunThroughPowerShellAndReportTheirExitStatus) {
  FakeProgram("pwsh");
  Write("home/.config/Script.ps1", "someone else's");
  const std::u16string script = u"Write-Output 'Привет, 世界'";
  ASSERT_TRUE(RunPowerShellScript(script)) << LastLaunchFailure();
  const std::string own = Path("home/.config/Script_1.ps1");
  EXPECT_EQ(Read("record.args"), "-ExecutionPolicy\nBypass\n-File\n" + own + "\n");
  EXPECT_EQ(Read("record.script"), "\xEF\xBB\xBFWrite-Output 'Привет, 世界'");
  EXPECT_EQ(Names("home/.config"), std::vector<std::string>{"Script.ps1"});
  EXPECT_EQ(Read("home/.config/Script.ps1"), "someone else's");

  setenv("QS_FAKE_EXIT", "3", 1);
  EXPECT_FALSE(RunPowerShellScript(script));
  EXPECT_EQ(LastLaunchFailure(), "PowerShell ended with exit status 3");
  EXPECT_EQ(Names("home/.config"), std::vector<std::string>{"Script.ps1"});

  // A script file is only started: its arguments are split, never read by a shell.
  std::vector<CString> started;
  SetProgramRunner([&](const std::vector<CString>& argv, unsigned timeout) {
    started = argv;
    EXPECT_EQ(timeout, 0u);
    qs::platform::ProgramOutcome outcome;
    outcome.started = true;
    return outcome;
  });
  EXPECT_TRUE(RunPowerShellFile(u"/scripts/my script.ps1", u"-Name \"A B\" ;rm"));
  EXPECT_EQ(started, (std::vector<CString>{Path("bin/pwsh"), "-ExecutionPolicy", "Bypass", "-File",
                                           "/scripts/my script.ps1", "-Name", "A B", ";rm"}));
}

// Waiting for a program reports how it ended; a wait that runs out, or none, reports the
// launch.
TEST_F(ShellLaunchTest, RunProgramAndWaitReportsTheExitStatus) {
  setenv("PATH", (Path("bin") + ":" + savedPath_).c_str(), 1);
  struct Case {
    std::u16string file, parameters;
    unsigned timeout;
    bool result;
    std::string failure;
  };
  const Case cases[] = {
      {u"/bin/true", u"", qs::platform::kWaitForever, true, ""},
      {u"/bin/sh", u"-c \"exit 3\"", qs::platform::kWaitForever, false,
       "/bin/sh ended with exit status 3"},
      {u"/bin/sh", u"-c \"kill -KILL $$\"", 10000, false, "/bin/sh was ended by signal 9"},
      {u"/bin/sleep", u"1", 0, true, ""},   // returns at once
      {u"/bin/sleep", u"1", 50, true, ""},  // still running when the wait is over
      {u"/no/such/program", u"", 1000, false, "the file /no/such/program does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file.begin(), c.file.end()));
    EXPECT_EQ(RunProgramAndWait(c.file, c.parameters, c.timeout), c.result);
    EXPECT_EQ(LastLaunchFailure(), c.failure);
  }
}

// What the launchers hand over: a program with its parameters as separate arguments, a
// document, folder or URL to the desktop's opener, and nothing for other verbs.
TEST_F(ShellLaunchTest, LaunchersHandOverArgumentArrays) {
  FakeProgram("xdg-open");
  std::vector<std::vector<CString>> runs;
  SetProgramRunner([&](const std::vector<CString>& argv, unsigned) {
    runs.push_back(argv);
    qs::platform::ProgramOutcome outcome;
    outcome.started = true;
    return outcome;
  });
  Write("docs/report.pdf", "%PDF-1.4");
  Write("docs/tool", "#!/bin/sh\n");
  chmod(Path("docs/tool").c_str(), 0755);
  const std::string opener = Path("bin/xdg-open");

  EXPECT_TRUE(ShellOpenHidden(Path("docs"), ""));
  EXPECT_TRUE(ShellExecuteFile(Path("docs/report.pdf"), "open", "--ignored"));
  EXPECT_TRUE(ShellExecuteFile(Path("docs/tool"), "", "a \"b c\" \"$(id); rm -rf /\" x\\\"y"));
  EXPECT_TRUE(ShellExecuteFileW(u"https://example.org/?a=1&b=2", u"open", u"", 5));
  const std::string docs = Path("docs");
  EXPECT_TRUE(ShellExecuteFileW(std::u16string(docs.begin(), docs.end()), u"explore", u"", 5));
  const std::vector<std::vector<CString>> expected = {
      {opener, Path("docs")},
      {opener, Path("docs/report.pdf")},
      {Path("docs/tool"), "a", "b c", "$(id); rm -rf /", "x\"y"},
      {opener, "https://example.org/?a=1&b=2"},
      {opener, Path("docs")},
  };
  EXPECT_EQ(runs, expected);

  runs.clear();
  EXPECT_FALSE(ShellOpenHidden("", ""));
  EXPECT_FALSE(ShellExecuteFile(Path("docs/report.pdf"), "print", ""));
  EXPECT_EQ(LastLaunchFailure(), "the action \"print\" is not supported; only \"open\" is");
  EXPECT_FALSE(ShellExecuteFile(Path("docs/report.pdf"), "explore", ""));
  EXPECT_FALSE(ShellExecuteFile(Path("docs/missing.pdf"), "open", ""));
  EXPECT_TRUE(runs.empty());

  setenv("PATH", Path("home").c_str(), 1);  // no opener
  EXPECT_FALSE(ShellOpenHidden(Path("docs"), ""));
  EXPECT_EQ(LastLaunchFailure(), "the desktop's opener (xdg-open) is not installed");
}

TEST(SplitArguments, FollowTheCommandLineRules) {
  const std::pair<CString, std::vector<CString>> cases[] = {
      {"", {}},
      {"  one   two ", {"one", "two"}},
      {"\"two words\" three", {"two words", "three"}},
      {"\"\" empty", {"", "empty"}},
      {"say\\\"hi\\\" a\\b", {"say\"hi\"", "a\\b"}},
      {"$(id);rm|x>y `z`", {"$(id);rm|x>y", "`z`"}},
      {"pre\"mid dle\"post", {"premid dlepost"}},
  };
  for (const auto& [text, args] : cases) EXPECT_EQ(SplitArguments(text), args) << text;
}

}  // namespace shell_launch_test
