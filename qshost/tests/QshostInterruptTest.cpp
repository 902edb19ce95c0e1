// qshost batch interrupted: SIGINT or SIGTERM stops the file being run at its next page and
// nothing more is written, in one process as in worker processes; a second one ends the run
// at once without leaving a half-written file; a worker that dies while it writes leaves no
// temporary file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <testsupport/TestFiles.h>

namespace qshost_interrupt_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

std::string HostData(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/host/tests/data/" + name;
}

// Everything in a folder, hidden files too.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  return names;
}

class QshostInterrupt : public ::testing::Test {
 protected:
  // Runs qshost batch over the probe plug-in's "Stamp Subject" with the probe interrupting
  // as `mode` says; the outputs go to out/ in the temporary folder.
  std::string RunProbe(const std::string& mode, const std::vector<std::string>& names,
                       const std::string& jobs, int& status) {
    fs::create_directories(temp_ / "out");
    std::string files;
    for (const std::string& name : names) {
      const std::string input = temp_ / ("in/" + name);
      fs::create_directories(fs::path(input).parent_path());
      fs::copy_file(HostData("pages.pdf"), input, fs::copy_options::overwrite_existing);
      files += " " + Quote(input);
    }
    return RunCommand("cd " + Quote(temp_.Path()) + " && QS_PROBE_INTERRUPT=" + mode +
                          " QS_PROBE_OUTPUT_FOLDER=" + Quote(temp_ / "out") + " XDG_DATA_HOME=" +
                          Quote(temp_ / "data") + " XDG_CONFIG_HOME=" + Quote(temp_ / "config") +
                          " " + Quote(QS_QSHOST_PATH) + " --plugins " + Quote(QS_BATCH_PROBE_DIR) +
                          " batch --command 'Stamp Subject' --jobs " + jobs +
                          " --output-folder out" + files,
                      status);
  }

  TempFolder temp_;
};

// The command is interrupted at the start of its work and goes on with its progress steps:
// it stops at the next one, and no file is written, neither the interrupted one nor the
// others (the workers are told; a file not begun is not run). A single file runs in qshost's
// own process; several run in workers, one at a time at --jobs 1.
TEST_F(QshostInterrupt, AnInterruptStopsTheRunAtTheNextStepAndNothingMoreIsWritten) {
  const struct {
    std::string mode;
    std::string jobs;
    std::vector<std::string> files;
  } cases[] = {
      {"self", "1", {"interrupt.pdf"}},
      {"parent", "1", {"interrupt.pdf", "later.pdf"}},
      {"parent", "2", {"interrupt.pdf", "busy.pdf", "later.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove_all(temp_ / "out");
    int status = -1;
    const std::string out = RunProbe(c.mode, c.files, c.jobs, status);
    EXPECT_EQ(status, 130) << out;
    for (const std::string& name : c.files)
      EXPECT_NE(out.find(name + ": FAILED: "), std::string::npos) << name << "\n" << out;
    EXPECT_NE(out.find("interrupt.pdf: FAILED: Stamp Subject: cancelled"), std::string::npos)
        << out;
    EXPECT_NE(out.find("0 of " + std::to_string(c.files.size()) + " files written"),
              std::string::npos)
        << out;
    EXPECT_TRUE(Entries(temp_ / "out").empty()) << out;
  }
}

// A second interrupt ends the process at once: the output it had begun to write is removed,
// and none is put in place.
TEST_F(QshostInterrupt, ASecondInterruptEndsTheRunAtOnceAndLeavesNoHalfWrittenFile) {
  int status = -1;
  const std::string out = RunProbe("twice-while-writing", {"interrupt.pdf"}, "1", status);
  EXPECT_EQ(status, 130) << out;
  EXPECT_EQ(out.find("files written"), std::string::npos) << out;
  EXPECT_TRUE(Entries(temp_ / "out").empty()) << out;
}

// A worker killed while it writes its output: the file fails with the cause, the worker's
// temporary file is removed, and the other files are done.
TEST_F(QshostInterrupt, AWorkerKilledWhileWritingLeavesNoTemporaryFile) {
  int status = -1;
  const std::string out =
      RunProbe("killed-while-writing", {"interrupt.pdf", "other.pdf"}, "2", status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("interrupt.pdf: FAILED: the worker process was killed by signal 9"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("other.pdf: written to out/other.pdf"), std::string::npos) << out;
  EXPECT_EQ(Entries(temp_ / "out"), std::vector<std::string>{"other.pdf"}) << out;
}

// The real passes stop at the next page too: SIGINT once "Redact Document" shows its first
// pages stops it there, and the run writes nothing. qshost runs on a terminal (script(1)) so
// that its progress shows when the redaction has begun.
TEST_F(QshostInterrupt, ARedactionInterruptedHalfWayWritesNothing) {
  // 600 pages, each with a value the patterns find.
  const std::string input = temp_ / "long.pdf";
  int status = -1;
  const std::string made = RunCommand(
      "/usr/bin/python3 -c " +
          Quote("import sys\nfrom reportlab.pdfgen import canvas\nc = canvas.Canvas(sys.argv[1])\n"
                "for i in range(600):\n    c.drawString(72, 720, 'Page %d SSN 219-09-9999' % i)\n"
                "    c.showPage()\nc.save()\n") +
          " " + Quote(input),
      status);
  ASSERT_EQ(status, 0) << made;
  temp_.Write("run.sh", "echo $$ > qshost.pid\nexec env XDG_DATA_HOME=" + Quote(temp_ / "data") +
                            " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " " +
                            Quote(QS_QSHOST_PATH) +
                            " batch --command 'Mark Up Text Patterns' --command 'Redact Document'"
                            " --set PatternMatchingSettings/MarkupSSN=true --output-folder out"
                            " long.pdf\n");
  const std::string command = "cd " + Quote(temp_.Path()) +
                              " && exec script -qefc 'sh run.sh' run.txt < /dev/null > /dev/null";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int raw = 0;
  bool ended = false;
  const auto redacting = [&] {
    return fs::exists(temp_ / "run.txt") &&
           temp_.Read("run.txt").find("Redacting: 1 out of") != std::string::npos;
  };
  while (!redacting() && !ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ended = waitpid(pid, &raw, WNOHANG) == pid;
  }
  ASSERT_FALSE(ended) << temp_.Read("run.txt");
  const pid_t qshost = static_cast<pid_t>(std::stol(temp_.Read("qshost.pid")));
  kill(qshost, SIGINT);
  ASSERT_EQ(waitpid(pid, &raw, 0), pid);
  const std::string out = temp_.Read("run.txt");
  ASSERT_TRUE(WIFEXITED(raw)) << out;
  EXPECT_EQ(WEXITSTATUS(raw), 130) << out;
  EXPECT_NE(out.find("long.pdf: FAILED: Redact Document: cancelled"), std::string::npos) << out;
  EXPECT_TRUE(Entries(temp_ / "out").empty()) << out;
}

}  // namespace qshost_interrupt_test
