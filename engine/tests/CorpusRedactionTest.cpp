// The redaction pass on real files made by other tools (../shared/corpus beside the checkout,
// or QS_CORPUS_DIR): a square mark over chosen words of a page, then the pass and a full
// save. The words are gone (pdftotext and data/find_text_leaks.py find them nowhere), every
// other word of the page keeps its pdftotext -bbox box, and the file passes qpdf --check.
// The chosen words occur once in the document's text, so nothing else explains a find.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/DocumentRedaction.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace corpus_redaction_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;

std::string Data(const std::string& name) { return std::string(QS_ENGINE_TEST_DATA "/") + name; }

std::string CorpusDir() {
  if (const char* dir = std::getenv("QS_CORPUS_DIR"); dir != nullptr && *dir != '\0')
    return fs::is_directory(dir) ? dir : "";
  const fs::path corpus =
      fs::path(QS_ENGINE_TEST_DATA) / ".." / ".." / ".." / ".." / "shared" / "corpus";
  return fs::is_directory(corpus) ? fs::canonical(corpus).string() : "";
}

struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

// pdftotext's words of a page (top-left origin) and the page's height.
std::vector<Word> Words(const std::string& path, int page, double* height = nullptr) {
  int status = 0;
  const std::string out = qs::test::PdftotextPage(path, page, status, "-bbox");
  static const std::regex size(R"re(<page width="([-0-9.]+)" height="([-0-9.]+)">)re");
  std::smatch m;
  if (height != nullptr && std::regex_search(out, m, size)) *height = std::stod(m[2]);
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it)
    words.push_back(Word{(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4])});
  return words;
}

size_t Occurrences(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class CorpusRedactionTest : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder temp;
};

TEST_F(CorpusRedactionTest, ChosenWordsLeaveRealFilesOthersKeepTheirBoxes) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus folder (../shared/corpus or QS_CORPUS_DIR)";
  const struct Case {
    const char* file;
    std::vector<int> pages;  // 1-based
  } cases[] = {
      {"011-google-doc-document/google-doc-document.pdf", {1}},
      {"016-libre-office-link/libre-office-link.pdf", {1}},
      {"021-pdfa/crazyones-pdfa.pdf", {1}},
      {"026-latex-multicolumn/multicolumn.pdf", {1, 2}},
  };
  static const std::regex letters("[A-Za-z]{6,}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = corpus + "/" + c.file;
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not in the corpus";
    int status = 0;
    const std::string allText = RunCommand("pdftotext " + Quote(path) + " -", status, false);
    // Up to two words of each page, each found once in the document's text.
    std::map<int, std::vector<Word>> chosen;
    std::map<int, std::vector<Word>> before;
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    settings.AddExemptionBoxes = false;  // the words around the areas, without the codes
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(path)));
    for (int number : c.pages) {
      double height = 0;
      for (const Word& w : Words(path, number, &height)) {
        const bool pick = chosen[number].size() < 2 && std::regex_match(w.text, letters) &&
                          Occurrences(allText, w.text) == 1;
        (pick ? chosen[number] : before[number]).push_back(w);
      }
      ASSERT_FALSE(chosen[number].empty()) << "page " << number;
      ASSERT_GT(height, 0);
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, number - 1));
      for (const Word& w : chosen[number]) {
        // A little inside the word's box across, so its neighbours stay clear of the mark.
        const ASFixedRect rect{ASFloatToFixed(w.x0 + 0.3), ASFloatToFixed(height - w.y0),
                               ASFloatToFixed(w.x1 - 0.3), ASFloatToFixed(height - w.y1)};
        ASSERT_TRUE(settings.AddMarkupAnnot(page.HostPage, GetSquareAtom(), u"b(6)", rect));
      }
    }
    EXPECT_TRUE(RedactDocument(settings, doc));
    const std::string out = temp / "corpus.pdf";
    ASSERT_TRUE(doc.SaveAs(CString(out)));
    doc.Close();
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    const std::string text = RunCommand("pdftotext " + Quote(out) + " -", status, false);
    for (const auto& [number, words] : chosen)
      for (const Word& w : words) {
        EXPECT_EQ(text.find(w.text), std::string::npos) << w.text;
        const std::string leaks =
            RunCommand("/usr/bin/python3 " + Quote(Data("find_text_leaks.py")) + " " + Quote(out) +
                           " " + w.text,
                       status);
        EXPECT_EQ(status, 0) << w.text << "\n" << leaks;
      }
    // Poppler places a Type 3 glyph by its font's box; the flags of the Google Docs file are
    // Type 3 glyphs whose box is upside down, and where poppler then puts them depends on how
    // the text's matrix is split between cm and Tm, which the rewrite may change while the
    // page renders the same. Words of ASCII characters only are compared, in the order of
    // their places (poppler's reading order follows the flags).
    const auto ascii = [](const std::vector<Word>& words) {
      std::vector<Word> kept;
      for (const Word& w : words)
        if (std::all_of(w.text.begin(), w.text.end(),
                        [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
          kept.push_back(w);
      std::sort(kept.begin(), kept.end(), [](const Word& a, const Word& b) {
        if (std::fabs(a.y0 - b.y0) > 0.5) return a.y0 < b.y0;
        return a.x0 < b.x0;
      });
      return kept;
    };
    for (int number : c.pages) {
      SCOPED_TRACE("page " + std::to_string(number));
      const std::vector<Word> after = ascii(Words(out, number));
      const std::vector<Word> expected = ascii(before[number]);
      ASSERT_EQ(after.size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(after[i].text, expected[i].text);
        EXPECT_NEAR(after[i].x0, expected[i].x0, 0.01) << expected[i].text;
        EXPECT_NEAR(after[i].y0, expected[i].y0, 0.01) << expected[i].text;
        EXPECT_NEAR(after[i].x1, expected[i].x1, 0.01) << expected[i].text;
        EXPECT_NEAR(after[i].y1, expected[i].y1, 0.01) << expected[i].text;
      }
    }
  }
}

}  // namespace corpus_redaction_test
