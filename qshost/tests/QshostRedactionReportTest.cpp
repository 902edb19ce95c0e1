// What a redaction reports beside what it removes (qshost/tests/data/job/
// make_report_fixtures.py): the places of the file that still hold a value removed from a
// page (the structure elements' alternate texts of a file LibreOffice Writer exported among
// them), each a warning of the summary and of the HTML log (the texts withheld for an
// encrypted file); and the marks taken from the file (annotations it brought, redacted by
// their type's switch) counted apart from the marks the run added.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "QshostJobRun.h"

namespace qshost_redaction_report_test {

namespace fs = std::filesystem;
using qs::test::CountOf;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::Slurp;

const std::string kSource = QS_SOURCE_DIR;

std::string FixturePath(const std::string& name) {
  return kSource + "/qshost/tests/data/job/" + name;
}

// The lines of `text` that begin (after blanks) with `start`, without the blanks.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// The values page 1 of copies.pdf draws, which its other texts repeat.
const std::vector<std::string> kCopiedValues = {"L. Sauvage", "219-09-9999",
                                                "lena.vasquez@example.org", "(415) 555-0142"};

class QshostRedactionReport : public qs::test::QshostJobRun {
 protected:
  void SetUp() override {
    const std::string folder = temp_ / "data/Korvane/Quillshade";
    fs::create_directories(folder);
    fs::copy_file(FixturePath("report-dictionary.cfs"), folder + "/QuillshadeDictLocal.cfs");
  }
  // The main job (the patterns for SSNs, phones and e-mails, the dictionary "Report names",
  // then "Redact Document") on a copy of the fixture, with `settings` added; the output is
  // out/NAME.
  std::string Job(const std::string& name, const std::string& settings, int& status) {
    const std::string input = temp_ / name;
    fs::copy_file(FixturePath(name), input, fs::copy_options::overwrite_existing);
    return Batch(
        "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
        "--command 'Redact Document' --set 'DictionaryToUse=Report names' "
        "--set PatternMatchingSettings/MarkupSSN=true "
        "--set PatternMatchingSettings/MarkupPhones=true "
        "--set PatternMatchingSettings/MarkupEmails=true " +
            settings + " --output-folder out " + Quote(input),
        status);
  }
};

// Every place of copies.pdf that repeats a value redacted on page 1 is a warning, in the
// summary and in the log, whatever its string's encoding and however the value is written
// there; a near miss (a longer surname) and the places that hold no value are not. The
// document information and the XMP metadata are looked at only when they are not cleared.
// The file is written all the same, its values gone from the pages.
TEST_F(QshostRedactionReport, PlacesThatStillHoldARemovedValueAreWarnings) {
  const std::vector<std::string> always = {
      "warning: still in: outline title 'Statement of L. Sauvage'",
      "warning: still in: outline title 'Contact LENA.VASQUEZ@EXAMPLE.ORG'",
      "warning: still in: page label of page 1 'L.SAUVAGE-'",
      "warning: still in: destination name 'Statement_of_L._Sauvage'",
      "warning: still in: destination name 'ssn-219-09-9999'",
      "warning: still in: document JavaScript 'app.alert('Write to lena.vasquez@example.org');'",
      "warning: still in: opening action's JavaScript 'var ssn = \"219-09-9999\";'",
      "warning: still in: article thread Title 'Call (415) 555 0142'",
      "warning: still in: form field tooltip 'Claimant L. Sauvage'",
      "warning: still in: form field value '219 09 9999'",
      "warning: still in: annotation contents on page 2 'Call L. Sauvage at (415) 555-0142'",
      "warning: still in: annotation author on page 2 'L. Sauvage'",
      "warning: still in: annotation contents on page 2 'Reviewed with L. Sauvage\u2019s counsel'",
  };
  struct Case {
    const char* settings;
    std::vector<std::string> more;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"--set DeleteMetadata=false",
       {"warning: still in: document information Author 'L. Sauvage'",
        "warning: still in: XMP metadata 'L. Sauvage Witness statement'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::remove_all(temp_ / "out");
    fs::remove(temp_ / "copies.htm");
    int status = -1;
    const std::string out = Job("copies.pdf", c.settings, status);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> expected = always;
    expected.insert(expected.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(LinesStarting(out, "warning: "), expected) << out;
    EXPECT_NE(out.find("1 of 1 files written, 1 with warnings"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sauvageot"), std::string::npos) << out;
    // The log holds each place with the value it repeats and the page it was removed from.
    const std::string log = Slurp(temp_ / "copies.htm");
    EXPECT_NE(log.find("<li>Warning: still in: outline title 'Statement of L. Sauvage' (a copy "
                       "of &quot;L. Sauvage&quot;, removed from page 1)</li>"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("<li>Warning: still in: form field value '219 09 9999' (a copy of "
                       "&quot;219-09-9999&quot;, removed from page 1)</li>"),
              std::string::npos)
        << log;
    EXPECT_EQ(CountOf(log, "<li>Warning: still in: "), expected.size()) << log;
  }
  // The pages lost the values; the places the job only reports are what keeps them in the
  // file: the checker finds them in its strings unless told that they are reported.
  std::string reported, plain;
  for (const std::string& value : kCopiedValues) {
    reported += " --reported " + Quote(value);
    plain += " " + Quote(value);
  }
  const std::string input = temp_ / "copies.pdf";
  const std::string output = temp_ / "out/copies.pdf";
  bool passed = false;
  std::string report =
      CheckJob(input, output, "--keep 'Values kept on this page'" + reported, passed);
  EXPECT_TRUE(passed) << report;
  for (const std::string& value : kCopiedValues)
    EXPECT_NE(report.find("found: " + value), std::string::npos) << value << "\n" << report;
  report = CheckJob(input, output, plain, passed);
  EXPECT_FALSE(passed) << report;
  EXPECT_NE(report.find("a string holds 'L. Sauvage'"), std::string::npos) << report;
  EXPECT_EQ(report.find("LEAK: pdftotext"), std::string::npos) << report;
  EXPECT_EQ(report.find("LEAK: mutool"), std::string::npos) << report;
}

// The pattern pass redacting directly (no marks) looks for copies of what it removed alike.
TEST_F(QshostRedactionReport, DirectRedactingWarnsOfCopiesToo) {
  const std::string input = temp_ / "copies.pdf";
  fs::copy_file(FixturePath("copies.pdf"), input);
  int status = -1;
  const std::string out = Batch(
      "--command 'Mark Up Text Patterns' --set PerformDirectRedacting=true "
      "--set PatternMatchingSettings/MarkupSSN=true --output-folder out " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("marks added 0; marks taken from the file 0; characters redacted 11;"),
            std::string::npos)
      << out;
  EXPECT_EQ(LinesStarting(out, "warning: "),
            (std::vector<std::string>{
                "warning: still in: destination name 'ssn-219-09-9999'",
                "warning: still in: opening action's JavaScript 'var ssn = \"219-09-9999\";'",
                "warning: still in: form field value '219 09 9999'"}))
      << out;
}

// An encrypted file's warnings name the places and withhold their texts, as its log withholds
// every text found; places named alike are one warning, counted.
TEST_F(QshostRedactionReport, AnEncryptedFilesWarningsWithholdTheTexts) {
  int status = -1;
  const std::string out = Job("copies-encrypted.pdf", "--set DeleteMetadata=false", status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(LinesStarting(out, "warning: "),
            (std::vector<std::string>{
                "warning: still in: outline title (text withheld) (2 places)",
                "warning: still in: page label of page 1 (text withheld)",
                "warning: still in: destination name (text withheld) (2 places)",
                "warning: still in: document JavaScript (text withheld)",
                "warning: still in: opening action's JavaScript (text withheld)",
                "warning: still in: article thread Title (text withheld)",
                "warning: still in: form field tooltip (text withheld)",
                "warning: still in: form field value (text withheld)",
                "warning: still in: annotation contents on page 2 (text withheld) (2 places)",
                "warning: still in: annotation author on page 2 (text withheld)",
                "warning: still in: document information Author (text withheld)",
                "warning: still in: XMP metadata (text withheld)",
            }))
      << out;
  const std::string log = Slurp(temp_ / "copies-encrypted.htm");
  EXPECT_EQ(CountOf(log, "<li>Warning: still in: "), 15u) << log;
  for (const std::string& text : {out, log}) {
    for (const char* secret :
         {"Sauvage", "SAUVAGE", "219-09", "219 09", "vasquez", "VASQUEZ", "555", "Statement"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
  }
}

// LibreOffice Writer's tagged export (structure-alt.pdf) makes each image a figure whose /Alt
// is the image's description. Those of page 3 repeat the name and the SSN removed from page 1;
// the redaction clears only the alternate texts over the pages it redacted, so they stay in
// the file, and each is a warning naming its element's page. The near miss of page 2
// ("L. Sauvageot") is none. Encrypted, the two are one warning, counted, their texts withheld.
TEST_F(QshostRedactionReport, AlternateTextsOfStructureElementsOnOtherPagesAreWarnings) {
  const std::string place = "still in: alternate text of a structure element (page 3) ";
  struct Case {
    const char* name;
    std::vector<std::string> warnings;
    std::string logged;  // a line of the log, and how many times
    std::size_t times;
  };
  const std::vector<Case> cases = {
      {"structure-alt",
       {"warning: still in: outline title 'Statement of L. Sauvage'",
        "warning: " + place + "'Badge photo of L. Sauvage'",
        "warning: " + place + "'Scan of the card for 219 09 9999'"},
       "<li>Warning: " + place +
           "'Scan of the card for 219 09 9999' (a copy of &quot;219-09-9999&quot;, removed from "
           "page 1)</li>",
       1},
      {"structure-alt-encrypted",
       {"warning: still in: outline title (text withheld)",
        "warning: " + place + "(text withheld) (2 places)"},
       "<li>Warning: " + place + "(text withheld) (a copy of a value removed from page 1)</li>",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    const std::string out = Job(std::string(c.name) + ".pdf", "", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(LinesStarting(out, "warning: "), c.warnings) << out;
    EXPECT_NE(out.find("1 of 1 files written, 1 with warnings"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sauvageot"), std::string::npos) << out;
    const std::string log = Slurp(temp_ / (std::string(c.name) + ".htm"));
    EXPECT_EQ(CountOf(log, c.logged), c.times) << log;
  }
  // Checked by other tools: the values left the pages (the outline's title and the figures'
  // alternate texts, only reported, still hold them), and PyMuPDF reads the three alternate
  // texts the warnings are about in the file.
  const std::string output = temp_ / "out/structure-alt.pdf";
  bool passed = false;
  const std::string report = CheckJob(
      temp_ / "structure-alt.pdf", output,
      "--keep 'Words that stay on this page' --reported 'L. Sauvage' 'L. Sauvage'", passed);
  EXPECT_TRUE(passed) << report;
  EXPECT_NE(report.find("found: 219-09-9999"), std::string::npos) << report;
  int status = -1;
  const std::string alts = RunCommand(
      "/usr/bin/python3 -c \"import sys, fitz; d = fitz.open(sys.argv[1]); "
      "print([d.xref_get_key(x, 'Alt')[1] for x in range(1, d.xref_length())])\" " +
          Quote(output),
      status);
  for (const char* alt : {"'Floor plan of the hearing room, seat of L. Sauvageot'",
                          "'Badge photo of L. Sauvage'", "'Scan of the card for 219 09 9999'"})
    EXPECT_NE(alts.find(alt), std::string::npos) << alt << "\n" << alts;
}

// A square and a highlight the file brought with it (a reviewer's emphasis) are redaction
// marks by default: what they frame goes, and the summary and the log count them apart from
// the run's own mark. Switching their kinds off (the run marking with another kind) keeps
// them, and what they frame.
TEST_F(QshostRedactionReport, MarksTakenFromTheFileAreCountedApart) {
  struct Case {
    const char* settings;
    int taken;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"", 2, {"filed late", "on 3 May"}, {}},
      {"--set AnnotationType=Highlight --set RedactRectangle=false",
       1,
       {"on 3 May"},
       {"filed late"}},
      {"--set AnnotationType=StrikeOut --set RedactRectangle=false --set RedactHighlight=false",
       0,
       {},
       {"filed late", "on 3 May"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::remove_all(temp_ / "out");
    fs::remove(temp_ / "emphasis.htm");
    int status = -1;
    const std::string out = Job("emphasis.pdf", c.settings, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("marks added 1; marks taken from the file " + std::to_string(c.taken) +
                       "; characters redacted "),
              std::string::npos)
        << out;
    const std::string log = Slurp(temp_ / "emphasis.htm");
    if (c.taken > 0) {
      EXPECT_NE(
          log.find("Number of marks taken from the file: " + std::to_string(c.taken) + "<br>"),
          std::string::npos)
          << log;
      EXPECT_NE(log.find("<li>Page 1: the Highlight annotation 2 came with the file and was "
                         "taken as a redaction mark; what it covered was removed &quot;on 3 "
                         "May&quot; (RedactHighlight=false leaves annotations of its kind "
                         "be).</li>"),
                std::string::npos)
          << log;
    } else {
      EXPECT_EQ(log.find("came with the file"), std::string::npos) << log;
    }
    std::string extra = "--keep 'Values kept on this page' --keep 'The hearing took place'";
    for (const std::string& phrase : c.gone) extra += " " + Quote(phrase);
    for (const std::string& phrase : c.kept) extra += " --keep " + Quote(phrase);
    bool passed = false;
    const std::string report =
        CheckJob(temp_ / "emphasis.pdf", temp_ / "out/emphasis.pdf", extra, passed);
    EXPECT_TRUE(passed) << report;
    EXPECT_NE(report.find("found: 219-09-9999"), std::string::npos) << report;
  }
}

// Marked up and saved by one run, redacted by a second: for the second run every mark came
// with the file, its own and the reviewer's alike.
TEST_F(QshostRedactionReport, MarksSavedByAnEarlierRunAreTakenFromTheFile) {
  const std::string input = temp_ / "emphasis.pdf";
  fs::copy_file(FixturePath("emphasis.pdf"), input);
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns' --set PatternMatchingSettings/MarkupSSN=true "
      "--output-folder marked " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("marks added 1; marks taken from the file 0; characters redacted 0;"),
            std::string::npos)
      << out;
  out = Batch(
      "--command 'Redact Document' --output-folder out " + Quote(temp_ / "marked/emphasis.pdf"),
      status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("marks added 0; marks taken from the file 3; characters redacted "),
            std::string::npos)
      << out;
  const std::string text =
      RunCommand("pdftotext " + Quote(temp_ / "out/emphasis.pdf") + " -", status);
  for (const char* gone : {"219-09-9999", "filed late", "on 3 May"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
}

}  // namespace qshost_redaction_report_test
