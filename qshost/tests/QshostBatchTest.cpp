// qshost batch: the command list, a run over several files where some cannot be done (the
// others still complete, the failed ones get no output), command-line and settings errors
// that stop the run before anything is written, and worker processes that give a serial
// run's outputs and summaries; the attachment and template passes end to end.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <testsupport/TestFiles.h>

namespace qshost_batch_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

std::string HostData(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/host/tests/data/" + name;
}

class QshostBatch : public ::testing::Test {
 protected:
  // Runs qshost batch with the plug-ins of `plugins` in `cwd` (per-user files in the temporary
  // folder); stdout and stderr together.
  std::string Batch(const std::string& plugins, const std::string& args, int& status,
                    const std::string& cwd = "") {
    const std::string command = "cd " + Quote(cwd.empty() ? temp_.Path() : cwd) +
                                " && XDG_DATA_HOME=" + Quote(temp_ / "data") +
                                " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " " +
                                Quote(QS_QSHOST_PATH) + " --plugins " + Quote(plugins) + " batch " +
                                args;
    return RunCommand(command, status);
  }
  std::string Copy(const std::string& from, const std::string& name) {
    const std::string to = temp_ / name;
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
  }
  static std::string Subject(const std::string& pdf) {
    int status = 0;
    return RunCommand("pdfinfo " + Quote(pdf) + " | sed -n 's/^Subject: *//p'", status);
  }

  TempFolder temp_;
};

TEST_F(QshostBatch, ListsTheNineCommandsByNameAndTitle) {
  int status = -1;
  const std::string out = Batch(QS_PLUGIN_DIR, "--list", status);
  ASSERT_EQ(status, 0) << out;
  for (const char* line : {"KRVN_Quillshade_RedactDocumentCommand", "Redact Document",
                           "Mark Up Text Patterns", "KRVN_Quillshade_RemoveAllAttachments",
                           "Convert Page Content To Image", "Mark Up Text With Template"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(QshostBatch, FilesThatCannotBeDoneFailAloneWithTheirReasonAndNoOutput) {
  const std::string good1 = Copy(HostData("pages.pdf"), "in/good1.pdf");
  const std::string good2 = Copy(HostData("object-streams.pdf"), "in/good2.pdf");
  const std::string damaged = Copy(HostData("not-a-pdf.pdf"), "in/damaged.pdf");
  const std::string locked = Copy(HostData("encrypted-password.pdf"), "in/locked.pdf");
  const std::string missing = temp_ / "in/missing.pdf";
  int status = -1;
  const std::string out =
      Batch(QS_BATCH_PROBE_DIR,
            "--command 'stamp subject' --jobs 1 --output-folder out " + Quote(good1) + " " +
                Quote(damaged) + " " + Quote(locked) + " " + Quote(missing) + " " + Quote(good2),
            status);
  EXPECT_EQ(status, 1) << out;
  for (const std::string name : {"good1.pdf", "good2.pdf"}) {
    const std::string written = temp_ / ("out/" + name);
    ASSERT_TRUE(fs::exists(written)) << out;
    EXPECT_TRUE(qs::test::PassesQpdfCheck(written));
    EXPECT_EQ(Subject(written), "[stamped]\n");
  }
  const struct {
    std::string input;
    std::string reason;
  } failed[] = {{damaged, "cannot open"}, {locked, "--password"}, {missing, "No such file"}};
  for (const auto& f : failed) {
    EXPECT_NE(out.find(f.input + ": FAILED: "), std::string::npos) << out;
    EXPECT_NE(out.find(f.reason), std::string::npos) << f.reason << "\n" << out;
    EXPECT_FALSE(fs::exists(temp_ / ("out/" + fs::path(f.input).filename().string())));
  }
  EXPECT_NE(out.find("2 of 5 files written"), std::string::npos) << out;
  // Nothing but the two outputs is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_ / "out"), fs::directory_iterator()), 2);
  // The password, from a file (kept off the command line) or given on it, opens the locked
  // file; a password file that can't be read stops the run.
  const std::string secret = temp_.Write("secret.txt", "user-secret\n");
  struct {
    std::string option;
    int status;
  } passwords[] = {{"--password-file " + Quote(secret), 0},
                   {"--password user-secret", 0},
                   {"--password-file " + Quote(temp_ / "none.txt"), 2}};
  for (const auto& p : passwords) {
    fs::remove(temp_ / "unlocked.pdf");
    const std::string opened = Batch(QS_BATCH_PROBE_DIR,
                                     "--command 'Stamp Subject' " + p.option + " --output " +
                                         Quote(temp_ / "unlocked.pdf") + " " + Quote(locked),
                                     status);
    EXPECT_EQ(status, p.status) << p.option << "\n" << opened;
    EXPECT_EQ(fs::exists(temp_ / "unlocked.pdf"), p.status == 0) << p.option;
  }
}

TEST_F(QshostBatch, BadArgumentsSettingsAndOutputFoldersStopTheRunBeforeAnythingIsWritten) {
  const std::string input = Copy(HostData("pages.pdf"), "in/a.pdf");
  temp_.Write("bad.qsf",
              "QSCAB 1\n\"Settings\" = cab {\n  \"OverlapMethod\" = text \"two\"\n}\nEND\n");
  temp_.Write("unknown.qsf", "QSCAB 1\n\"Settings\" = cab {\n  \"NoSuchKey\" = int 1\n}\nEND\n");
  temp_.Write("torn.qsf", "QSCAB 1\n\"Settings\" = cab {\n");
  temp_.Write("blocker", "a file");
  const std::string run = "--command 'Redact Document' ";
  const struct {
    std::string args;
    std::string message;
  } cases[] = {
      {run + "--settings bad.qsf --output-folder out " + Quote(input),
       "OverlapMethod must be an integer"},
      {run + "--settings unknown.qsf --output-folder out " + Quote(input), "unknown key NoSuchKey"},
      {run + "--settings torn.qsf --output-folder out " + Quote(input), "not a settings file"},
      {run + "--set OverlapMethod=two --output-folder out " + Quote(input),
       "\"two\" is not an integer"},
      {run + "--set PatternMatchingSettings/NoSuchKey=true --output-folder out " + Quote(input),
       "unknown key"},
      {run + "--set Color=1 --output-folder out " + Quote(input), "set its keys"},
      {run + "--output-folder blocker/out " + Quote(input), "cannot make the folder"},
      {run + "--output " + Quote(input) + " " + Quote(input), "would replace the input"},
      {run + "--output-folder " + Quote(temp_ / "in") + " " + Quote(input),
       "would replace the input"},
      {"--command 'No Such Command' --output-folder out " + Quote(input), "no command"},
      {"--command 'Mark Up Text With Template' --output-folder out " + Quote(input),
       "--set _PathToTemplate"},
      {run + Quote(input), "--output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    int status = -1;
    const std::string out = Batch(QS_PLUGIN_DIR, c.args, status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(temp_ / "out"));
  }
  EXPECT_EQ(qs::test::Slurp(input), qs::test::Slurp(HostData("pages.pdf")));
}

// --configure shows a dialog only after everything it needs was checked: a command line, a
// command or a settings file it cannot use is refused with the reason before the screen is
// asked for, and the file is left as it was (a missing one is not made).
TEST_F(QshostBatch, ConfigureRefusesWhatItCannotUseAndWritesNothing) {
  const std::string mine = "QSCAB 1\n\"Settings\" = cab {\n  \"OverlapMethod\" = int 2\n}\nEND\n";
  temp_.Write("mine.qsf", mine);
  temp_.Write("torn.qsf", "QSCAB 1\n\"Settings\" = cab {\n");
  temp_.Write("unknown.qsf", "QSCAB 1\n\"Settings\" = cab {\n  \"NoSuchKey\" = int 1\n}\nEND\n");
  temp_.Write("words.cfs", "QSCAB 1\n\"Dict0\" = cab {\n}\nEND\n");
  fs::create_directories(temp_ / "folder.qsf");
  const std::string patterns = "--configure 'Mark Up Text Patterns' ";
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"--configure 'No Such Command' --settings mine.qsf", 2, "no command \"No Such Command\""},
      {"--configure 'Remove All Attachments' --settings mine.qsf", 2, "has no options to set"},
      {patterns, 2, "--configure needs --settings FILE"},
      {patterns + "--settings mine.qsf a.pdf", 2, "not the file a.pdf"},
      {patterns + "--settings mine.qsf --command 'Redact Document'", 2, "not --command"},
      {patterns + "--settings torn.qsf", 2, "not a settings file"},
      {patterns + "--settings unknown.qsf", 2, "unknown key NoSuchKey"},
      {patterns + "--settings words.cfs", 2, "holds no \"Settings\" or \"LastSettings\" group"},
      {patterns + "--settings folder.qsf", 2, "is a folder"},
      {patterns + "--settings none/new.qsf", 2, "does not exist"},
      // Everything checked, and no display to show the dialog on.
      {patterns + "--settings mine.qsf", 3, "no screen"},
      {patterns + "--settings new.qsf", 3, "no screen"},
  };
  const std::vector<std::string> before = {temp_.Read("torn.qsf"), temp_.Read("unknown.qsf"),
                                           temp_.Read("words.cfs")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    int status = -1;
    // qshost loads the GTK view to find there is no display: the leak checker leaves out what
    // fontconfig keeps for the process, as for every program that loads it.
    const std::string run = RunCommand(
        "cd " + Quote(temp_.Path()) + " && env -u DISPLAY -u WAYLAND_DISPLAY LSAN_OPTIONS=" +
            Quote("suppressions=" + std::string(QS_SOURCE_DIR) +
                  "/platform/modules/gtk/lsan.supp") +
            " XDG_DATA_HOME=" + Quote(temp_ / "data") + " XDG_CONFIG_HOME=" +
            Quote(temp_ / "config") + " " + Quote(QS_QSHOST_PATH) + " batch " + c.args,
        status);
    EXPECT_EQ(status, c.status) << run;
    EXPECT_NE(run.find(c.message), std::string::npos) << run;
  }
  EXPECT_EQ(temp_.Read("mine.qsf"), mine);
  EXPECT_EQ((std::vector<std::string>{temp_.Read("torn.qsf"), temp_.Read("unknown.qsf"),
                                      temp_.Read("words.cfs")}),
            before);
  EXPECT_FALSE(fs::exists(temp_ / "new.qsf"));
  EXPECT_FALSE(fs::exists(temp_ / "none"));
  // Nothing was left beside the files either (a temporary file is hidden beside its target).
  for (const auto& entry : fs::directory_iterator(temp_.Path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

std::string EngineData(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/engine/tests/data/" + name;
}

// The number of annotations of each page, as qpdf's JSON gives them.
std::string AnnotCounts(const std::string& pdf) {
  int status = 0;
  return RunCommand(
      "qpdf --json=2 --json-key=pages --json-key=qpdf " + Quote(pdf) +
          " | /usr/bin/python3 -c 'import json,sys; d=json.load(sys.stdin); o=d[\"qpdf\"][1]; "
          "print([len(o[\"obj:\"+p[\"object\"]][\"value\"].get(\"/Annots\", [])) "
          "for p in d[\"pages\"]])'",
      status);
}

TEST_F(QshostBatch, RemovingAllAttachmentsLeavesNoEmbeddedFileInTheOutput) {
  const std::string input = Copy(EngineData("attachments.pdf"), "in/att.pdf");
  int status = -1;
  const std::string out =
      Batch(QS_PLUGIN_DIR, "--command 'Remove All Attachments' --output-folder out " + Quote(input),
            status);
  ASSERT_EQ(status, 0) << out;
  const std::string result = temp_ / "out/att.pdf";
  ASSERT_TRUE(qs::test::PassesQpdfCheck(result));
  EXPECT_NE(
      RunCommand("qpdf --list-attachments " + Quote(result), status).find("no embedded files"),
      std::string::npos);
  const std::string objects = RunCommand(
      "qpdf --qdf --object-streams=disable --stream-data=uncompress " + Quote(result) + " -",
      status, false);
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.find("EMBEDDED-PAYLOAD"), std::string::npos);
  EXPECT_EQ(objects.find("/EmbeddedFile"), std::string::npos);
}

TEST_F(QshostBatch, TheTemplateCommandMarksThePagesTheTemplateRepeatGives) {
  // One template page with one rectangle, repeated every three pages.
  const std::string templ = temp_.Write("t.qmt", R"(QSCAB 1
"RedactingFileVersion" = int 99991
"NumPages" = int 1
"NumRepeat" = int 3
"Page0" = cab {
  "NumAnnots" = int 1
  "Annot0" = cab {
    "SubType" = atom "Square"
    "Rect" = cab {
      "Left" = double 100
      "Right" = double 200
      "Top" = double 300
      "Bottom" = double 250
    }
    "Color" = cab {
      "Space" = int 1
      "Item0" = double 1
      "Item1" = double 0
      "Item2" = double 0
      "Item3" = double 0
    }
    "Contents" = text "B6"
  }
}
END
)");
  const std::string input = Copy(EngineData("pages-7.pdf"), "in/seven.pdf");
  int status = -1;
  const std::string out =
      Batch(QS_PLUGIN_DIR,
            "--command 'Mark Up Text With Template' --set _PathToTemplate=" + Quote(templ) +
                " --output-folder out " + Quote(input),
            status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(AnnotCounts(temp_ / "out/seven.pdf"), "[1, 0, 0, 1, 0, 0, 1]\n");
}

// A pass that fails (here: the dictionary to use is not in the user's dictionary file)
// fails its document: the sequence stops, no output is written and the run exits non-zero.
TEST_F(QshostBatch, AFailedPassWritesNoOutput) {
  const std::string input = Copy(HostData("pages.pdf"), "in/a.pdf");
  int status = -1;
  const std::string out = Batch(QS_PLUGIN_DIR,
                                "--command 'mark up text from dictionary' --command 'Redact "
                                "Document' --set DictionaryToUse=NoSuchDictionary "
                                "--output-folder out " +
                                    Quote(input),
                                status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("Mark Up Text From Dictionary failed"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/a.pdf"));
}

std::string ReportData(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/qshost/tests/data/report/" + name;
}

// The lines of `text` that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) lines.push_back(line);
  return lines;
}

// Each file's summary is one line with the counts of its whole sequence, each mark counted
// once (data/report/marks.pdf: four values the patterns find, one image), in a serial run and
// in worker processes alike.
TEST_F(QshostBatch, EachFileGetsOneSummaryLineWithTheCountsOfItsSequence) {
  const std::vector<std::string> values = {"alice.smith@example.org", "dan.white@example.com",
                                           "219-09-9999", "carol.jones@example.net"};
  size_t characters = 0;
  for (const std::string& value : values) characters += value.size();
  const std::string inputs = Quote(Copy(ReportData("marks.pdf"), "in/a.pdf")) + " " +
                             Quote(Copy(ReportData("marks.pdf"), "in/b.pdf"));
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(temp_ / "out");
    int status = -1;
    const std::string out =
        Batch(QS_PLUGIN_DIR,
              "--command 'Mark Up Text Patterns' --command 'Mark Up All Images' --command 'Redact "
              "Document' --set PatternMatchingSettings/MarkupSSN=true --set "
              "PatternMatchingSettings/MarkupEmails=true --jobs " +
                  std::string(jobs) + " --output-folder out " + inputs,
              status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(LinesWith(out, "marks added").size(), 2u) << out;
    for (const char* name : {"a", "b"}) {
      const std::string written = temp_ / ("out/" + std::string(name) + ".pdf");
      const std::string summary = std::string(": written to out/") + name + ".pdf\n  marks added " +
                                  std::to_string(values.size() + 1) +
                                  "; marks taken from the file 0; characters redacted " +
                                  std::to_string(characters) +
                                  "; images redacted 1; annotations redacted 0; log: " +
                                  (temp_ / ("in/" + std::string(name) + ".htm")) + "\n";
      EXPECT_NE(out.find(summary), std::string::npos) << summary << out;
      const std::string text = RunCommand("pdftotext " + Quote(written) + " -", status);
      for (const std::string& value : values)
        EXPECT_EQ(text.find(value), std::string::npos) << value;
    }
  }
}

// A redaction that is refused (data/report/pattern-cell.pdf: text in a tiling pattern's cells
// under the marks of pages 2 and 3) says on the command line which pages and what could not
// be redacted, each once; the HTML log keeps its lines as before.
TEST_F(QshostBatch, ARefusedRedactionSaysWhichPageAndWhatCouldNotBeRedacted) {
  const std::string input = Copy(ReportData("pattern-cell.pdf"), "in/cell.pdf");
  int status = -1;
  const std::string out = Batch(
      QS_PLUGIN_DIR, "--command 'Redact Document' --output-folder out " + Quote(input), status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/cell.pdf"));
  const std::string reason =
      "Content painted with a pattern under a redacting area could not be redacted; its mark "
      "stays.";
  const std::vector<std::string> failed = LinesWith(out, input + ": FAILED: ");
  const std::vector<std::string> told = LinesWith(out, "qshost: " + input + ": ");
  ASSERT_EQ(failed.size(), 1u) << out;
  ASSERT_EQ(told.size(), 1u) << out;
  for (const std::string& line : {failed[0], told[0]}) {
    EXPECT_NE(line.find("Redact Document failed: "), std::string::npos) << line;
    EXPECT_NE(line.find("Page 2: " + reason), std::string::npos) << line;
    // The last reason may lose its full stop to what the line says after it.
    EXPECT_NE(line.find("Page 3: " + reason.substr(0, reason.size() - 1)), std::string::npos)
        << line;
    EXPECT_EQ(line.find("Page 2: ", line.find("Page 2: ") + 1), std::string::npos) << line;
    EXPECT_EQ(line.find("Page 1"), std::string::npos) << line;
  }
  const std::string log = qs::test::Slurp(temp_ / "in/cell.htm");
  EXPECT_EQ(LinesWith(log, "<li>Page 2: " + reason + "</li>").size(), 2u) << log;
}

TEST_F(QshostBatch, WorkerProcessesGiveTheOutputsAndSummariesOfASerialRun) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 5; ++i)
    inputs.push_back(Copy(HostData(i == 2 ? "not-a-pdf.pdf" : "pages.pdf"),
                          "in/f" + std::to_string(i) + ".pdf"));
  std::string files;
  for (const std::string& f : inputs) files += " " + Quote(f);
  std::string outs[2];
  for (int run = 0; run < 2; ++run) {
    const std::string cwd = temp_ / ("run" + std::to_string(run));
    fs::create_directories(cwd);
    int status = -1;
    outs[run] = Batch(QS_BATCH_PROBE_DIR,
                      "--command 'Stamp Subject' --jobs " + std::string(run == 0 ? "1" : "3") +
                          " --output-folder out" + files,
                      status, cwd);
    EXPECT_EQ(status, 1) << outs[run];
  }
  EXPECT_EQ(outs[0], outs[1]);
  for (int i = 0; i < 5; ++i) {
    const std::string name = "out/f" + std::to_string(i) + ".pdf";
    const std::string serial = temp_ / ("run0/" + name);
    const std::string workers = temp_ / ("run1/" + name);
    ASSERT_EQ(fs::exists(serial), i != 2);
    ASSERT_EQ(fs::exists(workers), i != 2);
    if (i != 2) {
      EXPECT_EQ(Subject(serial), Subject(workers));
    }
  }
}

// Without --jobs, the files run in as many workers as the processors qshost may run on
// (taskset narrows them), not the machine's: one on one processor, two on two. Several files
// run each in a worker of its own either way (one at a time on one processor).
TEST_F(QshostBatch, TheDefaultWorkersFollowTheProcessorsQshostMayRunOn) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  std::string files;
  for (int i = 0; i < 3; ++i)
    files += " " + Quote(Copy(HostData("pages.pdf"), "in/f" + std::to_string(i) + ".pdf"));
  for (size_t n = 1; n <= cpus.size(); ++n) {
    std::string list = std::to_string(cpus[0]);
    if (n == 2) list += "," + std::to_string(cpus[1]);
    SCOPED_TRACE("taskset -c " + list);
    const std::string out = "out" + std::to_string(n);
    int status = -1;
    const std::string text =
        RunCommand("cd " + Quote(temp_.Path()) +
                       " && QS_PROBE_STAMP_PROCESS=1 XDG_DATA_HOME=" + Quote(temp_ / "data") +
                       " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " taskset -c " + list + " " +
                       Quote(QS_QSHOST_PATH) + " --plugins " + Quote(QS_BATCH_PROBE_DIR) +
                       " batch --command 'Stamp Subject' --output-folder " + out + files,
                   status);
    ASSERT_EQ(status, 0) << text;
    const std::string help =
        RunCommand("taskset -c " + list + " " + Quote(QS_QSHOST_PATH) + " --plugins " +
                       Quote(QS_BATCH_PROBE_DIR) + " batch --help",
                   status);
    EXPECT_NE(help.find("--jobs here: " + std::to_string(n) + " by default"), std::string::npos)
        << help;
    std::set<std::string> stamps;
    for (int i = 0; i < 3; ++i) {
      const std::string subject = Subject(temp_ / (out + "/f" + std::to_string(i) + ".pdf"));
      EXPECT_EQ(subject.rfind("[stamped by ", 0), 0u) << subject;
      stamps.insert(subject);
    }
    EXPECT_EQ(stamps.size(), 3u) << text;
  }
  if (cpus.size() < 2) GTEST_SKIP() << "the tests may run on one processor only";
}

}  // namespace qshost_batch_test
