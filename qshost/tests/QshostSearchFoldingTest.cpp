// The searches' boundaries and foldings end to end (fixtures made by
// qshost/tests/data/job/make_search_fixtures.py): values with a footnote mark right after
// them, names written with typographic apostrophes, non-breaking hyphens, Arabic
// presentation forms and full-width letters, and a dictionary enciphered under another pass
// phrase than the installation's. qshost batch marks up (the built-in patterns and a
// dictionary) and redacts; tests/e2e/check_job.py checks the output with pdftotext, MuPDF,
// every decoded stream and string, qpdf --check and the rendering, and tests/e2e/
// check_marks.py that each footnote mark is still drawn where it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QshostJobRun.h"
#include "QshostWordLines.h"

namespace qshost_search_folding_test {

namespace fs = std::filesystem;
using qs::test::JobFixturePath;
using qs::test::QshostWordLines;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TextLines;

const std::string kSource = QS_SOURCE_DIR;
// The pass phrases of make_search_fixtures.py: the one the sealed dictionary was
// enciphered under, and the tests' installation's own.
const char* const kSealedPassPhrase = "sealed4test0phrase7other";
const char* const kInstallationPassPhrase = "install3test9phrase5mine";

class QshostSearchFolding : public qs::test::QshostJobRun {
 protected:
  void SetUp() override { fs::create_directories(Folder()); }

  std::string Folder() { return temp_ / "data/Korvane/Quillshade"; }
  void InstallDictionary(const std::string& name) {
    fs::copy_file(JobFixturePath(name), Folder() + "/QuillshadeDictLocal.cfs",
                  fs::copy_options::overwrite_existing);
  }
  // The installation's own pass phrase, at the top of its last-used settings.
  void SetPassPhrase(const std::string& phrase) {
    std::ofstream(Folder() + "/Quillshade.cfs")
        << "QSCAB 1\n\"DictionaryPassPhrase\" = text \"" << phrase << "\"\nEND\n";
  }

  // Marks the fixture up (the SSN and phone patterns and the dictionary), then redacts it
  // in a second run; answers the marked file's path.
  std::string MarkUpAndRedact(const std::string& name, const std::string& dictionary) {
    const std::string input = temp_ / name;
    fs::copy_file(JobFixturePath(name), input, fs::copy_options::overwrite_existing);
    int status = -1;
    std::string out = Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--set " +
            Quote("DictionaryToUse=" + dictionary) +
            " --set PatternMatchingSettings/MarkupSSN=true "
            "--set PatternMatchingSettings/MarkupPhones=true --output-folder marked " +
            Quote(input),
        status);
    EXPECT_EQ(status, 0) << out;
    const std::string marked = temp_ / ("marked/" + name);
    out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
    EXPECT_EQ(status, 0) << out;
    return marked;
  }

  // check_job.py's report on the output of `name`: `values` must be found on the input
  // (by the patterns or as given) and be gone from the output, `kept` must stay.
  std::string Check(const std::string& name, const std::string& marked,
                    const std::vector<std::string>& values, const std::vector<std::string>& kept,
                    bool& passed) {
    std::string extra = "--marks " + Quote(marked);
    for (const std::string& value : values) extra += " " + Quote(value);
    for (const std::string& word : kept) extra += " --keep " + Quote(word);
    const std::string report = CheckJob(temp_ / name, temp_ / ("out/" + name), extra, passed);
    for (const std::string& value : values)
      EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
    return report;
  }
};

// Each fixture's lines as qshost words reads them and as pdftotext does (pdftotext sets the
// Arabic name between embedding marks, with the blank before it inside them).
TEST_F(QshostSearchFolding, WordsReadTheLinesAsPdftotextDoes) {
  struct Case {
    const char* file;
    std::vector<std::pair<int, std::string>> differ;  // line, and qshost's reading of it
  };
  const std::vector<Case> cases = {
      {"footnote-marks.pdf", {}},
      {"folded-letters.pdf",
       {{2, "Agent \uFEDB\uFEAE\uFEF3\uFEE2 \uFEA3\uFEAA\uFE8D\uFEA9 approved"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    int status = -1;
    std::vector<std::string> expected = TextLines(
        RunCommand("pdftotext -enc UTF-8 " + Quote(JobFixturePath(c.file)) + " -", status, false));
    ASSERT_GE(expected.size(), 5u);
    for (const auto& [line, text] : c.differ) expected[static_cast<size_t>(line)] = text;
    EXPECT_EQ(QshostWordLines(JobFixturePath(c.file)), expected);
  }
}

// A footnote mark right after a value (raised by Ts, in its own BT raised by Tm, lowered by
// Ts, or a superscript or subscript character) is a boundary for the patterns and the
// dictionary's whole words: the values go, the marks stay where they were. A number that
// continues a longer word (after 255 letters, or drawn over the word before it) is no value
// and stays.
TEST_F(QshostSearchFolding, FootnoteMarksAfterValuesStay) {
  InstallDictionary("search-dictionary.cfs");
  const std::string marked = MarkUpAndRedact("footnote-marks.pdf", "Search names");
  bool passed = false;
  const std::string report = Check(
      "footnote-marks.pdf", marked,
      {"579-26-3381", "Anneliese Brandt", "(512) 555-0251", "646-555-0123", "Tobias Kettering",
       "306-52-4471", "(617) 555-0159", "415.555.0142", "219-09-9999", "Marisol Vega"},
      {"SSN", "on file", "Counsel", "signed the brief", "after noon", "only at night", "holds",
       "today", "evenings", "Badge", "issued", "Z123-45-6789", "Item246-80-1357 stays whole",
       "Values kept on this page"},
      passed);
  EXPECT_TRUE(passed) << report;
  int status = -1;
  const std::string marks = RunCommand(
      "/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/check_marks.py") + " " +
          Quote(temp_ / "footnote-marks.pdf") + " " + Quote(temp_ / "out/footnote-marks.pdf") +
          " 579-26-3381 2 'Anneliese Brandt' 3 555-0251 4 646-555-0123 5 'Tobias Kettering' "
          "\u00B9 306-52-4471 \u00B2 555-0159 \u00B3 415.555.0142 \u2074 219-09-9999 \u2082 "
          "'Marisol Vega' \u2082",
      status);
  EXPECT_EQ(status, 0) << marks;
}

// The dictionary's entries as typed (an ASCII apostrophe and hyphen, Arabic base letters,
// ordinary letters) find the names the page writes with a typographic apostrophe, a
// non-breaking hyphen, presentation forms and full-width letters, and the marks cover those
// names' own characters: the words around them stay.
TEST_F(QshostSearchFolding, NamesInOtherFormsThanTheDictionarysAreGone) {
  InstallDictionary("search-dictionary.cfs");
  const std::string marked = MarkUpAndRedact("folded-letters.pdf", "Search names");
  bool passed = false;
  const std::string report =
      Check("folded-letters.pdf", marked,
            // The Arabic name as pdftotext reads it (the forms in reading order) and as MuPDF
            // does (as shown).
            {"O\u2019Rourke", "Lindqvist\u2011Berg", "\uFEDB\uFEAE\uFEF3\uFEE2",
             "\uFEA3\uFEAA\uFE8D\uFEA9", "\uFEE2\uFEF3\uFEAE\uFEDB", "\uFEA9\uFE8D\uFEAA\uFEA3",
             "\uFF2D\uFF41\uFF52\uFF49\uFF53\uFF4F\uFF4C \uFF36\uFF45\uFF47\uFF41"},
            {"Claimant Sean", "wrote twice", "Witness Maja", "signed", "Agent", "approved", "Typed",
             "here", "Values kept on this page"},
            passed);
  EXPECT_TRUE(passed) << report;
}

// A dictionary enciphered under another pass phrase than the installation's own (an
// installation that set its own over existing dictionaries) fails the file with its reason
// and writes nothing, though each of its entries deciphers to text without control
// characters under the installation's phrase; under the phrase it was enciphered under it
// reads, and its names go.
TEST_F(QshostSearchFolding, ADictionaryOfAnotherPassPhraseFailsTheFile) {
  InstallDictionary("sealed-dictionary.cfs");
  const std::string input = temp_ / "footnote-marks.pdf";
  fs::copy_file(JobFixturePath("footnote-marks.pdf"), input);
  const std::string args =
      "--command 'Mark Up Text From Dictionary' --command 'Redact Document' "
      "--set 'DictionaryToUse=Sealed names' --output-folder out " +
      Quote(input);
  SetPassPhrase(kInstallationPassPhrase);
  int status = -1;
  std::string out = Batch(args, status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("The dictionary \"Sealed names\""), std::string::npos) << out;
  EXPECT_NE(out.find("under this installation's pass phrase (DictionaryPassPhrase)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("no output written"), std::string::npos) << out;
  EXPECT_EQ(out.find(kInstallationPassPhrase), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/footnote-marks.pdf"));

  SetPassPhrase(kSealedPassPhrase);
  out = Batch(args, status);
  ASSERT_EQ(status, 0) << out;
  const std::string text =
      RunCommand("pdftotext -enc UTF-8 " + Quote(temp_ / "out/footnote-marks.pdf") + " -", status);
  for (const char* name : {"Brandt", "Kettering", "Vega"})
    EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
  for (const char* kept : {"Counsel Anneliese", "Witness Tobias", "Values kept on this page"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

}  // namespace qshost_search_folding_test
