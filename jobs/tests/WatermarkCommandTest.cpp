// The watermark command's settings: their defaults, the setters that leave defaults alone,
// and runs of the host command on a ten-page document checked with pdftotext and qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <jobs/WatermarkCommandSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace watermark_command_test {

using qs::test::Quote;
using qs::test::RunCommand;

const std::string kTenPages = std::string(QS_SOURCE_DIR) + "/docmodel/tests/data/navigation.pdf";

class WatermarkCommandTest : public qs::test::PlugInTest {};

std::string PageText(const std::string& path, int page, const char* options = "") {
  int status = 0;
  return qs::test::PdftotextPage(path, page, status, options);
}

// The text of each page as PyMuPDF reads it (it keeps diagonal lines whole, as pdftotext
// does not), pages separated by form feeds.
std::string PagesText(const std::string& path) {
  int status = 0;
  return RunCommand(
      "/usr/bin/python3 -c 'import sys, fitz\n"
      "for page in fitz.open(sys.argv[1]): print(page.get_text(), end=\"\\f\")' " +
          Quote(path),
      status, false);
}

std::string AtomValue(ASConstCab cab, const char* key) {
  return ASAtomGetString(ASCabGetAtom(cab, key, ASAtomNull));
}

TEST_F(WatermarkCommandTest, DefaultsAndSetters) {
  CWatermarkCommandSettings settings;
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(kTenPages)));
  EXPECT_EQ(settings.Run(doc.HostDoc, CString(kTenPages)), 4);  // no defaults yet

  settings.SetDefaults();
  ASCab cab = settings.GetCabinet();
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(ASCabNumEntries(cab), 34);  // "COLORSPACE" written twice is held once
  EXPECT_EQ(AtomValue(cab, "COLORSPACE"), "DeviceRGB");
  EXPECT_EQ(ASCabGetInt(cab, "ROTATION", 0), 45);
  EXPECT_EQ(ASCabGetDouble(cab, "FONT_SIZE", 0), 35.0);
  EXPECT_TRUE(ASCabGetBool(cab, "WATERMARK", false));
  EXPECT_FALSE(ASCabGetBool(cab, "BACKGROUND", true));

  settings.SetFontEncodingAndType("", "");
  EXPECT_EQ(AtomValue(cab, "FONT_ENCODING"), "WinAnsiEncoding");
  EXPECT_EQ(AtomValue(cab, "FONT_TYPE"), "TrueType");
  settings.SetFontEncodingAndType("Type1", "MacRomanEncoding");
  EXPECT_EQ(AtomValue(cab, "FONT_ENCODING"), "MacRomanEncoding");
  EXPECT_EQ(AtomValue(cab, "FONT_TYPE"), "Type1");
}

TEST_F(WatermarkCommandTest, StampsTheChosenPages) {
  qs::test::TempFolder folder;
  const std::string copy = folder / "ten.pdf";
  std::filesystem::copy_file(kTenPages, copy);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(copy)));

  CWatermarkCommandSettings settings;
  settings.SetDefaults();
  settings.SetSourceText(u"CONFIDENTIAL\nDRAFT");
  settings.SetPageRange(-1, 8, true, false);  // even pages of pages 1 to 9
  settings.SetColor(0.8, 0.1, 0.1, 1.0);
  ASSERT_EQ(settings.Run(doc.HostDoc, CString(copy)), kAVCommandDone);

  // Unrotated, at 20 points from the left and centred vertically, on page 1 only.
  ASCabPutInt(settings.GetCabinet(), "ROTATION", 0);
  settings.SetSourceText(u"LEFT MARK");
  settings.SetPageRange(0, 0, true, true);
  settings.SetPosition(20, 0, 0, 1);
  ASSERT_EQ(settings.Run(doc.HostDoc, CString(copy)), kAVCommandDone);

  // A font size of 0 is refused and changes nothing.
  settings.SetFont("Helvetica", 0);
  settings.SetSourceText(u"NEVER");
  EXPECT_EQ(settings.Run(doc.HostDoc, CString(copy)), 4);

  const std::string out = folder / "stamped.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  const std::string all = PagesText(out);
  size_t start = 0;
  for (int page = 1; page <= 10; ++page) {
    const size_t end = all.find('\f', start);
    ASSERT_NE(end, std::string::npos) << all;
    const std::string text = all.substr(start, end - start);
    start = end + 1;
    const bool stamped = page % 2 == 0 && page <= 9;
    EXPECT_EQ(text.find("CONFIDENTIAL") != std::string::npos, stamped) << "page " << page;
    EXPECT_EQ(text.find("DRAFT") != std::string::npos, stamped) << "page " << page;
    EXPECT_EQ(text.find("Page " + std::to_string(page)) != std::string::npos, true);
    EXPECT_EQ(text.find("NEVER"), std::string::npos);
  }
  const std::string box = PageText(out, 1, "-bbox");
  const size_t word = box.find(">LEFT<");
  ASSERT_NE(word, std::string::npos) << box;
  const size_t xMin = box.rfind("xMin=\"", word);
  EXPECT_NEAR(std::stod(box.substr(xMin + 6)), 20.0, 1.0);
}

// Texts outside WinAnsiEncoding are drawn in installed faces that have their characters,
// never as "?"; a text with a character no installed face has is refused and draws nothing.
TEST_F(WatermarkCommandTest, DrawsTextsOutsideWinAnsiOrRefusesThem) {
  qs::test::TempFolder folder;
  const std::string copy = folder / "ten.pdf";
  std::filesystem::copy_file(kTenPages, copy);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(copy)));
  const struct {
    const char16_t* text;
    const char* shown;  // as pdftotext reads it back; null when the run is refused
  } cases[] = {
      {u"Конфиденциально", "Конфиденциально"},
      {u"机密", "机密"},
      {u"Draft – 机密 Конфиденциально", "Draft – 机密 Конфиденциально"},
      {u"Секрет \U0010FFFD", nullptr},  // a private-use character no face has
  };
  CWatermarkCommandSettings settings;
  settings.SetDefaults();
  ASCabPutInt(settings.GetCabinet(), "ROTATION", 0);
  settings.SetFont("Helvetica", 20);
  for (size_t i = 0; i < std::size(cases); ++i) {
    settings.SetSourceText(cases[i].text);
    const int page = static_cast<int>(i);
    settings.SetPageRange(page, page, true, true);
    EXPECT_EQ(settings.Run(doc.HostDoc, CString(copy)) == kAVCommandDone, cases[i].shown != nullptr)
        << i;
  }
  const std::string out = folder / "stamped.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const std::string text = PageText(out, static_cast<int>(i) + 1);
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    if (cases[i].shown != nullptr)
      EXPECT_NE(text.find(cases[i].shown), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("Секрет"), std::string::npos) << text;
  }
}

}  // namespace watermark_command_test
