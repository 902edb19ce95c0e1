// Redacting a page's text, checked with independent tools on the saved file: the secret word
// is gone from pdftotext's text, from every string and decoded stream (as text and in its
// font's codes, see data/find_text_leaks.py), every other word keeps its pdftotext -bbox box,
// and the file passes qpdf --check. The fixtures come from data/make_redaction_pdfs.py; the
// tagged fixture (Type 3 text) is checked by the document pass, which clears its structure tree.
#include <cmath>
#include <cstdio>
#include <regex>

#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/DocumentRedaction.h>
#include <engine/PageRedaction.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace page_redaction_test {

using qs::test::Quote;
using qs::test::RunCommand;

std::string Data(const std::string& name) { return std::string(QS_ENGINE_TEST_DATA "/") + name; }

struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

std::vector<Word> Words(const std::string& path, int page) {
  int status = 0;
  const std::string out = qs::test::PdftotextPage(path, page, status, "-bbox");
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it)
    words.push_back(Word{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4])});
  return words;
}

// The code bytes of the characters inside the area, in content order (hexadecimal).
struct CodeCollector {
  ASFixedRect area;
  std::string codes;
};
bool CollectCodes(CElementLocation& location, PDEElement element, int type, void* data) {
  auto& collector = *static_cast<CodeCollector*>(data);
  if (type != kPDEText) return true;
  for (ASInt32 i = 0; i < PDETextGetNumChars(element); ++i) {
    ASFixedRect box{}, mapped{};
    PDETextGetBBox(element, kPDETextChar, i, &box);
    TransformFixedRect(box, mapped, location.matrix);
    mapped = NormalizedRect(mapped);
    const ASFixedRect& a = collector.area;
    const ASFixed cx = mapped.left / 2 + mapped.right / 2, cy = mapped.bottom / 2 + mapped.top / 2;
    if (cx < a.left || cx > a.right || cy < a.bottom || cy > a.top) continue;
    ASUns8 bytes[8] = {};
    const ASInt32 n = PDETextGetText(element, kPDETextChar, i, bytes);
    for (ASInt32 k = 0; k < n && k < 8; ++k) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", bytes[k]);
      collector.codes += hex;
    }
  }
  return true;
}

class PageRedactionTest : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder temp;
};

TEST_F(PageRedactionTest, CoveredWordsLeaveTheFileOthersKeepTheirBoxes) {
  const struct Case {
    const char* file;
    int page;  // 1-based
    const char* secret;
    const char* alsoGone;  // text outside the crop box
    // Poppler reads a marked-content sequence's /ActualText in place of its glyphs, so the
    // words of the page are not the same words once it is gone: their boxes aren't compared.
    bool compareBoxes = true;
  } cases[] = {
      {"redact-text.pdf", 1, "Wolfram", nullptr}, {"redact-text.pdf", 2, "Quixote", nullptr},
      {"redact-text.pdf", 3, "Nebula", nullptr},  {"redact-text.pdf", 4, "Zephyr", nullptr, false},
      {"redact-text.pdf", 5, "Phantom", nullptr}, {"redact-text.pdf", 6, "Marker", "Outlier"},
      {"redact-text.pdf", 7, "Vortex", nullptr},  {"redact-cid.pdf", 1, "Jubilee", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    settings.AddExemptionBoxes = false;  // the words around the areas, without the codes
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data(c.file))));
    std::string codes;
    {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, c.page - 1));
      std::vector<CRedactingArea> areas;
      ASSERT_EQ(CollectPageRedactingAreas(settings, page, c.page, areas), 1);
      CodeCollector collector{areas[0].Rect, {}};
      page.EnumElements(CollectCodes, &collector);
      codes = collector.codes;
      EXPECT_FALSE(codes.empty());
      RedactPage(settings, page, areas);
      EXPECT_GT(areas[0].UseCount, 0u);
      EXPECT_EQ(areas[0].FailCount, 0u);
      EXPECT_TRUE(page.HasPrivateKey(kRedactedPageMarker));
    }
    const std::string out = temp / (std::string("out-") + std::to_string(c.page) + c.file);
    ASSERT_TRUE(doc.SaveAs(CString(out)));
    doc.Close();
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    int status = 0;
    const std::string leaks = RunCommand("/usr/bin/python3 " + Quote(Data("find_text_leaks.py")) +
                                             " " + Quote(out) + " " + c.secret + " " + codes,
                                         status);
    EXPECT_EQ(status, 0) << leaks;
    if (c.alsoGone != nullptr) {
      RunCommand("/usr/bin/python3 " + Quote(Data("find_text_leaks.py")) + " " + Quote(out) + " " +
                     c.alsoGone,
                 status);
      EXPECT_EQ(status, 0) << c.alsoGone;
    }
    if (!c.compareBoxes) continue;
    std::vector<Word> before, after = Words(out, c.page);
    for (const Word& w : Words(Data(c.file), c.page))
      if (w.text != c.secret && (c.alsoGone == nullptr || w.text != c.alsoGone))
        before.push_back(w);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].text, before[i].text);
      EXPECT_NEAR(after[i].x0, before[i].x0, 0.01) << before[i].text;
      EXPECT_NEAR(after[i].y0, before[i].y0, 0.01) << before[i].text;
      EXPECT_NEAR(after[i].x1, before[i].x1, 0.01) << before[i].text;
    }
  }
}

TEST_F(PageRedactionTest, ReplacementCharacterTakesEachCoveredCharactersPlace) {
  const struct {
    char32_t replacement;
    const char* shown;
  } cases[] = {{U'*', "*******"}, {U'\u2588', "\u2588\u2588\u2588\u2588\u2588\u2588\u2588"}};
  for (const auto& c : cases) {
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    settings.AddExemptionBoxes = false;  // the words around the areas, without the codes
    settings.RedactingChar = c.replacement;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("redact-text.pdf"))));
    {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, 0));
      std::vector<CRedactingArea> areas;
      CollectPageRedactingAreas(settings, page, 1, areas);
      RedactPage(settings, page, areas);
      EXPECT_EQ(settings.Log.CharactersRedacted, 7);
    }
    const std::string out = temp / "replaced.pdf";
    ASSERT_TRUE(doc.SaveAs(CString(out)));
    doc.Close();
    int textStatus = 0;
    const std::string text = RunCommand("pdftotext -f 1 -l 1 " + Quote(out) + " -", textStatus);
    // Each replacement stands at its character's place, so pdftotext may see gaps between them.
    const size_t from = text.find("but "), to = text.find(" goes");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << text;
    std::string between;
    for (char ch : text.substr(from + 4, to - from - 4))
      if (ch != ' ' && ch != '\n') between += ch;
    EXPECT_EQ(between, c.shown) << text;
    int status = 0;
    RunCommand(
        "/usr/bin/python3 " + Quote(Data("find_text_leaks.py")) + " " + Quote(out) + " Wolfram",
        status);
    EXPECT_EQ(status, 0);
  }
}

// Content that can't be read under an area: the page fails, the area keeps its failure (so
// its mark stays), and what could be done is still committed.
TEST_F(PageRedactionTest, UnreadableContentFailsThePageAndKeepsTheMark) {
  CRedactingSettings settings;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("redact-text.pdf"))));
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 2));
  std::vector<CRedactingArea> areas;
  CollectPageRedactingAreas(settings, page, 3, areas);
  // The page's content is read first, then the outer form: that one can't be read.
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead, 1);
  EXPECT_FALSE(RedactPage(settings, page, areas));
  qs::host::ClearHostFault();
  EXPECT_GT(areas[0].FailCount, 0u);
}

// A page whose content stream cannot be read is never redacted as a page without text:
// the page fails, its mark keeps a failure, and its content is not written over (every
// word is still on the saved page). Running out of memory there propagates.
TEST_F(PageRedactionTest, UnreadablePageContentIsNeverWrittenOver) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("redact-text.pdf"))));
  {
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    std::vector<CRedactingArea> areas;
    ASSERT_EQ(CollectPageRedactingAreas(settings, page, 1, areas), 1);
    qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrNoMemory);
    try {
      RedactPage(settings, page, areas);
      ADD_FAILURE() << "no error";
    } catch (const HostError& error) {
      EXPECT_EQ(error.Code(), kASErrNoMemory);
    }
    qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
    EXPECT_FALSE(RedactPage(settings, page, areas));
    qs::host::ClearHostFault();
    EXPECT_GT(areas[0].FailCount, 0u);
    EXPECT_EQ(areas[0].UseCount, 0u);
    EXPECT_FALSE(page.HasPrivateKey(kRedactedPageMarker));
  }
  const std::string out = temp / "unread.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  int status = 0;
  const std::string text = RunCommand("pdftotext -f 1 -l 1 " + Quote(out) + " -", status);
  EXPECT_NE(text.find("Public words stay but Wolfram goes away"), std::string::npos) << text;
}

// Content painted with a tiling pattern under an area: the word its cell shows there is
// removed from a copy of the pattern that only that page paints with, and the mark is used;
// the page painting the same pattern beside its area keeps it whole. A shading pattern (a
// gradient, nothing of its own) and a cell of lines under an area change nothing. A cell
// that draws its word through a form can't be redacted there: that page fails and its
// mark stays.
TEST_F(PageRedactionTest, PatternCellsUnderAnAreaAreRedactedInACopyOrFailThePage) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("pattern-cells.pdf"))));
  EXPECT_FALSE(RedactDocument(settings, doc));
  {
    CAcrobatPage page;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(doc.AcquirePage(page, i));
      EXPECT_EQ(page.GetAnnotCount(), i == 3 ? 1 : 0) << i;  // only the failed page's stays
    }
  }
  const std::string out = temp / "pattern.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  int status = 0;
  // MuPDF reads the text of the cells where they are painted.
  const auto shown = [&](int page) {
    return RunCommand(
        "mutool draw -F txt " + Quote(out) + " " + std::to_string(page) + " 2>/dev/null", status,
        false);
  };
  const std::string page1 = shown(1);
  EXPECT_EQ(page1.find("Cellword"), std::string::npos) << page1;
  EXPECT_NE(page1.find("Other words"), std::string::npos) << page1;
  const std::string page2 = shown(2);
  EXPECT_NE(page2.find("Cellword"), std::string::npos) << page2;
  EXPECT_EQ(page2.find("Plainword"), std::string::npos) << page2;
  EXPECT_NE(page2.find("stays not"), std::string::npos) << page2;
  const std::string page3 = shown(3);
  EXPECT_EQ(page3.find("Gradword"), std::string::npos) << page3;
  EXPECT_NE(page3.find("Kept words"), std::string::npos) << page3;
  EXPECT_NE(shown(4).find("Formword"), std::string::npos);
}

TEST_F(PageRedactionTest, AppendHandleCallbackCollects) {
  std::vector<void*> handles;
  int a = 0, b = 0;
  EXPECT_TRUE(AppendHandleCallback(&a, nullptr, &handles));
  EXPECT_TRUE(AppendHandleCallback(&b, nullptr, &handles));
  EXPECT_TRUE(AppendHandleCallback(&a, nullptr, nullptr));
  EXPECT_EQ(handles, (std::vector<void*>{&a, &b}));
}

}  // namespace page_redaction_test
