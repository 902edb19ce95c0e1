// Hostile files through qshost's commands (host/tests/data/hostile, made by its script): a
// file that cannot be done fails alone, with its cause, and every other file of a batch run
// goes on; no file stops the process.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <testsupport/TestFiles.h>

namespace qshost_hostile_files_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

const char* const kTreeFiles[] = {"page-key-is-tree.pdf", "resources-are-tree.pdf",
                                  "resource-is-tree.pdf"};

// The red, green and blue of a PNG file's pixel; -1 when the file cannot be read.
long Pixel(const std::string& png, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  long rgb = -1;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
      y < cairo_image_surface_get_height(s)) {
    const unsigned char* row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    rgb = static_cast<long>(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF);
  }
  cairo_surface_destroy(s);
  return rgb;
}

class QshostHostileFiles : public ::testing::Test {
 protected:
  // The host's test file host/tests/data/`path` copied into the temporary folder's "in"
  // (the logs go beside it).
  std::string Input(const std::string& path) {
    const fs::path to = temp_ / "in" / fs::path(path).filename();
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "host/tests/data" / path, to,
                  fs::copy_options::overwrite_existing);
    return to.string();
  }
  std::string Hostile(const std::string& name) { return Input("hostile/" + name); }
  // qshost ARGS in the temporary folder (per-user files in it too); stdout and stderr.
  std::string Qshost(const std::string& args, int& status) {
    return RunCommand("cd " + Quote(temp_.Path()) + " && XDG_DATA_HOME=" + Quote(temp_ / "data") +
                          " XDG_CONFIG_HOME=" + Quote(temp_ / "config") + " " +
                          Quote(QS_QSHOST_PATH) + " " + args,
                      status);
  }

  TempFolder temp_;
};

// A page that names its own page tree is drawn without it: the render command draws it, and
// "Convert Page Content To Image", which draws every page, converts it, in a run of one
// process as in workers; the file after it is still done.
TEST_F(QshostHostileFiles, PagesThatNameTheirPageTreeAreDrawn) {
  std::string inputs;
  for (const char* file : kTreeFiles) {
    SCOPED_TRACE(file);
    int status = -1;
    const std::string png = temp_ / (std::string(file) + ".png");
    const std::string out = Qshost(
        "render " + Quote(Hostile(file)) + " --page 1 --dpi 72 --output " + Quote(png), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(png)) << out;
    inputs += " " + Quote(Hostile(file));
  }
  inputs += " " + Quote(Input("pages.pdf"));
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    int status = -1;
    const std::string out = Qshost("batch --command 'Convert Page Content To Image' --jobs " +
                                       std::string(jobs) + " --output-folder out" + jobs + inputs,
                                   status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("4 of 4 files written"), std::string::npos) << out;
    for (const char* file : kTreeFiles) {
      const std::string written = temp_ / ("out" + std::string(jobs) + "/" + file);
      EXPECT_TRUE(qs::test::PassesQpdfCheck(written)) << file;
      // The page is an image now: its square is no longer a path in the content.
      int s = 0;
      EXPECT_NE(RunCommand("pdfimages -list " + Quote(written), s).find("image"), std::string::npos)
          << file;
    }
  }
}

// A stream that declares more bytes than its whole file holds (/Length 99999999999) makes no
// one reserve that much. A file whose page content or form is such a stream fails as damaged,
// on its own FAILED line naming the stream, and the run goes on to the next file and the
// summary; the commands that read content refuse it the same way. An image, a font program
// and an attached file declared so are read as qpdf finds them. Drawing takes the page as
// qpdf found it: without the red square that stands after the stream, which a reader taking
// the length at its word draws.
TEST_F(QshostHostileFiles, StreamsLongerThanTheirFileFailAsDamaged) {
  const std::string content = Hostile("overlong-content.pdf");
  const std::string form = Hostile("overlong-form.pdf");
  const std::string others = Hostile("overlong-others.pdf");
  const std::string inputs = " " + Quote(content) + " " + Quote(form) + " " + Quote(others) + " " +
                             Quote(Input("pages.pdf"));
  // The passes that read page content, in one process and in workers.
  const struct {
    std::string command;
    std::string jobs;
  } runs[] = {{"Mark Up All Text", "1"}, {"Mark Up All Images", "4"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.command);
    int status = -1;
    const std::string out = Qshost("batch --command '" + run.command + "' --jobs " + run.jobs +
                                       " --output-folder out" + run.jobs + inputs,
                                   status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("2 of 4 files written"), std::string::npos) << out;
    const std::string failed = ": FAILED: " + run.command + " failed: ";
    EXPECT_NE(out.find(content + failed), std::string::npos) << out;
    EXPECT_NE(out.find(form + failed), std::string::npos) << out;
    for (const char* object : {"object 4 0", "object 5 0"})
      EXPECT_NE(
          out.find(std::string(object) +
                   " declares a /Length of 99999999999 bytes, more than the whole file holds"),
          std::string::npos)
          << object << "\n"
          << out;
    EXPECT_NE(out.find(others + ": written to "), std::string::npos) << out;
    EXPECT_NE(out.find("pages.pdf: written to "), std::string::npos) << out;
  }
  {
    // The redaction of a marked page whose content is such a stream: the page fails, its
    // mark stays, and the line says why.
    int status = -1;
    const std::string marked = Hostile("overlong-marked.pdf");
    const std::string out = Qshost(
        "batch --command 'Redact Document' --jobs 1 --output-folder redacted " + Quote(marked),
        status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(marked + ": FAILED: Redact Document failed: "), std::string::npos) << out;
    EXPECT_NE(out.find("Page 1: the content could not be read (page 3 0: a content stream cannot "
                       "be read: object 4 0 declares a /Length of 99999999999 bytes"),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(temp_ / "redacted/overlong-marked.pdf"));
  }

  const struct {
    std::string args;
    int status;
  } commands[] = {
      {"content " + Quote(content), 2},
      {"words " + Quote(content), 2},
      {"rewrite " + Quote(content) + " " + Quote(temp_ / "rewritten.pdf"), 2},
      {"content " + Quote(form), 2},
      {"content " + Quote(others), 0},
      {"words " + Quote(others), 0},
      {"rewrite " + Quote(others) + " " + Quote(temp_ / "rewritten.pdf"), 0},
  };
  for (const auto& c : commands) {
    int status = -1;
    const std::string out = Qshost(c.args, status);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    if (c.status != 0) {
      EXPECT_NE(out.find("declares a /Length of 99999999999 bytes"), std::string::npos)
          << c.args << "\n"
          << out;
    }
  }
  int status = -1;
  const std::string png = temp_ / "content.png";
  const std::string out =
      Qshost("render " + Quote(content) + " --page 1 --dpi 72 --output " + Quote(png), status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(Pixel(png, 30, 170), 0x000000);  // the square inside the stream
  EXPECT_EQ(Pixel(png, 140, 60), 0xFFFFFF);  // nothing of what stands after it
}

// Decode bombs (host/tests/data/hostile/make_stream_bombs.py: a few kB each whose streams
// decode to gigabytes): content, a form's content, an object stream and a cross-reference
// stream past their limits are refused with that reason by every command that reads them,
// before they are inflated (a cross-reference stream before the file is read at all, however
// it is reached).
TEST_F(QshostHostileFiles, DecodeBombsAreRefusedWithTheirReason) {
  const std::string content = Hostile("bomb-content.pdf");
  const std::string form = Hostile("bomb-form.pdf");
  const std::string objstm = Hostile("bomb-objstm.pdf");
  const std::string xref = Hostile("bomb-xref.pdf");
  const std::string xrefPrev = Hostile("bomb-xref-prev.pdf");
  const std::string xrefStm = Hostile("bomb-xrefstm.pdf");
  const std::string xrefReason =
      "cross-reference stream 5 decodes to more than 1 MB (its entries take 42 bytes)";
  const std::string png = Quote(temp_ / "out.png");
  const struct {
    std::string args;
    std::string reason;
  } cases[] = {
      {"words " + Quote(content), "page 1: content larger than 256 MB"},
      {"content " + Quote(content), "page 1: content larger than 256 MB"},
      {"render " + Quote(content) + " --page 1 --output " + png,
       "page 1: content larger than 256 MB"},
      {"words " + Quote(form), "form /Fm: content larger than 256 MB"},
      {"render " + Quote(form) + " --page 1 --output " + png, "page 1: content larger than 256 MB"},
      {"words " + Quote(objstm), "object stream 5 decodes to more than 256 MB"},
      {"render " + Quote(objstm) + " --page 1 --output " + png,
       "object stream 5 decodes to more than 256 MB"},
      {"words " + Quote(xref), xrefReason},
      {"render " + Quote(xrefPrev) + " --page 1 --output " + png, xrefReason},
      {"content " + Quote(xrefStm), xrefReason},
      {"info " + Quote(xref), xrefReason},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Qshost(c.args, status);
    EXPECT_EQ(status, 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.args << "\n" << out;
  }
  // In a batch, the file fails with the reason and the next file is done.
  int status = -1;
  const std::string out =
      Qshost("batch --command 'Mark Up All Text' --jobs 1 --output-folder out " + Quote(content) +
                 " " + Quote(objstm) + " " + Quote(xrefStm) + " " + Quote(Input("pages.pdf")),
             status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find(content + ": FAILED: Mark Up All Text failed: "), std::string::npos) << out;
  EXPECT_NE(out.find("page 1: content larger than 256 MB"), std::string::npos) << out;
  EXPECT_NE(out.find(objstm + ": FAILED: "), std::string::npos) << out;
  EXPECT_NE(out.find(xrefStm + ": FAILED: cannot open: "), std::string::npos) << out;
  EXPECT_NE(out.find(xrefReason), std::string::npos) << out;
  EXPECT_NE(out.find("1 of 4 files written"), std::string::npos) << out;
}

// A font program that inflates past 2 GB, an image whose data inflates to 5 GB (it needs
// 1 MB) and an image 177,956,970 samples wide: the page draws without the font (with a
// substitute) and the images are cut or left out; marking up and converting every page to an
// image write each file, within a bounded address space, and the file written keeps the bomb
// as it was stored (a few kB, not inflated and compressed anew).
TEST_F(QshostHostileFiles, FontAndImageBombsAreBounded) {
  const std::string font = Hostile("bomb-font.pdf");
  const std::string image = Hostile("bomb-image.pdf");
  const std::string wide = Hostile("image-too-wide.pdf");
  for (const std::string& file : {font, image, wide}) {
    SCOPED_TRACE(file);
    int status = -1;
    const std::string png = temp_ / "page.png";
    const std::string out =
        Qshost("render " + Quote(file) + " --page 1 --dpi 72 --output " + Quote(png), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Pixel(png, 30, 170), 0x000000);  // the square
    EXPECT_EQ(Pixel(png, 5, 5), 0xFFFFFF);
  }
  const std::string inputs = " " + Quote(font) + " " + Quote(image) + " " + Quote(wide);
  for (const char* command : {"Mark Up All Images", "Convert Page Content To Image"}) {
    SCOPED_TRACE(command);
    int status = -1;
    const std::string out = Qshost(
        "batch --command '" + std::string(command) + "' --jobs 1 --output-folder out" + inputs,
        status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("3 of 3 files written"), std::string::npos) << out;
    for (const char* name : {"bomb-font.pdf", "bomb-image.pdf"})
      EXPECT_LT(fs::file_size(fs::path(temp_ / "out") / name), 200000u) << name;
    fs::remove_all(fs::path(temp_ / "out"));
  }
}

// Type 3 glyphs that draw their own font again, directly, through a form, a pattern or
// another Type 3 font (make_nesting_files.py; pdftocairo crashes on three and does not end
// on the fourth): the render command draws each page without the glyph and says so, and
// "Convert Page Content To Image" converts them all in one process.
TEST_F(QshostHostileFiles, GlyphsThatDrawThemselvesAreLeftOut) {
  const char* const files[] = {"type3-self.pdf", "type3-form.pdf", "type3-pattern.pdf",
                               "type3-pair.pdf"};
  std::string inputs;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    int status = -1;
    const std::string png = temp_ / "page.png";
    const std::string out = Qshost(
        "render " + Quote(Hostile(file)) + " --page 1 --dpi 72 --output " + Quote(png), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("warning: page 1: glyph /a of Type 3 font /T3 draws with that font itself"),
              std::string::npos)
        << out;
    EXPECT_EQ(Pixel(png, 30, 170), 0x000000);  // the square
    EXPECT_EQ(Pixel(png, 110, 90), 0x000000);  // glyph /b
    EXPECT_EQ(Pixel(png, 130, 90), 0xFFFFFF);  // glyph /a, left out
    inputs += " " + Quote(Hostile(file));
  }
  int status = -1;
  const std::string out = Qshost(
      "batch --command 'Convert Page Content To Image' --jobs 1 --output-folder out" + inputs,
      status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("4 of 4 files written"), std::string::npos) << out;
}

// Content nested past what the host reads (make_nesting_files.py): 300 forms and 20,000
// (made here), each drawing the next, and 300 tiling patterns, each cell filled with the
// next, are drawn without what lies deeper, saying so, and their words read as deep as the
// host reads; 60,000 clips nested around a line of text are read and drawn whole.
TEST_F(QshostHostileFiles, ContentNestedTooDeepIsBounded) {
  int status = -1;
  const std::string made = RunCommand(
      "/usr/bin/python3 " +
          Quote(std::string(QS_SOURCE_DIR) + "/host/tests/data/hostile/make_nesting_files.py") +
          " --deep " + Quote(temp_ / "deep"),
      status);
  ASSERT_EQ(status, 0) << made;
  const struct {
    std::string file;
    std::string cut;  // where drawing stops ("" none)
    bool ssnRead;     // the words hold the SSN
  } cases[] = {{Hostile("forms-300.pdf"), "form /F256", false},
               {temp_ / "deep/forms-20000.pdf", "form /F256", false},
               {Hostile("patterns-300.pdf"), "pattern /P256", false},
               {Hostile("clips-60k.pdf"), "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string png = temp_ / "page.png";
    std::string out =
        Qshost("render " + Quote(c.file) + " --page 1 --dpi 72 --output " + Quote(png), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Pixel(png, 30, 170), 0x000000);  // the square
    EXPECT_EQ(Pixel(png, 140, 60), 0xFFFFFF);  // no pattern cell past the limit
    if (c.cut.empty()) {
      EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("warning: page 1: forms, patterns and glyphs nested deeper than 256 "
                         "(from " +
                         c.cut + "); the page is drawn without what lies deeper"),
                std::string::npos)
          << out;
    }
    out = Qshost("words " + Quote(c.file), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("529-38-1047") != std::string::npos, c.ssnRead) << out;
    out = Qshost("content " + Quote(c.file), status);
    EXPECT_EQ(status, 0) << out.substr(0, 2000);
  }
}

// JPEG 2000 images held to the size their codestream declares, before anything is decoded:
// one whose codestream declares 40,000 x 40,000 samples for a 100 x 100 image, and one of
// 50,000 x 50,000 (2.3 GB of samples) that says so in its dictionary too. The page is drawn
// without the image (render, and "Convert Page Content To Image", which draws every page);
// the redaction of a mark over it fails with the reason, its mark kept.
TEST_F(QshostHostileFiles, JpxImagesAreHeldToTheSizeTheirCodestreamDeclares) {
  const std::string larger = Hostile("jpx-larger-than-dict.pdf");
  const std::string large = Hostile("jpx-too-large.pdf");
  for (const std::string& file : {larger, large}) {
    SCOPED_TRACE(file);
    int status = -1;
    const std::string png = temp_ / "page.png";
    const std::string out =
        Qshost("render " + Quote(file) + " --page 1 --dpi 72 --output " + Quote(png), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(Pixel(png, 30, 170), 0x000000);  // the square
    EXPECT_EQ(Pixel(png, 140, 60), 0xFFFFFF);  // no image
  }
  const std::string inputs = " " + Quote(larger) + " " + Quote(large);
  int status = -1;
  std::string out = Qshost(
      "batch --command 'Convert Page Content To Image' --jobs 1 --output-folder converted" + inputs,
      status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("2 of 2 files written"), std::string::npos) << out;
  out = Qshost(
      "batch --command 'Mark Up All Images' --command 'Redact Document' --jobs 1 "
      "--output-folder redacted" +
          inputs,
      status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find(larger + ": FAILED: Redact Document failed: "), std::string::npos) << out;
  EXPECT_NE(out.find("(image /Im: the image data cannot be decoded: JPEG 2000: the codestream "
                     "declares 40000 x 40000 samples, the image 100 x 100); its mark stays"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(large + ": FAILED: Redact Document failed: "), std::string::npos) << out;
  EXPECT_NE(out.find("(image /Im: the image is too large: its samples would take more than 2 GB)"),
            std::string::npos)
      << out;
  for (const char* name : {"jpx-larger-than-dict.pdf", "jpx-too-large.pdf"})
    EXPECT_FALSE(fs::exists(fs::path(temp_ / "redacted") / name)) << name;
}

// A file one of whose objects is numbered 2147483647, the highest number an object may have,
// can take no new object: what needs one (marks, rewritten content) fails naming the object.
TEST_F(QshostHostileFiles, AFileNumberedToTheLastObjectSaysSo) {
  const std::string file = Hostile("object-number-max.pdf");
  const std::string reason =
      "no object can be added to the document: object 2147483647 is one of its objects (or one "
      "it refers to), and no object may be numbered higher";
  int status = -1;
  std::string out = Qshost(
      "batch --command 'Mark Up Text Patterns' --set PatternMatchingSettings/MarkupSSN=true "
      "--jobs 1 --output-folder out " +
          Quote(file),
      status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find(file + ": FAILED: Mark Up Text Patterns failed: "), std::string::npos) << out;
  EXPECT_NE(out.find(reason), std::string::npos) << out;
  out = Qshost("rewrite " + Quote(file) + " " + Quote(temp_ / "rewritten.pdf"), status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find(reason), std::string::npos) << out;
  // Reading it takes no new object.
  out = Qshost("words " + Quote(file), status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"text\": \"123-45-6789\""), std::string::npos) << out;
}

}  // namespace qshost_hostile_files_test
