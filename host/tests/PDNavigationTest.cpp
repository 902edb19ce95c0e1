// Navigation calls: the outline and bookmark actions, view destinations and their
// resolution, page labels, form fields by name, view documents and the contents notice.
// The documents are small hand-written files (the host repairs their cross-reference).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <host/ViewFrontEnd.h>

#include "pd/PDImpl.h"

#include "PdfTestSupport.h"

namespace p_d_navigation_test {

using namespace qs::test::pdf;

// Three pages labelled i, ii, 1; an outline "One" (/Dest, with a child "Two" whose GoTo names
// a destination) and "Three" (a URI); named destinations in the /Dests dictionary and in
// the name tree; form fields "group" > "leaf" (two nameless widgets) and "other".
const char* const kNavigationPdf = R"(%PDF-1.7
1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /Dests << /Old [4 0 R /FitR 1 2 3 4] >>
  /Names << /Dests << /Names [(New) << /D [5 0 R /XYZ 10 null 2] >> (Remote) [7 /Fit]] >> >>
  /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> /AcroForm << /Fields [20 0 R 23 0 R] >> >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj
4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj
5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj
10 0 obj << /Type /Outlines /First 11 0 R /Last 13 0 R /Count 2 >> endobj
11 0 obj << /Title (One) /Parent 10 0 R /Next 13 0 R /First 12 0 R /Last 12 0 R /Count 1
  /Dest [4 0 R /Fit] >> endobj
12 0 obj << /Title (Two) /Parent 11 0 R /A << /S /GoTo /D /Old >> >> endobj
13 0 obj << /Title (Three) /Parent 10 0 R /Prev 11 0 R /A << /S /URI /URI (x) >> >> endobj
20 0 obj << /T (group) /FT /Tx /Kids [21 0 R] >> endobj
21 0 obj << /T (leaf) /Parent 20 0 R /Ff 1 /V (v) /Kids [22 0 R 24 0 R] >> endobj
22 0 obj << /Parent 21 0 R /Subtype /Widget /Rect [0 0 10 10] /F 4 >> endobj
24 0 obj << /Parent 21 0 R /Subtype /Widget /Rect [0 20 10 30] /F 4 >> endobj
23 0 obj << /T (other) /FT /Btn /Subtype /Widget /Rect [0 0 10 10] >> endobj
trailer << /Root 1 0 R >>
%%EOF
)";

// Each test gets its own copy of nav.pdf, written to a fresh folder and opened in SetUp, so
// changes made by one test cannot reach the next. The order of the fields matters: members are
// destroyed in reverse, so the document goes before the folder that holds its file.
class PDNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override { doc = std::make_unique<Doc>(folder.Write("nav.pdf", kNavigationPdf)); }
  PDBookmark Root() { return impl::PDDocGetBookmarkRoot(*doc); }
  // The count the host returns leaves out the closing zero byte, so it serves directly as the
  // string's length. A title of more than 63 bytes would come back cut.
  std::string Title(PDBookmark bookmark) {
    char buffer[64];
    const ASInt32 n = impl::PDBookmarkGetTitle(bookmark, buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(n));
  }
  // Starts from -2, which no page index uses, so a call that leaves the page unwritten shows up. A
  // destination that is still only a name makes the host raise here; resolve it first.
  ASInt32 PageOf(PDViewDest dest) {
    ASInt32 page = -2;
    impl::PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
    return page;
  }
  TempFolder folder;
  std::unique_ptr<Doc> doc;
};

TEST_F(PDNavigationTest, OutlineWalkTitlesAndActions) {
  PDBookmark one = impl::PDBookmarkGetFirstChild(Root());
  EXPECT_EQ(Title(one), "One");
  // With no buffer the call only measures: 3 for "One", the zero byte not counted.
  EXPECT_EQ(impl::PDBookmarkGetTitle(one, nullptr, 0), 3);
  char small[3];
  EXPECT_EQ(impl::PDBookmarkGetTitle(one, small, sizeof small), 2);  // cut, then a zero byte
  EXPECT_STREQ(small, "On");
  PDBookmark two = impl::PDBookmarkGetFirstChild(one);
  EXPECT_EQ(Title(two), "Two");
  // Bookmarks compare equal when they stand for the same outline entry, whichever way the walk
  // reached them.
  EXPECT_EQ(impl::PDBookmarkGetParent(two), one);
  // "Two" is an only child without children, so both steps give the null bookmark, which is how a
  // walk learns that it has ended.
  EXPECT_EQ(impl::PDBookmarkGetNext(two), PDBookmark{});
  EXPECT_EQ(impl::PDBookmarkGetFirstChild(two), PDBookmark{});
  PDBookmark three = impl::PDBookmarkGetNext(one);
  EXPECT_EQ(Title(three), "Three");
  EXPECT_EQ(Title(Root()), "");

  // A /Dest bookmark gives a GoTo action to its destination.
  PDAction goTo = impl::PDBookmarkGetAction(one);
  ASSERT_TRUE(impl::PDActionIsValid(goTo));
  EXPECT_STREQ(impl::ASAtomGetString(impl::PDActionGetSubtype(goTo)), "GoTo");
  // The /Dest array points at object 4, second in the page tree's /Kids, hence index 1.
  EXPECT_EQ(PageOf(impl::PDActionGetDest(goTo)), 1);
  EXPECT_STREQ(impl::ASAtomGetString(impl::PDActionGetSubtype(impl::PDBookmarkGetAction(three))),
               "URI");
  // The root has neither /Dest nor /A; that gives a null action, not an error.
  EXPECT_EQ(impl::PDBookmarkGetAction(Root()), PDAction{});
  // Stepping on from the null bookmark raises, so a walk must test for null before it asks for the
  // next child.
  EXPECT_EQ(ErrorOf([] { impl::PDBookmarkGetFirstChild(PDBookmark{}); }), kASErrBadParameter);
}

TEST_F(PDNavigationTest, DestinationsResolveThroughTheDictionaryAndTheNameTree) {
  // "Two" names /Old, found in the catalog's /Dests dictionary.
  PDViewDest named = impl::PDActionGetDest(impl::PDBookmarkGetAction(
      impl::PDBookmarkGetFirstChild(impl::PDBookmarkGetFirstChild(Root()))));
  // A bare name already counts as valid; validity does not mean that the page can be read.
  EXPECT_TRUE(impl::PDViewDestIsValid(named));
  EXPECT_EQ(ErrorOf([&] { PageOf(named); }), kASErrBadParameter);  // not explicit yet
  PDViewDest resolved = impl::PDViewDestResolve(named, *doc);
  ASSERT_TRUE(impl::PDViewDestIsValid(resolved));
  // The starting values differ from the expected ones where it matters (zoom is -1, not 0), so an
  // output the host forgets to write fails the test.
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{};
  ASFixed zoom = -1;
  ASInt32 page = -1;
  impl::PDViewDestGetAttr(resolved, &page, &fit, &rect, &zoom);
  EXPECT_EQ(page, 1);
  EXPECT_STREQ(impl::ASAtomGetString(fit), "FitR");
  // ASFixed keeps 16 fraction bits, so 1 is 0x10000. The numbers of /FitR 1 2 3 4 come in the
  // order left, bottom, right, top.
  EXPECT_EQ(rect.left, 0x10000);
  EXPECT_EQ(rect.bottom, 0x20000);
  EXPECT_EQ(rect.right, 0x30000);
  EXPECT_EQ(rect.top, 0x40000);
  // FitR carries no zoom of its own, and that is reported as 0.
  EXPECT_EQ(zoom, 0);

  // A string names an entry of the name tree; a dictionary value gives its /D.
  CosObj key = impl::CosNewString(doc->Cos(), false, "New", 3);
  resolved = impl::PDViewDestResolve(impl::PDViewDestFromCosObj(key), *doc);
  impl::PDViewDestGetAttr(resolved, &page, &fit, &rect, &zoom);
  EXPECT_EQ(page, 2);
  EXPECT_STREQ(impl::ASAtomGetString(fit), "XYZ");
  EXPECT_EQ(rect.left, 10 * 0x10000);
  // The cast goes through an unsigned literal because 0x80000000 does not fit a positive ASFixed;
  // it is the lowest value the type holds, so it cannot be mistaken for a coordinate of 0.
  EXPECT_EQ(rect.top, static_cast<ASFixed>(0x80000000u));  // null: undefined
  EXPECT_EQ(zoom, 2 * 0x10000);

  // A page number as stored (a destination of another document).
  CosObj remote = impl::CosNewString(doc->Cos(), false, "Remote", 6);
  // The array [7 /Fit] holds a number instead of a page reference. It comes back unchanged,
  // although this document has only pages 0 to 2.
  EXPECT_EQ(PageOf(impl::PDViewDestResolve(impl::PDViewDestFromCosObj(remote), *doc)), 7);
  CosObj missing = impl::CosNewString(doc->Cos(), false, "Missing", 7);
  EXPECT_FALSE(
      impl::PDViewDestIsValid(impl::PDViewDestResolve(impl::PDViewDestFromCosObj(missing), *doc)));
  // An integer is no form of destination. As with the unknown name above, the answer is an invalid
  // destination and nothing is raised.
  EXPECT_FALSE(impl::PDViewDestIsValid(
      impl::PDViewDestFromCosObj(impl::CosNewInteger(doc->Cos(), false, 1))));
}

TEST_F(PDNavigationTest, PagesByLabel) {
  // Makes the ASText for one look-up and destroys it before returning, so each call cleans up
  // after itself.
  const auto find = [&](const char16_t* label) {
    ASText text = impl::ASTextFromUnicode(label, kUTF16HostEndian);
    const ASInt32 page = impl::PDDocFindPageNumForLabel(*doc, text);
    impl::ASTextDestroy(text);
    return page;
  };
  EXPECT_EQ(find(u"i"), 0);
  EXPECT_EQ(find(u"ii"), 1);
  // The second range starts at page index 2 and counts from 1 again, so the third page is "1" and
  // no page is "3". Case counts too: "I" does not match "i".
  EXPECT_EQ(find(u"1"), 2);
  EXPECT_EQ(find(u"I"), -1);
  EXPECT_EQ(find(u"3"), -1);
}

TEST_F(PDNavigationTest, FormFieldsByName) {
  EXPECT_TRUE(impl::IsPDDocAcroForm(*doc));
  AFPDField leaf = impl::AFPDDocGetPDFieldFromName(*doc, "group.leaf");
  ASSERT_TRUE(impl::AFPDFieldIsValid(leaf));
  EXPECT_TRUE(impl::AFPDFieldIsTerminal(leaf));  // its kids are widgets only
  // "leaf" keeps its two widgets as separate kids, while "other" below is field and widget in one
  // dictionary; only the latter is an annotation itself.
  EXPECT_FALSE(impl::AFPDFieldIsAnnot(leaf));
  EXPECT_EQ(impl::AFPDFieldGetFlags(leaf, 0), 1u);
  char name[32];
  // Full names join the /T entries from the top down with dots: 5 + 1 + 4 = 10 characters, zero
  // byte not counted.
  EXPECT_EQ(impl::AFPDFieldGetName(leaf, name, sizeof name), 10);
  EXPECT_STREQ(name, "group.leaf");
  EXPECT_EQ(impl::CosObjGetType(impl::AFPDFieldGetValue(leaf)), CosString);

  AFPDField group = impl::AFPDDocGetPDFieldFromName(*doc, "group");
  // The kid of "group" has a /T of its own, so it is a field and "group" is not terminal.
  EXPECT_FALSE(impl::AFPDFieldIsTerminal(group));
  AFPDField other = impl::AFPDDocGetPDFieldFromName(*doc, "other");
  EXPECT_TRUE(impl::AFPDFieldIsAnnot(other));
  EXPECT_EQ(impl::AFPDFieldGetValue(other), CosObj{});
  // Names are matched from the top of the form, so "leaf" alone finds nothing, nor does a path
  // that runs on past a terminal field.
  EXPECT_EQ(impl::AFPDDocGetPDFieldFromName(*doc, "leaf"), AFPDField{});
  EXPECT_EQ(impl::AFPDDocGetPDFieldFromName(*doc, "group.leaf.x"), AFPDField{});
  EXPECT_EQ(impl::AFPDFieldFromCosObj(impl::CosNewInteger(doc->Cos(), false, 1)), AFPDField{});
}

TEST_F(PDNavigationTest, ViewDocumentsHoldTheirDocument) {
  // The active document is shared by the whole process, so this holds only if earlier tests closed
  // their view documents; the tests here close theirs too.
  EXPECT_EQ(impl::AVAppGetActiveDoc(), nullptr);
  AVDoc first = impl::AVDocOpenFromPDDoc(*doc, nullptr);
  AVDoc second = impl::AVDocOpenFromPDDoc(*doc, nullptr);
  EXPECT_EQ(impl::AVAppGetActiveDoc(), second);
  EXPECT_EQ(impl::AVDocGetPDDoc(first), doc->get());
  // One reference for the fixture's Doc and one for each of the two view documents. Each close
  // gives one back, which leaves 1 at the end.
  EXPECT_EQ(doc->get()->refs, 3u);
  EXPECT_TRUE(impl::AVDocClose(second, true));
  EXPECT_EQ(impl::AVAppGetActiveDoc(), first);
  EXPECT_EQ(ErrorOf([&] { impl::AVDocClose(second, true); }), kASErrBadParameter);
  impl::AVDocClose(first, true);
  EXPECT_EQ(doc->get()->refs, 1u);
}

// The document the user picks becomes the active one, the others keep their order; an
// observer hears of each closing while the document is still open.
TEST_F(PDNavigationTest, ThePickedDocumentBecomesActive) {
  struct Closings : qs::host::ViewObserver {
    std::vector<AVDoc> closed;
    std::vector<bool> openWhenTold;
    // Lists the open documents at the moment of the notice, which shows whether the closing one is
    // still among them.
    void DocumentClosing(AVDoc doc) override {
      closed.push_back(doc);
      std::vector<AVDoc> open;
      // The callback is a plain function pointer and cannot capture, so the vector travels through
      // the data argument. Returning true keeps the enumeration going.
      impl::AVAppEnumDocs(
          [](AVDoc d, void* data) -> ASBool {
            static_cast<std::vector<AVDoc>*>(data)->push_back(d);
            return true;
          },
          &open);
      openWhenTold.push_back(std::find(open.begin(), open.end(), doc) != open.end());
    }
  } closings;
  // The observer is registered by address and lives on this stack frame, so it must be removed
  // before the test ends. The checks in between are EXPECTs, which let a failing test still reach
  // the removal.
  qs::host::AddViewObserver(&closings);
  AVDoc first = impl::AVDocOpenFromPDDoc(*doc, nullptr);
  AVDoc second = impl::AVDocOpenFromPDDoc(*doc, nullptr);
  AVDoc third = impl::AVDocOpenFromPDDoc(*doc, nullptr);
  qs::host::BringDocToFront(first);
  EXPECT_EQ(impl::AVAppGetActiveDoc(), first);
  impl::AVDocClose(first, true);
  // Raising "first" left the others in opening order, second then third, so closing it makes
  // "third" active, the later of the two.
  EXPECT_EQ(impl::AVAppGetActiveDoc(), third);
  qs::host::BringDocToFront(second);
  EXPECT_EQ(impl::AVAppGetActiveDoc(), second);
  impl::AVDocClose(second, true);
  EXPECT_EQ(impl::AVAppGetActiveDoc(), third);
  EXPECT_EQ(ErrorOf([&] { qs::host::BringDocToFront(second); }), kASErrBadParameter);
  impl::AVDocClose(third, true);
  qs::host::RemoveViewObserver(&closings);
  EXPECT_EQ(closings.closed, (std::vector<AVDoc>{first, second, third}));
  EXPECT_EQ(closings.openWhenTold, (std::vector<bool>{true, true, true}));
}

TEST_F(PDNavigationTest, TheContentsNoticeMarksTheDocumentChanged) {
  // Clears the flags first, so that the one seen below can only come from the notice.
  impl::PDDocClearFlags(*doc, PDDocNeedsSave | PDDocIsModified);
  Page page(*doc, 0);
  impl::PDPageNotifyContentsDidChange(page);
  EXPECT_NE(impl::PDDocGetFlags(*doc) & PDDocNeedsSave, 0u);
}

}  // namespace p_d_navigation_test
