// Page-tree edits: pages created, moved, deleted, inserted from another document with their
// annotations and what they inherit, and replaced; the page mode and the written version.
#include "PdfTestSupport.h"
#include "pd/PDImpl.h"

namespace p_d_page_tree_test {

using namespace qs::test::pdf;

// numbered.pdf ("Page 1" .. "Page 6", pages 4 to 6 inheriting a 500 x 700 media box,
// /Rotate 90 and their resources; annotations on pages 1 and 2) and letters.pdf ("Sheet A"
// .. "Sheet C"), made by doctoolkit/tests/data/make_page_fixtures.py.
std::string PageFixture(const std::string& name) {
  // The directory comes from QS_SOURCE_DIR, so the fixtures are read from the source tree and need
  // no copy beside the test program.
  return (fs::path(QS_SOURCE_DIR) / "doctoolkit" / "tests" / "data" / name).string();
}

// Gives a null object for an index past the last page, so a wrong page count shows up as a failed
// expectation and not as an out-of-range access. A negative index is not caught.
QPDFObjectHandle Dict(PDDoc doc, ASInt32 index) {
  return impl::PDDocGetNumPages(doc) > index ? qs::host::pd::Pages(*doc)[index]
                                             : QPDFObjectHandle::newNull();
}

// Returns the bytes after qpdf has decoded the stream, so text such as (Page 1) can be searched
// for. Of a /Contents array only the first stream is read, and a page without content gives an
// empty string.
std::string ContentOf(QPDFObjectHandle page) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  if (contents.isArray()) contents = contents.getArrayItem(0);
  if (!contents.isStream()) return {};
  const auto data = contents.getStreamData();
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

// Owns the page a call handed out.
struct PageRef {
  explicit PageRef(PDPage p) : page(p) {}
  ~PageRef() { impl::PDPageRelease(page); }
  // A copy would release the same page a second time in its destructor.
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  operator PDPage() const { return page; }
  PDPage page;
};

// Compares identity, not content: two equal copies of a dictionary are not the same. Both must be
// indirect, because direct objects share the object number 0 and would otherwise match each other.
// Numbers belong to one document, so both handles have to come from the same one.
bool Same(QPDFObjectHandle a, QPDFObjectHandle b) {
  return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
}

void ExpectSavesClean(PDDoc doc) {
  TempFolder folder;
  const std::string path = folder / "out.pdf";
  SaveDoc(doc, path);
  EXPECT_TRUE(PassesQpdfCheck(path));
}

TEST(PDPageTree, InsertedPagesBringTheirAnnotationsAndWhatTheyInherit) {
  Doc target(PageFixture("letters.pdf"));
  Doc source(PageFixture("numbered.pdf"));
  // The second argument is the index to insert behind, then come the source, its first index and a
  // count. From A B C the first call makes A 1 2 3 B C, the second appends 4 5 6, and the third
  // puts another copy of page 1 in front, which gives the ten pages listed below.
  impl::PDDocInsertPages(target, 0, source, 0, 3, 0, nullptr, nullptr, nullptr, nullptr);
  impl::PDDocInsertPages(target, PDLastPage, source, 3, 3, 0, nullptr, nullptr, nullptr, nullptr);
  impl::PDDocInsertPages(target, PDBeforeFirstPage, source, 0, 1, 0, nullptr, nullptr, nullptr,
                         nullptr);
  ASSERT_EQ(impl::PDDocGetNumPages(target), 10);
  const char* expected[] = {"Page 1",  "Sheet A", "Page 1", "Page 2", "Page 3",
                            "Sheet B", "Sheet C", "Page 4", "Page 5", "Page 6"};
  // The parentheses are part of the search, so the whole string operand of the content has to
  // match.
  for (ASInt32 i = 0; i < 10; ++i)
    EXPECT_NE(ContentOf(Dict(target, i)).find(std::string("(") + expected[i] + ")"),
              std::string::npos)
        << i;

  // The note and its pop-up point at their new page and at each other.
  for (ASInt32 i : {0, 2}) {
    // Indices 0 and 2 are the two copies of page 1, made by separate insertions.
    SCOPED_TRACE(i);
    QPDFObjectHandle page = Dict(target, i);
    QPDFObjectHandle annots = page.getKey("/Annots");
    ASSERT_EQ(annots.getArrayNItems(), 2);
    QPDFObjectHandle note = annots.getArrayItem(0);
    QPDFObjectHandle popup = annots.getArrayItem(1);
    EXPECT_TRUE(Same(note.getKey("/P"), page));
    EXPECT_TRUE(Same(popup.getKey("/P"), page));
    EXPECT_TRUE(Same(note.getKey("/Popup"), popup));
    EXPECT_TRUE(Same(popup.getKey("/Parent"), note));
  }
  // Each insertion has annotations of its own.
  EXPECT_FALSE(Same(Dict(target, 0).getKey("/Annots").getArrayItem(0),
                    Dict(target, 2).getKey("/Annots").getArrayItem(0)));
  // A link to a page inserted with it leads to the copy; one to a page left behind, nowhere.
  QPDFObjectHandle links = Dict(target, 3).getKey("/Annots");
  // Index 3 is the copy of page 2. Page 3 came in the same call and now sits at index 4, so the
  // first link must name that object and not the page in the source.
  ASSERT_EQ(links.getArrayNItems(), 2);
  EXPECT_TRUE(Same(links.getArrayItem(0).getKey("/Dest").getArrayItem(0), Dict(target, 4)));
  EXPECT_TRUE(links.getArrayItem(1).getKey("/Dest").getArrayItem(0).isNull());

  // Inherited attributes are the page's own now.
  for (ASInt32 i = 7; i < 10; ++i) {
    // Indices 7 to 9 are the source's pages 4 to 6. getKey reads the page dictionary alone and
    // does not climb to /Parent, so a value found here has been written into the page itself.
    QPDFObjectHandle page = Dict(target, i);
    EXPECT_EQ(page.getKey("/Rotate").getIntValue(), 90);
    EXPECT_EQ(page.getKey("/MediaBox").unparse(), "[ 0 0 500 700 ]");
    EXPECT_TRUE(page.getKey("/Resources").getKey("/Font").isDictionary());
  }
  // The source is as it was.
  ASSERT_EQ(impl::PDDocGetNumPages(source), 6);
  // Repointing /P must happen on the copied annotations only; the source's note still names the
  // source's page.
  EXPECT_TRUE(
      Same(Dict(source, 0).getKey("/Annots").getArrayItem(0).getKey("/P"), Dict(source, 0)));
  // Page 5 inherits its rotation, so a null here shows that the values were not pushed down into
  // the source's pages while they were being copied.
  EXPECT_TRUE(Dict(source, 4).getKey("/Rotate").isNull());
  ExpectSavesClean(target);
  ExpectSavesClean(source);
}

TEST(PDPageTree, PagesInsertedIntoTheirOwnDocumentAreNewPages) {
  Doc doc(PageFixture("numbered.pdf"));
  // Source and target are one document here, so the copies land at indices 6 to 8 and page i is
  // compared with page 6 + i.
  impl::PDDocInsertPages(doc, PDLastPage, doc, 0, 3, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(impl::PDDocGetNumPages(doc), 9);
  for (ASInt32 i = 0; i < 3; ++i) {
    EXPECT_FALSE(Same(Dict(doc, i), Dict(doc, 6 + i))) << i;
    EXPECT_EQ(ContentOf(Dict(doc, i)), ContentOf(Dict(doc, 6 + i))) << i;
  }
  QPDFObjectHandle note = Dict(doc, 6).getKey("/Annots").getArrayItem(0);
  EXPECT_FALSE(Same(note, Dict(doc, 0).getKey("/Annots").getArrayItem(0)));
  EXPECT_TRUE(Same(note.getKey("/P"), Dict(doc, 6)));
  // The copied link leads to the copy of the page; the original still to the original.
  EXPECT_TRUE(Same(Dict(doc, 7).getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0),
                   Dict(doc, 8)));
  EXPECT_TRUE(Same(Dict(doc, 1).getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0),
                   Dict(doc, 2)));
  ExpectSavesClean(doc);
}

TEST(PDPageTree, CreateMoveAndDeleteKeepThePageObjects) {
  Doc doc(PageFixture("numbered.pdf"));
  // Object numbers stand for the pages from here on, so that a move which rebuilt a page as a new
  // object would fail even with the same content.
  std::vector<QPDFObjGen> ids;
  for (ASInt32 i = 0; i < 6; ++i) ids.push_back(Dict(doc, i).getObjGen());
  {
    // The inner scope releases the created page before the moves and deletions. The rectangle is
    // given as left, top, right, bottom, so this page is 100 wide and 200 high; index 2 is the
    // page it follows, which makes its own index 3.
    PageRef created(
        impl::PDDocCreatePage(doc, 2, ASFixedRect{0, Int16ToFixed(200), Int16ToFixed(100), 0}));
    EXPECT_EQ(impl::PDPageGetNumber(created), 3);
    ASFixedRect media{};
    impl::PDPageGetMediaBox(created, &media);
    EXPECT_EQ(media.right, Int16ToFixed(100));
    EXPECT_EQ(media.top, Int16ToFixed(200));
  }
  ASSERT_EQ(impl::PDDocGetNumPages(doc), 7);
  const QPDFObjGen made = Dict(doc, 3).getObjGen();
  impl::PDDocMovePage(doc, PDBeforeFirstPage, 3);  // the new page to the front
  impl::PDDocMovePage(doc, PDLastPage, 1);         // page 1 to the end
  impl::PDDocMovePage(doc, 2, 4);                  // page 5 behind page 2
  impl::PDDocDeletePages(doc, 5, 5, nullptr, nullptr);
  // With N for the new page, the order goes from 1 2 3 N 4 5 6 to N 1 2 3 4 5 6, then N 2 3 4 5 6
  // 1, then N 2 3 5 4 6 1. Deleting index 5 takes out page 6 and leaves N 2 3 5 4 1.
  const std::vector<QPDFObjGen> expected = {made, ids[1], ids[2], ids[4], ids[3], ids[0]};
  ASSERT_EQ(impl::PDDocGetNumPages(doc), 6);
  for (ASInt32 i = 0; i < 6; ++i) EXPECT_EQ(Dict(doc, i).getObjGen(), expected[i]) << i;
  // Pages below the inner node of the tree keep what it gave them.
  EXPECT_EQ(Dict(doc, 3).getKey("/Rotate").getIntValue(), 90);
  // PDLastPage also serves as the end of a range. Deleting every page is allowed, and the empty
  // tree must still accept a new page.
  impl::PDDocDeletePages(doc, 0, PDLastPage, nullptr, nullptr);
  EXPECT_EQ(impl::PDDocGetNumPages(doc), 0);
  // An empty document has no page to follow, so PDBeforeFirstPage is the position used.
  PageRef first(impl::PDDocCreatePage(doc, PDBeforeFirstPage,
                                      ASFixedRect{0, Int16ToFixed(792), Int16ToFixed(612), 0}));
  EXPECT_EQ(impl::PDDocGetNumPages(doc), 1);
  ExpectSavesClean(doc);
}

TEST(PDPageTree, ReplacedPagesKeepTheirObjectAndAnnotations) {
  Doc target(PageFixture("numbered.pdf"));
  Doc source(PageFixture("letters.pdf"));
  const QPDFObjGen first = Dict(target, 0).getObjGen();
  // Index 1 of the source is Sheet B. Only what the page shows is exchanged: its object number and
  // its two annotations are checked below to be still the target's.
  impl::PDDocReplacePages(target, 0, source, 1, 1, false, nullptr, nullptr, nullptr, nullptr);
  // Past the end of the target the count is cut: page 6 only.
  impl::PDDocReplacePages(target, 5, source, 0, 3, false, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(impl::PDDocGetNumPages(target), 6);
  EXPECT_EQ(Dict(target, 0).getObjGen(), first);
  EXPECT_NE(ContentOf(Dict(target, 0)).find("(Sheet B)"), std::string::npos);
  EXPECT_EQ(Dict(target, 0).getKey("/Annots").getArrayNItems(), 2);
  EXPECT_NE(ContentOf(Dict(target, 5)).find("(Sheet A)"), std::string::npos);
  // The inner node's rotation and box no longer show through.
  EXPECT_EQ(Dict(target, 5).getKey("/Rotate").getIntValue(), 0);
  // The box is read from the page dictionary itself, so the replacement has to store it there to
  // hide the 500 x 700 box of the inner node.
  EXPECT_EQ(Dict(target, 5).getKey("/MediaBox").unparse(), "[ 0 0 612 792 ]");
  ExpectSavesClean(target);
}

TEST(PDPageTree, BadPositionsRaiseAndChangeNothing) {
  Doc doc(PageFixture("letters.pdf"));
  Doc other(PageFixture("numbered.pdf"));
  const ASFixedRect box{0, Int16ToFixed(10), Int16ToFixed(10), 0};
  // Each edit is kept as a callable so that the loop can run it under ErrorOf. The target has
  // indices 0 to 2 and the other document 0 to 5, so 3 and 6 are the first positions without a
  // page.
  const struct {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"create after no page", [&] { impl::PDDocCreatePage(doc, 3, box); }},
      {"create with an empty box",
       [&] {
         // Top and bottom are both 0, so the box has a width but no height.
         impl::PDDocCreatePage(doc, 0, ASFixedRect{0, 0, Int16ToFixed(10), 0});
       }},
      {"delete backwards", [&] { impl::PDDocDeletePages(doc, 2, 1, nullptr, nullptr); }},
      {"delete past the end", [&] { impl::PDDocDeletePages(doc, 0, 3, nullptr, nullptr); }},
      {"move no page", [&] { impl::PDDocMovePage(doc, 0, 3); }},
      {"move behind no page", [&] { impl::PDDocMovePage(doc, 5, 0); }},
      {"insert from no page",
       [&] { impl::PDDocInsertPages(doc, 0, other, 6, 1, 0, nullptr, nullptr, nullptr, nullptr); }},
      {"insert a negative count",
       [&] {
         impl::PDDocInsertPages(doc, 0, other, 0, -1, 0, nullptr, nullptr, nullptr, nullptr);
       }},
      {"replace no page",
       [&] {
         // A start without a page is an error, unlike a count that runs past the end, which is
         // cut.
         impl::PDDocReplacePages(doc, 3, other, 0, 1, false, nullptr, nullptr, nullptr, nullptr);
       }},
      {"no page mode", [&] { impl::PDDocSetPageMode(doc, 5); }},
      {"no version", [&] { impl::PDDocSetVersion(doc, 3, 0); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.edit), kASErrBadParameter) << c.name;
    // All cases share one document, so an edit that raised after a partial change would also
    // disturb the cases after it.
    EXPECT_EQ(impl::PDDocGetNumPages(doc), 3) << c.name;
  }
  // A cancelled insert inserts nothing.
  const auto cancel = [](void*) -> ASBool { return true; };
  // The cancel procedure answers true whenever it is asked, and the call then has to raise rather
  // than return quietly with fewer pages.
  EXPECT_EQ(ErrorOf([&] {
              impl::PDDocInsertPages(doc, 0, other, 0, 2, 0, nullptr, nullptr, cancel, nullptr);
            }),
            kASErrCancelled);
  EXPECT_EQ(impl::PDDocGetNumPages(doc), 3);
}

TEST(PDPageTree, PageModeAndVersion) {
  Doc doc(PageFixture("letters.pdf"));
  EXPECT_EQ(impl::PDDocGetPageMode(doc), PDUseNone);
  impl::PDDocSetPageMode(doc, PDUseBookmarks);
  EXPECT_EQ(impl::PDDocGetPageMode(doc), PDUseBookmarks);
  // The mode is stored in the catalog under the PDF name, which differs from the constant's.
  EXPECT_EQ(qs::host::pd::Root(*doc.get()).getKey("/PageMode").getName(), "/UseOutlines");
  impl::PDDocSetPageMode(doc, PDDontCare);  // leaves it
  EXPECT_EQ(impl::PDDocGetPageMode(doc), PDUseBookmarks);

  ASInt16 major = 0;
  ASInt16 minor = 0;
  impl::PDDocGetVersion(doc, &major, &minor);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 7);
  impl::PDDocSetVersion(doc, 1, 4);
  impl::PDDocGetVersion(doc, &major, &minor);
  EXPECT_EQ(minor, 4);
  TempFolder folder;
  const std::string path = folder / "v.pdf";
  SaveDoc(doc, path);
  // The first eight bytes are the file header, so the lower version has to reach the writer and
  // not just the getter.
  EXPECT_EQ(Slurp(path).substr(0, 8), "%PDF-1.4");
  EXPECT_TRUE(PassesQpdfCheck(path));
  // Reading the mode from the reopened file shows that it was saved too.
  Doc reopened(path);
  EXPECT_EQ(impl::PDDocGetPageMode(reopened), PDUseBookmarks);
}

}  // namespace p_d_page_tree_test
