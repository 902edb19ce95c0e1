// Copying pages into other documents: ranges with their options, lists and maps, into an
// empty document (whose placeholder page does not stay) and into one with pages.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/PageCopying.h>

#include "PageTestSupport.h"

namespace page_copying_test {

using qs::test::Fixed;
using qs::test::LettersPdf;
using qs::test::NumberedPdf;
using qs::test::SavedPageTexts;
using qs::test::TempFolder;
using Texts = std::vector<std::string>;

// The fixture holds no documents; each test opens its own, so pages inserted by one cannot show up
// in another.
class PageCopyingTest : public qs::test::PlugInTest {};

// These numbers are the ones printed on the pages and start at 1, while the copy calls count from
// 0: index 4 is "Page 5".
Texts Numbered(std::initializer_list<int> pages) {
  Texts texts;
  for (int p : pages) texts.push_back("Page " + std::to_string(p));
  return texts;
}

TEST_F(PageCopyingTest, CopiesIntoAnEmptyDocumentHoldTheCopiedPagesAlone) {
  // CopyPageRange takes a start, a count and an option: 1 odd, 2 even, 3 all, 4 reversed, 5 odd
  // and reversed. Odd and even go by the page's number in the source, not its place in the range:
  // start 1, count 4 covers pages 2 to 5, so odd gives 3 and 5. With 0x10 the start counts back
  // from the end: 2 back from page 6 is page 4, and two pages from there are 4 and 5. A count of 9
  // from index 4 stops at page 6.
  const struct {
    const char* name;
    std::function<bool(const CAcrobatDoc&, CAcrobatDoc&)> run;
    bool result;
    Texts pages;
  } cases[] = {
      {"odd pages", [](auto& s, auto& t) { return CopyPageRange(s, t, 0, 6, 1); }, true,
       Numbered({1, 3, 5})},
      {"even pages", [](auto& s, auto& t) { return CopyPageRange(s, t, 0, 6, 2); }, true,
       Numbered({2, 4, 6})},
      {"odd pages reversed", [](auto& s, auto& t) { return CopyPageRange(s, t, 0, 6, 5); }, true,
       Numbered({5, 3, 1})},
      {"even pages from the second", [](auto& s, auto& t) { return CopyPageRange(s, t, 1, 4, 2); },
       true, Numbered({2, 4})},
      {"odd pages of a range starting on an even one",
       [](auto& s, auto& t) { return CopyPageRange(s, t, 1, 4, 1); }, true, Numbered({3, 5})},
      {"every page at once", [](auto& s, auto& t) { return CopyPageRange(s, t, 0, 6, 3); }, true,
       Numbered({1, 2, 3, 4, 5, 6})},
      {"reversed", [](auto& s, auto& t) { return CopyPageRange(s, t, 1, 3, 4); }, true,
       Numbered({4, 3, 2})},
      {"counted from the end", [](auto& s, auto& t) { return CopyPageRange(s, t, 2, 2, 0x10); },
       true, Numbered({4, 5})},
      {"a plain range", [](auto& s, auto& t) { return CopyPageRange(s, t, 4, 9, 0); }, true,
       Numbered({5, 6})},
      {"a list in its order",
       [](auto& s, auto& t) {
         // Every entry adds a page, so a repeated index is copied again and the order stays as
         // given.
         return CopyPageList(s, t, {4, 2, 2});
       },
       true, Numbered({5, 3, 3})},
      {"a map in page order",
       [](auto& s, auto& t) {
         // A std::map is walked in key order, so the keys written as 4, 2 arrive as 2, 4.
         return CopyPagesByMap(s, t, std::map<int, int>{{4, 0}, {2, 0}});
       },
       true, Numbered({3, 5})},
      {"a page past the end fails after the first",
       [](auto& s, auto& t) {
         // -1u wraps to the largest unsigned value, far past the end. The pages of the first call
         // stay in the target.
         return CopyPageList(s, t, {0, 1}) && CopyPageList(s, t, {-1u});
       },
       false, Numbered({1, 2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc source(false);
    ASSERT_TRUE(source.Open(CString(NumberedPdf())));
    CAcrobatDoc target(false);
    ASSERT_TRUE(target.CreateNew());
    EXPECT_EQ(c.run(source, target), c.result);
    TempFolder folder;
    // The pages are compared for the failing row too, which pins down what a failed copy leaves
    // behind.
    EXPECT_EQ(SavedPageTexts(target, folder), c.pages);
  }
}

TEST_F(PageCopyingTest, InsertingCutsTheCountAtTheSourcesEnd) {
  CAcrobatDoc source(false);
  ASSERT_TRUE(source.Open(CString(NumberedPdf())));
  CAcrobatDoc target(false);
  ASSERT_TRUE(target.Open(CString(LettersPdf())));
  // Position 0 inserts behind the first sheet. Index 4 leaves two of the six source pages, so the
  // count of 5 is cut to 2.
  EXPECT_TRUE(InsertPages(target, source, 0, 4, 5));   // pages 5 and 6 only
  EXPECT_TRUE(InsertPages(target, source, -2, 6, 1));  // past the source: nothing
  // An empty count or a negative start is an error, unlike a start past the end, which succeeds
  // without inserting.
  EXPECT_FALSE(InsertPages(target, source, 0, 0, 0));
  EXPECT_FALSE(InsertPages(target, source, 0, -1, 2));
  EXPECT_FALSE(InsertPages(target, source, 17, 0, 1));  // no page 17 to insert after
  TempFolder folder;
  EXPECT_EQ(SavedPageTexts(target, folder),
            (Texts{"Sheet A", "Page 5", "Page 6", "Sheet B", "Sheet C"}));
  EXPECT_EQ(source.GetPageCount(), 6);
  EXPECT_EQ(GetFileBaseNameW(source), u"numbered");
  ASPathName path = AcquireFilePath(source);
  // The path belongs to the caller, who must release it; the assertion keeps a null one from
  // reaching the release call.
  ASSERT_NE(path, nullptr);
  ASFileSysReleasePath(nullptr, path);
  CAcrobatDoc none(false);
  EXPECT_EQ(AcquireFilePath(none), nullptr);
}

TEST_F(PageCopyingTest, ABlankPageOfAnEmptyDocumentIs612By828) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.CreateNew());
  ASSERT_TRUE(InsertBlankPage(doc, -1));
  // A count of 1 shows that the blank page replaced the placeholder and was not added to it.
  ASSERT_EQ(doc.GetPageCount(), 1);
  CAcrobatPage page;
  ASSERT_TRUE(doc.AcquirePage(page, 0));
  ASFixedRect media{};
  page.GetMediaBox(media);
  EXPECT_EQ(media.left, 0);
  EXPECT_EQ(media.bottom, 0);
  EXPECT_EQ(media.right, Fixed(612));
  EXPECT_EQ(media.top, Fixed(828));
  CAcrobatDoc none(false);
  EXPECT_FALSE(InsertBlankPage(none, 0));
  EXPECT_FALSE(DeletePageRange(none, 0, 0));
  // The document's only page is index 0, so a range starting at 1 is refused.
  EXPECT_FALSE(DeletePageRange(doc, 1, 1));
}

}  // namespace page_copying_test
