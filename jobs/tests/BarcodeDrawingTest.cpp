// Barcodes of every symbology drawn on the pages of a small PDF, saved, checked by qpdf,
// rendered at 300 dpi by pdftoppm and read back by two independent decoders: ZXingReader for
// all five symbologies, zbarimg for the linear ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <jobs/BarcodeDrawer.h>
#include <jobs/PDF417Encoder.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace barcode_drawing_test {

using qs::test::Quote;
using qs::test::RunCommand;

class BarcodeDrawingTest : public qs::test::PlugInTest {};

// A PDF of `pages` empty US Letter pages.
std::string BlankPdf(int pages) {
  std::vector<std::string> objects;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> >>");
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

bool HaveTool(const char* name) {
  int status = 0;
  RunCommand(std::string("command -v ") + name, status);
  return status == 0;
}

struct Case {
  ASInt32 type;
  std::string text;         // what is encoded
  std::string decoded;      // what a reader gives back
  const char* zxingFormat;  // null: ZXingReader is not asked
  const char* zbarFormat;   // null: zbar does not read it
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {CBarcodeDrawer::kCode39, "Quillshade-39 .", "QUILLSHADE-39 .", "Code39", "CODE-39"},
      // ZXingReader reads "$", "/", "+" and "%" as full-ASCII shifts: zbar reads them plainly.
      {CBarcodeDrawer::kCode39, "0123456789 $/+%", "0123456789 $/+%", nullptr, "CODE-39"},
      {CBarcodeDrawer::kCode93, "Quillshade 93", "Quillshade 93", "Code93", "CODE-93"},
      {CBarcodeDrawer::kCode128, "Quillshade-128 {~}", "Quillshade-128 {~}", "Code128", "CODE-128"},
      {CBarcodeDrawer::kCode128,
       "AB\xC7"
       "123456",
       "AB123456", "Code128", "CODE-128"},
      {CBarcodeDrawer::kEAN13, "400638133393", "4006381333931", "EAN-13", "EAN-13"},
      {CBarcodeDrawer::kPDF417, "Quillshade PDF417: Hello, World! abc@example.com",
       "Quillshade PDF417: Hello, World! abc@example.com", "PDF417", nullptr},
      {CBarcodeDrawer::kPDF417, "Invoice 12345678901234567890 paid; ref #A-77 (ok)",
       "Invoice 12345678901234567890 paid; ref #A-77 (ok)", "PDF417", nullptr},
      {CBarcodeDrawer::kPDF417, "1234567890", "1234567890", "PDF417", nullptr},
      {CBarcodeDrawer::kPDF417, "tab\there|~{}[]<>?!'\"", "tab\there|~{}[]<>?!'\"", "PDF417",
       nullptr},
  };
  return cases;
}

// What a reader finds in a PNG. ZXingReader runs with -noscale: its pass over a downscaled copy
// of a page holding a Code 39 symbol stops on an assertion of its own (zxing-cpp 1.4).
std::string Decode(const std::string& command, const std::string& png) {
  int status = 0;
  return RunCommand(command + " " + Quote(png), status, false);
}

TEST_F(BarcodeDrawingTest, EverySymbologyDecodesToItsText) {
  if (!HaveTool("pdftoppm") || !HaveTool("ZXingReader") || !HaveTool("zbarimg"))
    GTEST_SKIP() << "needs pdftoppm, ZXingReader (zxing-cpp-tools) and zbarimg (zbar-tools)";
  qs::test::TempFolder temp;
  const std::vector<Case>& cases = Cases();
  const std::string blank = temp.Write("blank.pdf", BlankPdf(static_cast<int>(cases.size())));
  const std::string out = temp / "barcodes.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(blank)));
    for (size_t i = 0; i < cases.size(); ++i) {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, static_cast<ASInt32>(i)));
      CBarcodeDrawer drawer;
      drawer.Type = cases[i].type;
      drawer.Text = cases[i].text;
      drawer.Location = {PointsToFixed(72), PointsToFixed(700), PointsToFixed(500),
                         PointsToFixed(620)};
      EXPECT_TRUE(drawer.Draw(page)) << i << ": " << drawer.Error;
      page.Close();
    }
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string n = std::to_string(i + 1);
    const std::string png = temp / ("page" + n);
    int status = 0;
    RunCommand("pdftoppm -r 300 -png -singlefile -f " + n + " -l " + n + " " + Quote(out) + " " +
                   Quote(png),
               status);
    ASSERT_EQ(status, 0) << "pdftoppm page " << n;
    if (c.zxingFormat != nullptr) {
      const std::string zxing =
          Decode("ZXingReader -noscale -bytes -format " + std::string(c.zxingFormat), png + ".png");
      EXPECT_EQ(zxing, c.decoded) << c.zxingFormat << " page " << n;
    }
    if (c.zbarFormat != nullptr) {
      const std::string zbar = Decode("zbarimg --quiet --raw -Sbinary", png + ".png");
      EXPECT_EQ(zbar, c.decoded) << c.zbarFormat << " page " << n;
    }
  }
}

// What the drawing puts on the page: one stroked line per dark module of a linear symbol in a
// "BARCODE" container, one square per dark module of a PDF417 symbol in "BARCODE_PDF417";
// refused texts and empty texts draw nothing; an unknown type draws an empty container.
TEST_F(BarcodeDrawingTest, ContainersAndRefusals) {
  qs::test::TempFolder temp;
  const std::string blank = temp.Write("blank.pdf", BlankPdf(1));
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(blank)));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  const auto elements = [&] { return page.GetElementCount(); };
  const struct {
    ASInt32 type;
    std::string text;
    bool drawn;
    const char* tag;
  } cases[] = {
      {CBarcodeDrawer::kCode39, "A@B", false, nullptr},
      {CBarcodeDrawer::kCode39, "", false, nullptr},
      {CBarcodeDrawer::kPDF417, "", false, nullptr},
      {CBarcodeDrawer::kPDF417, std::string(5421, 'A'), false, nullptr},
      {CBarcodeDrawer::kCode128, "A\xFF", false, nullptr},
      {CBarcodeDrawer::kEAN13, "12X", false, nullptr},
      {7, "ABC", true, "BARCODE"},
      {CBarcodeDrawer::kCode128, "AB", true, "BARCODE"},
      {CBarcodeDrawer::kPDF417, "AB", true, "BARCODE_PDF417"},
  };
  for (const auto& c : cases) {
    const int before = elements();
    CBarcodeDrawer drawer;
    drawer.Type = c.type;
    drawer.Text = c.text;
    EXPECT_EQ(drawer.Draw(page), c.drawn) << c.type << " " << c.text.substr(0, 10);
    ASSERT_EQ(elements(), before + (c.drawn ? 1 : 0)) << c.type;
    if (!c.drawn) {
      EXPECT_FALSE(drawer.Error.empty());
      continue;
    }
    ASSERT_TRUE(page.AcquireContent());
    PDEElement e = PDEContentGetElem(page.Content, before);
    ASSERT_EQ(PDEObjectGetType(e), kPDEContainer);
    EXPECT_EQ(PDEContainerGetMCTag(e), ASAtomFromString(c.tag));
    const ASInt32 children = PDEContentGetNumElems(PDEContainerGetContent(e));
    if (c.type == 7) {
      EXPECT_EQ(children, 0);
    } else {
      size_t dark = 0;
      if (c.type == CBarcodeDrawer::kPDF417) {
        CPDF417Encoder encoder;
        encoder.Text = c.text.c_str();
        encoder.Encode();
        for (ASInt32 r = 0; r < encoder.Rows; ++r)
          for (ASInt32 col = 0; col < encoder.BitColumns; ++col)
            dark += encoder.IsDark(r, col) ? 1 : 0;
      } else {
        ASSERT_TRUE(drawer.EncodeText());
        for (std::uint8_t m : drawer.Modules)
          dark += (m & CBarcodeDrawer::kDark) ? ((m & CBarcodeDrawer::kWide) ? 3 : 1) : 0;
      }
      EXPECT_EQ(static_cast<size_t>(children), dark) << c.type;
    }
    page.ReleaseContent();
  }
}

}  // namespace barcode_drawing_test
