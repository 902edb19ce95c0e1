// qshost batch and what it writes: an output never takes the place of a file already there
// unless --overwrite says so (two runs into one folder both keep their outputs), names as
// long as a name may be are written, a write over the file size limit fails that file alone,
// a file that crashes the process or runs out of memory fails alone at --jobs 1 too, and the
// reasons a file fails or is written with say what happened (the size limit, a wrong
// password, an owner's restrictions, an annotation summary that cannot be written).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <testsupport/TestFiles.h>

#include "QshostJobRun.h"

namespace qshost_batch_outputs_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

std::string HostData(const std::string& name) {
  return std::string(QS_SOURCE_DIR) + "/host/tests/data/" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder, sorted (hidden ones too: a temporary file left is one).
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class QshostBatchOutputs : public ::testing::Test {
 protected:
  // Runs qshost batch in the temporary folder, per-user files below it, at most two minutes;
  // `before` runs first in the same shell (ulimit, variables). stdout and stderr together.
  std::string Batch(const std::string& plugins, const std::string& args, int& status,
                    const std::string& before = "") {
    return RunCommand("cd " + Quote(temp_.Path()) + " && " + before +
                          " XDG_DATA_HOME=" + Quote(temp_ / "data") +
                          " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " timeout 120 " +
                          Quote(QS_QSHOST_PATH) + " --plugins " + Quote(plugins) + " batch " + args,
                      status);
  }
  std::string Copy(const std::string& from, const std::string& name) {
    const std::string to = temp_ / name;
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
  }

  TempFolder temp_;
};

TEST_F(QshostBatchOutputs, AFileAlreadyThereIsKeptAndTheOutputTakesTheNextNameUnlessOverwrite) {
  Copy(HostData("pages.pdf"), "in/doc.pdf");
  const std::string stamp = "--command 'Stamp Subject' --jobs 1 ";
  const struct {
    std::string args;
    std::string line;
  } runs[] = {
      {"--output-folder out in/doc.pdf", "in/doc.pdf: written to out/doc.pdf\n"},
      {"--output-folder out in/doc.pdf",
       "in/doc.pdf: written to out/doc_1.pdf (out/doc.pdf was already there and is kept; "
       "--overwrite replaces it)\n"},
      {"--output-folder out in/doc.pdf",
       "in/doc.pdf: written to out/doc_2.pdf (out/doc.pdf was already there and is kept; "
       "--overwrite replaces it)\n"},
      {"--overwrite --output-folder out in/doc.pdf",
       "in/doc.pdf: written to out/doc.pdf, replacing the file that was there\n"},
      {"--output mine in/doc.pdf",
       "in/doc.pdf: written to mine_1 (mine was already there and is kept; --overwrite "
       "replaces it)\n"},
  };
  temp_.Write("mine", "the user's own file\n");
  std::string first;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.args);
    int status = -1;
    const std::string out = Batch(QS_BATCH_PROBE_DIR, stamp + run.args, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(run.line), std::string::npos) << out;
    if (first.empty()) first = ReadFile(temp_ / "out/doc.pdf");
  }
  EXPECT_EQ(Names(temp_ / "out"), (std::vector<std::string>{"doc.pdf", "doc_1.pdf", "doc_2.pdf"}));
  EXPECT_EQ(temp_.Read("mine"), "the user's own file\n");
  EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / "mine_1"));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / "out/doc_2.pdf"));

  // Two runs at once into one folder, with the same names: every output is kept, under a
  // name of its own, and each summary names the file it wrote.
  for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) Copy(HostData("pages.pdf"), name);
  const std::string env = "XDG_DATA_HOME=" + Quote(temp_ / "data") +
                          " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " ";
  const std::string one = env + Quote(QS_QSHOST_PATH) + " --plugins " + Quote(QS_BATCH_PROBE_DIR) +
                          " batch --command 'Stamp Subject' --jobs 3 --output-folder both " +
                          "a.pdf b.pdf c.pdf";
  int status = -1;
  const std::string out = RunCommand(
      "cd " + Quote(temp_.Path()) + " && (" + one + " > one.txt & " + one + " > two.txt & wait)",
      status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Names(temp_ / "both"),
            (std::vector<std::string>{"a.pdf", "a_1.pdf", "b.pdf", "b_1.pdf", "c.pdf", "c_1.pdf"}));
  const std::string summaries = temp_.Read("one.txt") + temp_.Read("two.txt");
  for (const char* name : {"a", "b", "c"}) {
    const std::string plain = std::string(name) + ".pdf: written to both/" + name + ".pdf";
    const std::string numbered = std::string(name) + ".pdf: written to both/" + name + "_1.pdf";
    EXPECT_EQ(qs::test::CountOf(summaries, plain + "\n"), 1u) << summaries;
    EXPECT_EQ(qs::test::CountOf(summaries, numbered + " ("), 1u) << summaries;
  }
}

// A name of 254 bytes ("a" and 83 characters of three bytes each, then ".pdf"): its output,
// its temporary file and its log are all written, the temporary names cut at a character; run
// again, the output already there is kept and the new one takes the numbered name, its stem
// cut at a character so that "_1" fits.
TEST_F(QshostBatchOutputs, TheLongestNamesAreWrittenAndRedacted) {
  std::string stem = "a";
  for (int i = 0; i < 83; ++i) stem += "\xe6\x96\x87";  // U+6587
  ASSERT_EQ(stem.size() + 4, 254u);
  Copy(HostData("pages.pdf"), "in/" + stem + ".pdf");
  const std::string args =
      "--command 'Mark Up Text Patterns' --command 'Redact Document' --set SaveLogFile=true "
      "--output-folder out in/" +
      stem + ".pdf";
  int status = -1;
  const std::string out = Batch(QS_PLUGIN_DIR, args, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("too long"), std::string::npos) << out;
  EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / ("out/" + stem + ".pdf"))) << out;
  EXPECT_EQ(Names(temp_ / "out"), std::vector<std::string>{stem + ".pdf"});
  EXPECT_EQ(Names(temp_ / "in"), (std::vector<std::string>{stem + ".htm", stem + ".pdf"}));

  const std::string numbered = stem.substr(0, stem.size() - 3) + "_1.pdf";  // 253 bytes
  const std::string again = Batch(QS_PLUGIN_DIR, args, status);
  EXPECT_EQ(status, 0) << again;
  EXPECT_NE(again.find("written to out/" + numbered + " (out/" + stem + ".pdf was already there"),
            std::string::npos)
      << again;
  EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / ("out/" + numbered))) << again;
  EXPECT_EQ(Names(temp_ / "out"), (std::vector<std::string>{numbered, stem + ".pdf"}));
}

// A file named like an option ("-rf.pdf", "--overwrite") is given after "--", which ends the
// options of qshost and of qshost batch alike; without it the name is refused as an option.
TEST_F(QshostBatchOutputs, FilesNamedLikeOptionsAreGivenAfterTwoDashes) {
  Copy(HostData("pages.pdf"), "-rf.pdf");
  Copy(HostData("pages.pdf"), "--overwrite");
  const std::string stamp = "--command 'Stamp Subject' --jobs 1 --output-folder out ";
  int status = -1;
  std::string out = Batch(QS_BATCH_PROBE_DIR, stamp + "-- -rf.pdf --overwrite", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("-rf.pdf: written to out/-rf.pdf\n"), std::string::npos) << out;
  EXPECT_NE(out.find("2 of 2 files written"), std::string::npos) << out;
  EXPECT_EQ(Names(temp_ / "out"), (std::vector<std::string>{"--overwrite", "-rf.pdf"}));
  out = Batch(QS_BATCH_PROBE_DIR, stamp + "-rf.pdf", status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("unknown option -rf.pdf"), std::string::npos) << out;

  out = RunCommand(
      "cd " + Quote(temp_.Path()) + " && " + Quote(QS_QSHOST_PATH) + " words -- -rf.pdf", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("{\"file\": \"-rf.pdf\""), std::string::npos) << out;
  out = RunCommand("cd " + Quote(temp_.Path()) + " && " + Quote(QS_QSHOST_PATH) + " words -rf.pdf",
                   status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("unknown option -rf.pdf"), std::string::npos) << out;
}

// The annotation summary goes beside the input; a name it cannot take (here longer than a
// name may be) is a warning with its cause, and the redacted output is written all the same.
TEST_F(QshostBatchOutputs, AnAnnotationSummaryThatCannotBeWrittenIsAWarning) {
  const std::string stem(246, 's');
  Copy(HostData("pages.pdf"), stem + ".pdf");
  int status = -1;
  const std::string out = Batch(QS_PLUGIN_DIR,
                                "--command 'Redact Document' --set SummarizeAnnotations=true "
                                "--output out.pdf " +
                                    stem + ".pdf",
                                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / "out.pdf")) << out;
  EXPECT_NE(out.find("warning: the annotation summary could not be written ("), std::string::npos)
      << out;
  EXPECT_NE(out.find("File name too long"), std::string::npos) << out;
  EXPECT_NE(out.find("1 of 1 files written, 1 with warnings"), std::string::npos) << out;
}

// A script that the batch parameters switch on is not run, and the summary says so and why
// (the parameters' scripts are never run), in place of a reason about another origin.
TEST_F(QshostBatchOutputs, AScriptTheParametersSwitchOnSaysWhyItIsNotRun) {
  Copy(HostData("pages.pdf"), "in.pdf");
  int status = -1;
  const std::string out = Batch(QS_PLUGIN_DIR,
                                "--command 'Redact Document' --set ExecuteScriptBefore=true "
                                "--set 'ScriptBefore=this.info.Title = \"x\";' --output out.pdf "
                                "in.pdf",
                                status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("warning: the script to run before redacting was not run: it came with the "
                     "batch sequence's parameters (a settings file or --set in qshost batch), "
                     "whose scripts are never run"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("loaded from a file"), std::string::npos) << out;
}

// ulimit -f: the write past the limit fails that file (the process is not ended by SIGXFSZ),
// its temporary file is removed, and the run goes on to the next file and its summary.
TEST_F(QshostBatchOutputs, AWriteOverTheFileSizeLimitFailsThatFileAndLeavesNothing) {
  Copy(HostData("pages.pdf"), "a.pdf");
  Copy(HostData("pages.pdf"), "b.pdf");
  for (const std::string files : {"a.pdf", "a.pdf b.pdf"}) {
    SCOPED_TRACE(files);
    fs::remove_all(temp_ / "out");
    int status = -1;
    const std::string out =
        Batch(QS_BATCH_PROBE_DIR, "--command 'Stamp Subject' --jobs 1 --output-folder out " + files,
              status, "ulimit -f 1 &&");
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("a.pdf: FAILED: cannot write"), std::string::npos) << out;
    EXPECT_NE(out.find("File too large"), std::string::npos) << out;
    EXPECT_NE(out.find("0 of " + std::to_string(files.size() > 6 ? 2 : 1) + " files written"),
              std::string::npos)
        << out;
    EXPECT_TRUE(Names(temp_ / "out").empty()) << out;
  }
}

// At --jobs 1 a file that ends the process, or runs out of memory, fails with its reason and
// the others are written; a single file out of memory fails by name with the summary line.
TEST_F(QshostBatchOutputs, AFileThatCrashesOrRunsOutOfMemoryFailsAloneAtOneJob) {
  Copy(HostData("pages.pdf"), "good1.pdf");
  Copy(HostData("pages.pdf"), "fault.pdf");
  Copy(HostData("pages.pdf"), "good2.pdf");
  const struct {
    std::string fault;
    std::string files;
    std::string failed;
    std::string summary;
    int written;
  } cases[] = {
      {"abort", "good1.pdf fault.pdf good2.pdf",
       "fault.pdf: FAILED: the worker process was killed by signal 6", "2 of 3 files written", 2},
      {"oom", "good1.pdf fault.pdf good2.pdf", "fault.pdf: FAILED: out of memory; no output",
       "2 of 3 files written", 2},
      {"oom", "fault.pdf", "fault.pdf: FAILED: out of memory; no output", "0 of 1 files written",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault + ": " + c.files);
    fs::remove_all(temp_ / "out");
    int status = -1;
    const std::string out = Batch(
        QS_BATCH_PROBE_DIR, "--command 'Stamp Subject' --jobs 1 --output-folder out " + c.files,
        status, "QS_PROBE_FAULT=" + c.fault);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(c.failed), std::string::npos) << out;
    EXPECT_NE(out.find(c.summary), std::string::npos) << out;
    EXPECT_EQ(Names(temp_ / "out").size(), static_cast<size_t>(c.written)) << out;
    EXPECT_FALSE(fs::exists(temp_ / "out/fault.pdf"));
  }
}

// Why a file is refused or what was not held to: the workflow's size limit (its profile value
// applies to batch too), a missing or wrong password, an owner password's restrictions.
TEST_F(QshostBatchOutputs, RefusalsAndRestrictionsSayWhy) {
  // pages.pdf with holes after its end: 2 MB, and 1 MB past the default limit of 1024 MB.
  for (const auto& [name, size] :
       {std::pair<std::string, long long>{"two.pdf", 2ll << 20}, {"huge.pdf", 1025ll << 20}}) {
    Copy(HostData("pages.pdf"), name);
    fs::resize_file(temp_ / name, static_cast<uintmax_t>(size));
  }
  Copy(HostData("encrypted-password.pdf"), "locked.pdf");
  Copy(HostData("encrypted-restricted.pdf"), "restricted.pdf");
  const std::string profile =
      "qsplatform registry 1\n[Software\\Korvane\\Quillshade\\RedactingWorkflow]\n"
      "\"MaxDocumentMegabytes\"=dword:00000001\n";
  const struct {
    std::string args;
    bool smallLimit;
    int status;
    std::string line;
  } cases[] = {
      {"huge.pdf", false, 1,
       "huge.pdf: FAILED: cannot open: it is larger than 1024 MB (MaxDocumentMegabytes in the "
       "profile section RedactingWorkflow raises the limit)"},
      {"two.pdf", true, 1, "two.pdf: FAILED: cannot open: it is larger than 1 MB"},
      {"two.pdf", false, 0, "two.pdf: written to out/two.pdf"},
      {"locked.pdf", false, 1,
       "locked.pdf: FAILED: cannot open: the file is encrypted and needs its password (give it "
       "with --password-file FILE)"},
      {"--password wrong locked.pdf", false, 1,
       "locked.pdf: FAILED: cannot open: the password given is wrong for this file (give the "
       "right one with --password-file FILE)"},
      {"restricted.pdf", false, 0,
       "  the file's owner password restricts changing the document, changing its comments, "
       "filling its form, assembling its pages, copying its text and images, printing it; "
       "opened without it, the restrictions were not applied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(temp_ / "out");
    fs::remove_all(temp_ / "config");
    if (c.smallLimit) temp_.Write("config/qsplatform/registry.txt", profile);
    int status = -1;
    const std::string out =
        Batch(QS_BATCH_PROBE_DIR,
              "--command 'Stamp Subject' --jobs 1 --output-folder out " + c.args, status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

}  // namespace qshost_batch_outputs_test
