// The main job on a scan that more than one place draws, and on content that holds nothing
// once its values are gone (data/leaks/make_shared_image_fixtures.py): marked up with the
// built-in patterns and the sample's dictionary and redacted in one run, then checked with
// tools independent of the product: tests/e2e/check_job.py (pdftotext, mutool, every decoded
// stream and string, pdftoppm before and after, qpdf --check), tests/e2e/check_images.py
// (poppler's pdfimages: the values' pixels in every image each page draws),
// tests/e2e/inspect_pdf.py (pikepdf: no image of the output holds the scan's samples) and
// MuPDF's drawing of every page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QshostJobRun.h"

namespace qshost_shared_image_test {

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
const std::vector<std::string> kValues = {"Jordan Whitcombe", "219-09-9999", "(415) 555-0142"};

class QshostSharedImage : public qs::test::QshostJobRun {
 protected:
  void SetUp() override { InstallSampleDictionary(); }

  // Runs the job on the fixture; its summary. The output is out/NAME.
  std::string Job(const std::string& name) {
    fs::copy_file(kSource + "/qshost/tests/data/leaks/" + name, temp_ / name);
    int status = -1;
    const std::string out = Batch(kJob + Quote(temp_ / name), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(name + ": written to"), std::string::npos) << out;
    return out;
  }
  // check_job.py on the output (the values, and the lines that stay); whether it passed.
  void ExpectCheckJobPasses(const std::string& name, const std::string& kept) {
    bool passed = false;
    const std::string report =
        CheckJob(temp_ / name, temp_ / ("out/" + name), "'Jordan Whitcombe' " + kept, passed);
    EXPECT_TRUE(passed) << report;
  }
  // check_images.py's lines for the scan's values in every image the output draws.
  std::string Images(const std::string& name) {
    int status = -1;
    const std::string out =
        RunCommand("/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/check_images.py") +
                       " " + Quote(kSource + "/qshost/tests/data/leaks/shared-images.json") + " " +
                       Quote(temp_ / name) + " " + Quote(temp_ / ("out/" + name)),
                   status, false);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  // The lines check_images.py gives when each drawing of `pages` (one entry per drawing) is
  // `state` for every value.
  static std::string Drawings(const std::vector<std::pair<int, const char*>>& drawings) {
    std::string out;
    for (const auto& [page, state] : drawings)
      for (const std::string& value : kValues)
        out += "page " + std::to_string(page) + ": " + value + " " + state + "\n";
    return out;
  }
  // What MuPDF says while it draws every page of the output, less its note that it has no
  // colour management.
  std::string MupdfComplaints(const std::string& name) {
    int status = -1;
    const std::string out =
        RunCommand("mutool draw -q -o /dev/null " + Quote(temp_ / ("out/" + name)) +
                       " 2>&1 | grep -v 'ICC support is not available'",
                   status, false);
    return out;
  }
  // The images of the output whose samples are those of an image of the input.
  std::string SameImages(const std::string& name) {
    int status = -1;
    const std::string out =
        RunCommand("/usr/bin/python3 " + Quote(kSource + "/qshost/tests/e2e/inspect_pdf.py") +
                       " same-images " + Quote(temp_ / name) + " " + Quote(temp_ / ("out/" + name)),
                   status, false);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
};

// The scan is redacted where it is drawn whole under its OCR layer. The other drawings show
// only its letterhead: on a second page with the first page's resources, at the foot of the
// same page, through a form whose box holds the letterhead. Each draws the redacted copy
// (which looks the same there), so no image of the file holds the values' pixels, and
// nothing is reported.
TEST_F(QshostSharedImage, DrawingsThatShowNothingRedactedDrawTheRedactedCopy) {
  struct Case {
    const char* file;
    std::vector<std::pair<int, const char*>> drawings;  // page of each drawing, as pdfimages
    const char* kept;
  };
  const std::vector<Case> cases = {
      {"shared-scan.pdf",
       {{1, "redacted"}, {2, "redacted"}},
       "--keep 'Scanned statement, first page.' --keep 'under the letterhead again' "
       "--keep 'Nothing else is on this page.'"},
      {"scan-twice.pdf",
       {{1, "redacted"}, {1, "redacted"}},
       "--keep 'with the letterhead at its foot'"},
      {"scan-in-form.pdf",
       {{1, "redacted"}, {2, "redacted"}},
       "--keep 'Scanned statement, first page.' --keep 'drawn by a form' "
       "--keep 'Nothing else is on this page.'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = Job(c.file);
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    ExpectCheckJobPasses(c.file, c.kept);
    EXPECT_EQ(Images(c.file), Drawings(c.drawings));
    EXPECT_EQ(SameImages(c.file), "");
    EXPECT_EQ(MupdfComplaints(c.file), "");
    const std::string stem = fs::path(c.file).stem();
    EXPECT_NE(
        temp_.Read(stem + ".htm").find("draws the redacted copy of an image redacted on page 1"),
        std::string::npos);
  }
}

// Drawings that show what was redacted of the scan elsewhere, where no mark covers it, stay
// as their own marks leave them, and the summary and the log name their pages:
//  - the first page redacts the scan drawn whole; the second draws it whole at half size,
//    the third clipped to a band across the number, and the fourth, which shows the
//    letterhead only, draws the redacted copy;
//  - the first page redacts the number, the third the phone, each drawing the scan whole:
//    each shows what the other redacted, and the second, which shows the letterhead only,
//    draws a copy with both redacted;
//  - a pattern's cells and a stamp's appearance draw the scan the first page redacted: what
//    they show can't be told, and the file keeps the original.
TEST_F(QshostSharedImage, PagesThatShowWhatWasRedactedElsewhereAreNamed) {
  struct Case {
    const char* file;
    const char* warning;  // after "what was redacted of an image on "
    std::string images;   // check_images.py's lines; empty: not looked at
    std::vector<std::string> logged;
    const char* kept;
    bool original;  // whether an image of the output holds the scan's samples
  };
  const std::vector<Case> cases = {
      {"shared-scan-shown.pdf",
       "page 1 shows without a mark on pages 2 and 3",
       Drawings({{1, "redacted"}, {2, "original"}, {3, "original"}, {4, "redacted"}}),
       {"Page 2: what was redacted of an image on page 1 shows here without a mark; the image "
        "stays as it is on this page.",
        "Page 4: draws the redacted copy of an image redacted on page 1 (nothing redacted in it "
        "shows here)."},
       "--keep 'A copy of the statement, small.' --keep 'The number' "
       "--keep 'Fourth page, under the letterhead.'",
       true},
      {"scan-two-marks.pdf",
       "pages 1 and 3 shows without a mark on pages 1 and 3",
       "page 1: Jordan Whitcombe original\npage 1: 219-09-9999 redacted\n"
       "page 1: (415) 555-0142 original\npage 2: Jordan Whitcombe original\n"
       "page 2: 219-09-9999 redacted\npage 2: (415) 555-0142 redacted\n"
       "page 3: Jordan Whitcombe original\npage 3: 219-09-9999 original\n"
       "page 3: (415) 555-0142 redacted\n",
       {"Page 2: draws the redacted copy of an image redacted on pages 1 and 3"},
       "--keep 'the number is marked' --keep 'under the letterhead' "
       "--keep 'the phone is marked'",
       false},
      {"scan-elsewhere.pdf",
       "page 1 shows without a mark on pages 2 and 3",
       "",
       {"Page 2: the cells of a pattern draw an image redacted on page 1, and what they show "
        "can't be told",
        "Page 3: an annotation's appearance draws an image redacted on page 1"},
       "--keep 'a band of letterheads' --keep 'a stamp'",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = Job(c.file);
    const std::string warning = "what was redacted of an image on " + std::string(c.warning) +
                                ": there it stays unredacted, and the file keeps it";
    EXPECT_EQ(CountOf(out, "warning: " + warning), 1u) << out;
    const std::string log = temp_.Read(fs::path(c.file).stem().string() + ".htm");
    EXPECT_EQ(CountOf(log, "Warning: " + warning), 1u) << log;
    for (const std::string& line : c.logged)
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ExpectCheckJobPasses(c.file, c.kept);
    if (!c.images.empty()) {
      EXPECT_EQ(Images(c.file), c.images);
    }
    EXPECT_EQ(SameImages(c.file) != "", c.original);
    EXPECT_EQ(MupdfComplaints(c.file), "");
  }
}

// A form whose every glyph is a value, and a pattern whose cell draws a value and nothing
// else: once redacted they hold no content, written as data every reader takes (no bytes
// under /FlateDecode made MuPDF say "premature end of data in flate filter").
TEST_F(QshostSharedImage, ContentEmptiedOfItsValuesIsWrittenAsDataReadersTake) {
  const std::string name = "emptied-form.pdf";
  Job(name);
  bool passed = false;
  const std::string report =
      CheckJob(temp_ / name, temp_ / ("out/" + name),
               "--keep 'The reference number is printed below.' --keep 'It is drawn by a form.' "
               "--keep 'The band below repeats a phone number.' "
               "--keep 'Nothing else is on this page.'",
               passed);
  EXPECT_TRUE(passed) << report;
  for (const char* value : {"found: 219-09-9999", "found: (415) 555-0142"})
    EXPECT_NE(report.find(value), std::string::npos) << value << "\n" << report;
  EXPECT_EQ(MupdfComplaints(name), "");
}

}  // namespace qshost_shared_image_test
