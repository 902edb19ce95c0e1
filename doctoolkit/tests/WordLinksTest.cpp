// Links and caption buttons over found words: each lands on its word's box (PyMuPDF's
// get_links and widgets against pdftotext -bbox); boxes of a match join while they run on
// along a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/LinkProperties.h>
#include <doctoolkit/WordLinks.h>

#include "PageTestSupport.h"
#include "WordObjects.h"

namespace word_links_test {

using qs::test::ObjectsOf;
using qs::test::PageObject;
using qs::test::ReadWordObjects;
using qs::test::TempFolder;
using qs::test::WordsUnder;
using Words = std::vector<std::string>;

std::string WordsPdf() { return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/words.pdf"; }

// Saves into the caller's folder, has qpdf check the file and reads the objects back from it, so
// the tests judge the written PDF and not the document in memory. EXPECT_ is used because gtest's
// ASSERT_ macros need a void function.
std::vector<PageObject> SavedObjects(CAcrobatDoc& doc, const TempFolder& folder) {
  const std::string path = folder / "out.pdf";
  EXPECT_TRUE(doc.SaveAs(CString(path)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
  return ReadWordObjects(path);
}

// The rest field holds the target of a link, or "TYPE|CAPTION" for a widget.
Words Rests(const std::vector<PageObject>& objects) {
  Words out;
  for (const PageObject& o : objects) out.push_back(o.rest);
  return out;
}

// The word to look for goes into Text and the caption of its button into Note; colour and page
// stay at their defaults.
CHighlightText Caption(const CStringW& word, const CStringW& caption) {
  CHighlightText item;
  item.Text = word;
  item.Note = caption;
  return item;
}

class WordLinksTest : public qs::test::PlugInTest {
 protected:
  static CLinkProperties Look() {
    CLinkProperties look;
    look.SetDefaults();
    return look;
  }
};

// The cases settle which action applies to a word and when the boxes of one match become one link.
// Words 9.5 points apart share a link; words 12 points apart or on two lines get one each.
TEST_F(WordLinksTest, LinksLandOnTheirWords) {
  // Blanks around a word do not matter: " again " finds "again". "Acme" is given twice and only
  // its first target is used, on both pages.
  const struct {
    const char* name;
    std::vector<CWordAction> words;
    // Zero-based and inclusive: 1 to 1 searches the second page only.
    int first, last;
    Words under;    // "PAGE WORD" under each link; "?" for a link over more than one word
    Words targets;  // each link's target
  } cases[] = {
      {"the first action of a word wins",
       {{u"Acme", u"https://example.org/a"}, {u"Acme", u"https://example.org/b"}},
       0,
       2,
       {"0 Acme", "0 Acme", "1 Acme"},
       {"https://example.org/a", "https://example.org/a", "https://example.org/a"}},
      {"a page range",
       {{u" again ", u"https://example.org/g"}},
       1,
       1,
       {"1 again"},
       {"https://example.org/g"}},
      {"a phrase over two lines gives two links",
       {{u"split phrase", u"https://example.org/s"}},
       0,
       0,
       {"0 split", "0 phrase"},
       {"https://example.org/s", "https://example.org/s"}},
      {"12 points apart on one line: two links",
       {{u"left right", u"https://example.org/l"}},
       0,
       0,
       {"0 left", "0 right"},
       {"https://example.org/l", "https://example.org/l"}},
      {"9.5 points apart: one link over both",
       {{u"near pair", u"https://example.org/n"}},
       0,
       0,
       {"?"},
       {"https://example.org/n"}},
      {"an action that does not parse makes no link; the others are made",
       {{u"tools", u"thread:"}, {u"again", u"https://example.org/g"}},
       0,
       2,
       {"1 again"},
       {"https://example.org/g"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, so links of earlier cases are not counted.
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
    // A value no call would return, so the check below proves that the count was written.
    int count = -1;
    ASSERT_TRUE(CreateLinksForWords(doc, c.words, Look(), c.first, c.last, false, true, count));
    // Counts links, not matches: one phrase over two lines adds 2. An action that does not parse
    // adds nothing, and the call still succeeds.
    EXPECT_EQ(count, static_cast<int>(c.under.size()));
    TempFolder folder;
    const auto objects = SavedObjects(doc, folder);
    const auto links = ObjectsOf(objects, "link");
    EXPECT_EQ(WordsUnder(objects, links), c.under);
    EXPECT_EQ(Rests(links), c.targets);
  }
}

// The same joining of boxes as for links, but the choice between duplicates is the other way
// round: for "again" the second caption is used, where a link would take the first action.
TEST_F(WordLinksTest, ButtonsLandOnTheirWordsWithTheLastCaption) {
  const struct {
    const char* name;
    std::vector<CHighlightText> items;
    Words under;
    Words widgets;  // "TYPE|CAPTION"
  } cases[] = {
      {"the last caption of a word wins",
       {Caption(u"again", u"first"), Caption(u"again", u"second")},
       {"1 again"},
       {"Button|second"}},
      {"a phrase over two lines gives two buttons",
       {Caption(u"split phrase", u"tip")},
       {"0 split", "0 phrase"},
       {"Button|tip", "Button|tip"}},
      {"12 points apart: two buttons",
       {Caption(u"left right", u"lr")},
       {"0 left", "0 right"},
       {"Button|lr", "Button|lr"}},
      {"9.5 points apart: one button", {Caption(u"near pair", u"np")}, {"?"}, {"Button|np"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(WordsPdf())));
    int count = -1;
    ASSERT_TRUE(CreateTooltipButtonsForWords(doc, c.items, 0, 2, false, true, count));
    EXPECT_EQ(count, static_cast<int>(c.under.size()));
    TempFolder folder;
    const auto objects = SavedObjects(doc, folder);
    const auto widgets = ObjectsOf(objects, "widget");
    EXPECT_EQ(Rests(widgets), c.widgets);
    // A button is drawn a little larger than the word; its middle is the word's.
    ASSERT_EQ(widgets.size(), c.under.size());
    // The loop indexes both lists, so their sizes must agree; the ASSERT_ before it stops the test
    // if they don't.
    for (size_t i = 0; i < widgets.size(); ++i) {
      PageObject inner = widgets[i];
      // Two points come off each side so that the box no longer touches neighbouring words: one
      // from 100 to 130 is tested as 102 to 128. A box at most 4 points wide keeps its size, as
      // nothing would be left of it.
      const double by = (inner.x1 - inner.x0 > 4) ? 2 : 0;
      inner.x0 += by;
      inner.x1 -= by;
      EXPECT_EQ(WordsUnder(objects, {inner}).front(), c.under[i]) << i;
    }
  }
}

// Each refused call must return false and leave the document without links or buttons.
TEST_F(WordLinksTest, RefusalsAddNothing) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(WordsPdf())));
  // Starts at 7 so that the zero afterwards can only come from the refused call.
  int count = 7;
  // The first page, 2, lies after the last, 1, so the range is empty.
  EXPECT_FALSE(CreateLinksForWords(doc, {{u"Acme", u"https://example.org"}}, Look(), 2, 1, false,
                                   true, count));
  EXPECT_EQ(count, 0);
  count = 7;
  // Here the range is good but there are no words to link.
  EXPECT_FALSE(CreateLinksForWords(doc, {}, Look(), 0, 2, false, true, count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(
      CreateTooltipButtonsForWords(doc, {Caption(u"Acme", u"x")}, 2, 1, false, true, count));
  // An object with no document open is refused before any page is searched.
  CAcrobatDoc none(false);
  EXPECT_FALSE(
      CreateTooltipButtonsForWords(none, {Caption(u"Acme", u"x")}, 0, 0, false, true, count));
  TempFolder folder;
  // Saved after all the refused calls on this document, so one check covers anything they might
  // have added.
  const auto objects = SavedObjects(doc, folder);
  EXPECT_TRUE(ObjectsOf(objects, "link").empty());
  EXPECT_TRUE(ObjectsOf(objects, "widget").empty());
  // A link over a rectangle of a page that does not exist is refused.
  EXPECT_FALSE(CreateLinkWithActionText(doc.HostDoc, 9, ASFixedRect{0, 0x10000, 0x10000, 0},
                                        u"https://example.org", Look(), false));
}

}  // namespace word_links_test
