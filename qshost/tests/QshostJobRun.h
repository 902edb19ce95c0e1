#pragma once
// What the tests of the main job share: qshost batch run in a temporary folder that holds the
// per-user files (XDG_DATA_HOME and XDG_CONFIG_HOME below it), with the sample's dictionary
// installed where the plug-in reads the user's dictionaries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <testsupport/TestFiles.h>

namespace qs::test {

// How many times `part` stands in `text`, overlapping or not.
inline size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class QshostJobRun : public ::testing::Test {
 protected:
  // Runs qshost batch in the temporary folder; stdout and stderr together.
  std::string Batch(const std::string& args, int& status) { return HostBatch("", args, status); }
  // The same with qshost's own options first (--host-version 10).
  std::string HostBatch(const std::string& hostOptions, const std::string& args, int& status) {
    return RunCommand("cd " + Quote(temp_.Path()) + " && XDG_DATA_HOME=" + Quote(temp_ / "data") +
                          " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " " +
                          Quote(QS_QSHOST_PATH) + " " + hostOptions + " batch " + args,
                      status);
  }
  // tests/e2e/check_job.py's report on `output`, the job's output for `input` (the shipped
  // patterns; `extra`, the checker's further arguments); `passed` whether it found nothing
  // wrong.
  static std::string CheckJob(const std::string& input, const std::string& output,
                              const std::string& extra, bool& passed) {
    const std::string source = QS_SOURCE_DIR;
    int status = -1;
    const std::string report =
        RunCommand("/usr/bin/python3 " + Quote(source + "/qshost/tests/e2e/check_job.py") + " " +
                       Quote(source + "/resources/shipped/Patterns.txt") + " " + Quote(input) +
                       " " + Quote(output) + " " + extra,
                   status);
    passed = status == 0;
    return report;
  }
  // The sample's names ("Sample names") become the user's dictionary.
  void InstallSampleDictionary() {
    const std::string folder = temp_ / "data/Korvane/Quillshade";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(
        std::string(QS_SOURCE_DIR) + "/resources/sample/sample-dictionary.cfs",
        folder + "/QuillshadeDictLocal.cfs");
  }

  TempFolder temp_;
};

}  // namespace qs::test
