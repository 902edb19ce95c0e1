// The main job on files where a redaction used to leave a value or show what was hidden
// (data/leaks/*.pdf, made by data/leaks/make_leak_fixtures.py). Each is marked up with the
// built-in patterns and the sample's dictionary and redacted in one run, then checked with
// tools independent of the product: tests/e2e/check_job.py (pdftotext, mutool, every
// decoded stream and string, pdftoppm before and after, qpdf --check) and
// tests/e2e/inspect_pdf.py (pikepdf: values drawn nowhere, form dictionaries, resources,
// fields and annotations).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QshostJobRun.h"

namespace qshost_job_leaks_test {

namespace fs = std::filesystem;
using qs::test::CountOf;
using qs::test::Quote;
using qs::test::RunCommand;

const std::string kSource = QS_SOURCE_DIR;
const std::string kJob =
    "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
    "--command 'Redact Document' --set 'DictionaryToUse=Sample names' "
    "--set PatternMatchingSettings/MarkupSSN=true --set PatternMatchingSettings/MarkupPhones=true "
    "--set PatternMatchingSettings/MarkupEmails=true --output-folder out ";

class QshostJobLeaks : public qs::test::QshostJobRun {
 protected:
  void SetUp() override { InstallSampleDictionary(); }

  // The fixture copied into the temporary folder; its path there.
  std::string Input(const std::string& name) {
    const std::string input = temp_ / name;
    fs::copy_file(kSource + "/qshost/tests/data/leaks/" + name, input);
    return input;
  }
  // inspect_pdf.py's answer to its arguments.
  static std::string Inspect(const std::string& args) {
    int status = -1;
    const std::string out = RunCommand(
        "/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/inspect_pdf.py") + " " + args,
        status, false);
    EXPECT_EQ(status, 0) << args << "\n" << out;
    return out;
  }
  // pdftotext's reading of the file.
  static std::string Text(const std::string& pdf) {
    int status = -1;
    return RunCommand("pdftotext -raw " + Quote(pdf) + " -", status, false);
  }
};

// A font whose codes were given by first use puts glyphs at 13 and 10; viewers draw the
// raw bytes as those codes. The name drawn with them is found, and every other line comes
// back with the same glyphs.
TEST_F(QshostJobLeaks, RawLineEndBytesInStringsAreTheCodesViewersDraw) {
  const std::string input = Input("cr-bytes.pdf");
  int status = -1;
  const std::string out = Batch(kJob + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  bool passed = false;
  const std::string report = CheckJob(
      input, temp_ / "out/cr-bytes.pdf",
      "'Jordan Whitcombe' 'Priya Raman' --keep 'Payment will follow once the report of' "
      "--keep 'met the team on time.' --keep 'Nothing else remains to be settled this month.'",
      passed);
  EXPECT_TRUE(passed) << report << out;
  EXPECT_NE(report.find("found: Jordan Whitcombe"), std::string::npos) << report;
  EXPECT_NE(report.find("found: Priya Raman"), std::string::npos) << report;
}

// A form on a layer that is off holds a name: after the name is redacted the form keeps
// its layer (nothing hidden is printed) and its other entries, on a host that rebuilds
// changed forms (below version 10) and on one that writes them in place.
TEST_F(QshostJobLeaks, AFormOnAHiddenLayerStaysHiddenWhenRedacted) {
  for (const char* version : {"9", "10"}) {
    SCOPED_TRACE(version);
    fs::remove_all(temp_ / "out");
    fs::remove(temp_ / "hidden-note.pdf");
    const std::string input = Input("hidden-note.pdf");
    int status = -1;
    const std::string out =
        HostBatch(std::string("--host-version ") + version, kJob + Quote(input), status);
    ASSERT_EQ(status, 0) << out;
    const std::string output = temp_ / "out/hidden-note.pdf";
    bool passed = false;
    const std::string report =
        CheckJob(input, output,
                 "'Jordan Whitcombe' --keep 'Claim review for' --keep 'Reviewed on time.'", passed);
    EXPECT_TRUE(passed) << report << out;
    EXPECT_NE(report.find("found: Jordan Whitcombe"), std::string::npos) << report;
    EXPECT_EQ(Inspect("absent " + Quote(output) + " 'Priya Raman' Whitcombe"), "") << out;
    // The note's form, rewritten, keeps its layer, its name, its structure key and its box.
    EXPECT_EQ(Inspect("forms " + Quote(output)),
              "/BBox /Filter /Length /Name /OC /Resources /StructParents /Subtype /Type\n");
    EXPECT_EQ(CountOf(Text(output), "settle"), 0u);
  }
}

// Text notes, links, stamps, free text and a text field over a number: each is removed
// (the free text blanked) and counted, the field leaves the field tree with its value, and
// the field elsewhere stays.
TEST_F(QshostJobLeaks, EveryAnnotationUnderAMarkIsRemovedAndCounted) {
  const std::string input = Input("annotations.pdf");
  int status = -1;
  const std::string out = Batch(kJob + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("annotations redacted 5;"), std::string::npos) << out;
  const std::string output = temp_ / "out/annotations.pdf";
  bool passed = false;
  const std::string report = CheckJob(
      input, output, "--keep 'on file for the claimant.' --keep 'Other lines stay'", passed);
  EXPECT_TRUE(passed) << report << out;
  EXPECT_NE(report.find("found: 219-09-9999"), std::string::npos) << report;
  EXPECT_EQ(Inspect("absent " + Quote(output) + " 219-09-9999"), "");
  EXPECT_EQ(Inspect("fields " + Quote(output)), "remark = Reviewed by the desk\n");
  EXPECT_EQ(Inspect("annots " + Quote(output)), "page 1: /FreeText /Widget\n");
}

// "Remove Annotations" takes the widgets' fields out of the field tree with their values,
// as a redaction does, and counts every annotation it removed.
TEST_F(QshostJobLeaks, RemovingAnnotationsTakesTheFieldsAndTheirValues) {
  const std::string input = Input("annotations.pdf");
  int status = -1;
  const std::string out =
      Batch("--command 'Remove Annotations' --output-folder out " + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("annotations redacted 7;"), std::string::npos) << out;
  const std::string output = temp_ / "out/annotations.pdf";
  EXPECT_EQ(Inspect("annots " + Quote(output)), "page 1: \n");
  EXPECT_EQ(Inspect("fields " + Quote(output)), "");
  EXPECT_EQ(Inspect("absent " + Quote(output) + " 'Reviewed by the desk' 'Call about'"), "");
  EXPECT_TRUE(qs::test::PassesQpdfCheck(output));
}

// Two pages share one resource dictionary: the first draws a form with a name and a phone
// number and a scan under an OCR layer, the second a harmless form. After the first is
// redacted, the second no longer names the originals, and the file holds neither the
// values nor the unredacted scan.
TEST_F(QshostJobLeaks, APageSharingResourcesKeepsNoUnredactedOriginal) {
  const std::string input = Input("shared-resources.pdf");
  int status = -1;
  const std::string out = Batch(kJob + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/shared-resources.pdf";
  bool passed = false;
  const std::string report = CheckJob(input, output,
                                      "'Jordan Whitcombe' 'Priya Raman' --keep 'Intake record' "
                                      "--keep 'Nothing to see on this page.' --keep 'Second page.'",
                                      passed);
  EXPECT_TRUE(passed) << report << out;
  for (const char* value : {"found: Jordan Whitcombe", "found: (415) 555-0142",
                            "found: Priya Raman", "found: 219-09-9999"})
    EXPECT_NE(report.find(value), std::string::npos) << value << "\n" << report;
  EXPECT_EQ(Inspect("absent " + Quote(output) + " Whitcombe 555-0142 Raman 219-09-9999"), "");
  EXPECT_EQ(Inspect("same-images " + Quote(input) + " " + Quote(output)), "");
  const std::string names = Inspect("xobjects " + Quote(output));
  EXPECT_NE(names.find("page 2: /FmB\n"), std::string::npos) << names;
}

// The shared resources also name a tiling pattern whose cell draws the form the first page
// redacts; no page paints with it. The pattern goes with the form's original, so the file
// keeps the values nowhere, and the second page draws as before.
TEST_F(QshostJobLeaks, APatternInSharedResourcesKeepsNoUnredactedOriginal) {
  const std::string input = Input("shared-pattern.pdf");
  int status = -1;
  const std::string out = Batch(kJob + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/shared-pattern.pdf";
  bool passed = false;
  const std::string report = CheckJob(
      input, output, "'Jordan Whitcombe' --keep 'Intake record' --keep 'Second page.'", passed);
  EXPECT_TRUE(passed) << report << out;
  EXPECT_NE(report.find("found: (415) 555-0142"), std::string::npos) << report;
  EXPECT_EQ(Inspect("absent " + Quote(output) + " Whitcombe 555-0142"), "");
}

// Screen readers speak a span's expansion (/E) and alternate description (/Alt) in place of
// what it draws: they are searched as the replacement text is, the glyphs they stand for are
// redacted, and neither the span's entries nor the structure element's copy stay.
TEST_F(QshostJobLeaks, ExpansionsAndAlternateDescriptionsAreSearched) {
  const std::string input = Input("alt-text.pdf");
  int status = -1;
  const std::string out = Batch(kJob + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/alt-text.pdf";
  bool passed = false;
  const std::string report = CheckJob(
      input, output,
      "--keep 'Signed by' --keep 'on the form.' --keep 'Witness:' --keep 'dated in March.' "
      "--keep 'Nothing else is described here.'",
      passed);
  EXPECT_TRUE(passed) << report << out;
  EXPECT_EQ(Inspect("absent " + Quote(output) + " Vasquez Kettering 219-09-9999"), "") << out;
  const std::string text = Text(output);
  EXPECT_EQ(CountOf(text, "L. V."), 0u) << text;
  EXPECT_EQ(CountOf(text, "[signature]"), 0u) << text;
  // The log names what went with the text.
  const std::string log = temp_.Read("alt-text.htm");
  EXPECT_EQ(CountOf(log, "text redacted in marked content; its /E removed with it."), 1u) << log;
  EXPECT_EQ(CountOf(log, "text redacted in marked content; its /Alt removed with it."), 1u) << log;
}

// Figures that draw no glyphs, described by /Alt (one of them in a form): the descriptions
// are searched as text over the figures' boxes. A match takes the description out of the
// content and the structure, and the log says so; the figure itself is not blacked out (the
// page renders as before outside the number printed over the photo, the images' samples
// are the same), and the description nothing matched stays. The mark over a description
// refuses no mark inside it: the number printed over the photo is marked and redacted.
TEST_F(QshostJobLeaks, DescriptionsOfFiguresAreSearchedAndTheFiguresKept) {
  const std::string input = Input("figure-alt.pdf");
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns' --command 'Mark Up Text From Dictionary' "
      "--set 'DictionaryToUse=Sample names' --set PatternMatchingSettings/MarkupSSN=true "
      "--output-folder marked " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("marks added 4;"), std::string::npos) << out;
  const std::string marked = temp_ / "marked/figure-alt.pdf";
  out = Batch("--command 'Redact Document' --output-folder out " + Quote(marked), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/figure-alt.pdf";
  bool passed = false;
  const std::string report =
      CheckJob(input, output,
               "--marks " + Quote(marked) +
                   " --keep 'Applicant photo on file.' --keep Badge --keep 'Quarterly figures "
                   "below.' --keep 'Reviewed by the desk.' --keep 'Values kept on this page'",
               passed);
  EXPECT_TRUE(passed) << report << out;
  EXPECT_EQ(Inspect("absent " + Quote(output) + " Vandermeer 231-54-8796 Raman Kettering"), "")
      << out;
  EXPECT_NE(Inspect("absent " + Quote(output) + " 'Company logo'"), "") << out;
  EXPECT_NE(Inspect("same-images " + Quote(input) + " " + Quote(output)), "") << out;
  // The log of the redaction lies beside the file it redacted.
  const std::string log = temp_.Read("marked/figure-alt.htm");
  EXPECT_EQ(CountOf(log, "a figure under a redacting area; its /Alt removed, the figure kept."), 2u)
      << log;
  EXPECT_EQ(
      CountOf(log, "a figure under a redacting area; its /Alt removed with what the area covers."),
      1u)
      << log;

  // Redacted directly by the pattern pass, without marks: the same.
  out = Batch(
      "--command 'Mark Up Text Patterns' --set PerformDirectRedacting=true "
      "--set PatternMatchingSettings/MarkupSSN=true --output-folder direct " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  const std::string direct = temp_ / "direct/figure-alt.pdf";
  EXPECT_EQ(Inspect("absent " + Quote(direct) + " Vandermeer 231-54-8796 219-09-9999"), "") << out;
  for (const char* kept : {"Raman", "'Company logo'"})
    EXPECT_NE(Inspect("absent " + Quote(direct) + " " + kept), "") << kept << "\n" << out;
  EXPECT_NE(Inspect("same-images " + Quote(input) + " " + Quote(direct)), "") << out;

  // Marks over the images themselves redact them, and their descriptions go with them; the
  // chart, under no mark, keeps its own.
  fs::create_directories(temp_ / "in");
  fs::copy_file(input, temp_ / "in/figure-alt.pdf");
  out = Batch("--command 'Mark Up All Images' --command 'Redact Document' --output-folder images " +
                  Quote(temp_ / "in/figure-alt.pdf"),
              status);
  ASSERT_EQ(status, 0) << out;
  const std::string images = temp_ / "images/figure-alt.pdf";
  EXPECT_TRUE(qs::test::PassesQpdfCheck(images));
  EXPECT_EQ(Inspect("absent " + Quote(images) + " Vandermeer 'Company logo' Kettering"), "") << out;
  EXPECT_NE(Inspect("absent " + Quote(images) + " Raman"), "") << out;
  EXPECT_EQ(CountOf(temp_.Read("in/figure-alt.htm"),
                    "a figure under a redacting area; its /Alt removed with what the area covers."),
            3u);
  EXPECT_EQ(Inspect("same-images " + Quote(input) + " " + Quote(images)), "") << out;
}

// A band filled with a tiling pattern whose cell draws a payee's name and number (as
// MuPDF reads it): the searches read the cell's text where the band paints it, and the
// redaction removes it from a copy of the pattern that only this page paints with; what
// the cell shows outside the marks stays ("PAYEE"). When the cell draws its text through a
// form, which can't be redacted there, the page fails with its reason instead of passing
// with the values in it.
TEST_F(QshostJobLeaks, TextInAPatternCellIsRedactedOrNeverPassesSilently) {
  std::string input = Input("cheque.pdf");
  int status = -1;
  std::string out = Batch(
      "--command 'Mark Up Text Patterns' --set PatternMatchingSettings/MarkupSSN=true "
      "--output-folder marked " +
          Quote(input),
      status);
  ASSERT_EQ(status, 0) << out;
  // The band paints three cells: each shows the number.
  EXPECT_NE(out.find("marks added 3;"), std::string::npos) << out;
  out = Batch(kJob + Quote(input), status);
  ASSERT_EQ(status, 0) << out;
  const std::string output = temp_ / "out/cheque.pdf";
  bool passed = false;
  const std::string report = CheckJob(
      input, output, "--keep 'Pay to the order of the bearer' --keep 'one thousand'", passed);
  EXPECT_TRUE(passed) << report << out;
  EXPECT_EQ(Inspect("absent " + Quote(output) + " Whitcombe 231-54-8796"), "") << out;
  int drawn = -1;
  const std::string shown =
      RunCommand("mutool draw -F txt " + Quote(output) + " 2>/dev/null", drawn, false);
  EXPECT_EQ(CountOf(shown, "PAYEE"), 1u) << shown;
  EXPECT_EQ(CountOf(shown, "Whitcombe"), 0u) << shown;

  input = Input("cell-form.pdf");
  out = Batch(kJob + Quote(input), status);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("Content painted with a pattern under a redacting area could not be "
                     "redacted"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(temp_ / "out/cell-form.pdf")) << out;
}

// The same band whose cell's data cannot be decoded: the text the cell may show can't be
// read, so the page's search fails with the reason, as for unreadable page content, both
// for marking up alone and for the whole job; nothing is written.
TEST_F(QshostJobLeaks, AnUnreadablePatternCellFailsTheSearch) {
  const std::string input = Input("damaged-cell.pdf");
  for (const std::string& job :
       {std::string(
            "--command 'Mark Up Text Patterns' --set PatternMatchingSettings/MarkupSSN=true "
            "--output-folder out "),
        kJob}) {
    SCOPED_TRACE(job);
    int status = -1;
    const std::string out = Batch(job + Quote(input), status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("Page 1: its words could not be read: the cell of pattern /P1 "),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(temp_ / "out/damaged-cell.pdf")) << out;
  }
}

}  // namespace qshost_job_leaks_test
