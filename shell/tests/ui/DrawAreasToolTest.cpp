// The area-drawing tool on a page of words.pdf ("Alpha Beta" over "Gamma" near the top of
// page 1): presses are delivered as a front end does, in device points of the page view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <common/HostText.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/DocumentRedaction.h>
#include <platform/Unicode.h>
#include <shell/DrawAreasTool.h>
#include <shell/Preferences.h>
#include <testsupport/TestFiles.h>
#include "ShellUiFixture.h"

namespace {

struct Mark {
  std::string subtype;
  ASFixedRect rect;
  std::string contents;
};

class DrawAreasToolTest : public ShellUi {
 protected:
  void SetUp() override {
    Load();
    doc_ = OpenEngineFixture("words.pdf");
    view_ = AVDocOpenFromPDDoc(doc_, nullptr);
    pageView_ = AVDocGetPageView(view_);
    CurrentSettings().AnnotationNote = "A";
  }
  void TearDown() override {
    AVDocClose(view_, true);
    PDDocRelease(doc_);
    ShellUi::TearDown();
  }

  // The device point of a page point (in points) on the page shown.
  void ToDevice(int h, int v, AVDevCoord& x, AVDevCoord& y) {
    const ASFixedPoint point{Int16ToFixed(h), Int16ToFixed(v)};
    AVPageViewPointToDevice(pageView_, &point, &x, &y);
  }
  bool Press(int h, int v, int endH, int endV, ASUns32 modifiers = 0) {
    AVDevCoord x = 0, y = 0, endX = 0, endY = 0;
    ToDevice(h, v, x, y);
    ToDevice(endH, endV, endX, endY);
    return qs::host::DeliverPointerPress(pageView_, x, y, endX, endY, modifiers);
  }
  bool Click(int h, int v, ASUns32 modifiers = 0) { return Press(h, v, h, v, modifiers); }

  std::vector<Mark> Marks(int pageIndex = 0) {
    std::vector<Mark> marks;
    PDPage page = PDDocAcquirePage(doc_, pageIndex);
    for (ASInt32 i = 0; i < PDPageGetNumAnnots(page); ++i) {
      PDAnnot annot = PDPageGetAnnot(page, i);
      Mark mark{AtomName(PDAnnotGetSubtype(annot)), {}, {}};
      PDAnnotGetRect(annot, &mark.rect);
      CosObj contents = CosDictGet(PDAnnotGetCosObj(annot), ASAtomFromString("Contents"));
      if (CosObjGetType(contents) == CosString) {
        ASTArraySize length = 0;
        const char* bytes = CosStringValue(contents, &length);
        mark.contents =
            qs::platform::Utf16ToUtf8(PDTextToWide(bytes, static_cast<ASInt32>(length)));
      }
      marks.push_back(mark);
    }
    PDPageRelease(page);
    return marks;
  }

  PDDoc doc_ = nullptr;
  AVDoc view_ = nullptr;
  AVPageView pageView_ = nullptr;
};

void ExpectRect(const ASFixedRect& rect, int left, int bottom, int right, int top) {
  EXPECT_EQ(rect.left, Int16ToFixed(left));
  EXPECT_EQ(rect.bottom, Int16ToFixed(bottom));
  EXPECT_EQ(rect.right, Int16ToFixed(right));
  EXPECT_EQ(rect.top, Int16ToFixed(top));
}

TEST_F(DrawAreasToolTest, SelectedFromItsMenuItemOnlyOnceAndOnlyWhenTheHostIsFree) {
  AVTool tool = AVAppGetToolByName(ASAtomFromString(kDrawAreasToolType));
  ASSERT_NE(tool, nullptr);  // registered when the host finished initialising
  qs::host::SetAppBlocked(true);
  SelectDrawAreasTool();
  EXPECT_NE(AVAppGetActiveTool(), tool);
  qs::host::SetAppBlocked(false);
  EXPECT_EQ(qs::host::RunMenuItemByName(kDrawAreasMenuItemName), qs::host::MenuRunResult::kRan);
  EXPECT_EQ(AVAppGetActiveTool(), tool);
  AVToolButton button =
      AVToolBarGetButtonByName(AVAppGetToolBar(), ASAtomFromString(kDrawAreasButtonName));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(AVToolButtonIsMarked(button));
  EXPECT_TRUE(AVToolButtonIsEnabled(button));
  // Selecting it again redraws nothing.
  const int draws = qs::host::PageViewDrawCount(pageView_);
  SelectDrawAreasTool();
  EXPECT_EQ(qs::host::PageViewDrawCount(pageView_), draws);
}

TEST_F(DrawAreasToolTest, ClickDragAndClickOnAMark) {
  SelectDrawAreasTool();
  // A click on empty space: a 100 x 32 box hanging right and down from the point.
  EXPECT_TRUE(Click(300, 500));
  // A drag: the dragged rectangle exactly.
  EXPECT_TRUE(Press(320, 300, 400, 260));
  // Movements below 5 in both directions are still a click.
  EXPECT_TRUE(Press(100, 200, 104, 196));
  std::vector<Mark> marks = Marks();
  ASSERT_EQ(marks.size(), 3u);
  for (const Mark& mark : marks) {
    EXPECT_EQ(mark.subtype, "Square");
    EXPECT_EQ(mark.contents, "A");
  }
  ExpectRect(marks[0].rect, 300, 468, 400, 500);
  ExpectRect(marks[1].rect, 320, 260, 400, 300);
  ExpectRect(marks[2].rect, 100, 164, 204, 200);

  // A click on a mark puts the code in front of its contents and adds no box.
  CurrentSettings().AnnotationNote = "B";
  EXPECT_TRUE(Click(350, 480));
  marks = Marks();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].contents, "B,A");
  // A mark without contents gets the code alone.
  PDPage page = PDDocAcquirePage(doc_, 0);
  CosDictRemove(PDAnnotGetCosObj(PDPageGetAnnot(page, 1)), ASAtomFromString("Contents"));
  PDPageRelease(page);
  EXPECT_TRUE(Click(320, 260));  // the corner: edges count
  EXPECT_EQ(Marks()[1].contents, "B");
  // Without a code in the settings the code is "?".
  CurrentSettings().AnnotationNote = "";
  EXPECT_TRUE(Click(110, 190));
  EXPECT_EQ(Marks()[2].contents, "?,A");
}

TEST_F(DrawAreasToolTest, AnnotationsBelongToTheHostUnlessShiftIsHeld) {
  PDPage page = PDDocAcquirePage(doc_, 0);
  const ASFixedRect noteRect{Int16ToFixed(200), Int16ToFixed(400), Int16ToFixed(240),
                             Int16ToFixed(360)};
  PDAnnot note = PDPageCreateAnnot(page, ASAtomFromString("Text"), &noteRect);
  PDPageAddAnnot(page, -2, note);
  PDPageRelease(page);
  SelectDrawAreasTool();
  AVDevCoord x = 0, y = 0;
  ToDevice(220, 380, x, y);
  EXPECT_FALSE(qs::host::DeliverPointerMove(pageView_, x, y));
  EXPECT_FALSE(Click(220, 380));
  EXPECT_EQ(Marks().size(), 1u);
  EXPECT_TRUE(qs::host::DeliverPointerMove(pageView_, x, y, kAVModifierShift));
  EXPECT_EQ(AVSysGetCursor(), AVSysGetStandardCursor(3009));
  EXPECT_TRUE(Click(220, 380, kAVModifierShift));
  ASSERT_EQ(Marks().size(), 2u);
  EXPECT_EQ(Marks()[1].subtype, "Square");
  // Over a redacting mark the tool shows its mark cursor.
  ToDevice(300, 350, x, y);
  EXPECT_TRUE(qs::host::DeliverPointerMove(pageView_, x, y));
  EXPECT_EQ(AVSysGetCursor(), AVSysGetStandardCursor(3045));
}

// A box the tool drew is redacted like any mark: the word under it is gone from the saved file.
TEST_F(DrawAreasToolTest, ABoxTheToolDrewIsRedacted) {
  SelectDrawAreasTool();
  // "Beta" spans 106..131 x 717..729; a click at (104, 731) covers it, not "Alpha" (to 103).
  EXPECT_TRUE(Click(104, 731));
  {
    CAcrobatDoc document(doc_, true);
    ASSERT_TRUE(RedactDocument(CurrentSettings(), document));
  }
  qs::test::TempFolder folder;
  const std::string out = folder / "out.pdf";
  ASPathName path = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                            out.c_str(), nullptr);
  PDDocSave(doc_, PDSaveFull | PDSaveCopy, path, ASGetDefaultFileSys());
  ASFileSysReleasePath(ASGetDefaultFileSys(), path);
  const std::string text = folder / "out.txt";
  ASSERT_EQ(std::system(("pdftotext -f 1 -l 1 '" + out + "' '" + text + "'").c_str()), 0);
  std::ifstream in(text);
  std::stringstream words;
  words << in.rdbuf();
  EXPECT_NE(words.str().find("Alpha"), std::string::npos) << words.str();
  EXPECT_EQ(words.str().find("Beta"), std::string::npos) << words.str();
}

TEST_F(DrawAreasToolTest, ReleaseTakesTheButtonAway) {
  ASSERT_NE(AVToolBarGetButtonByName(AVAppGetToolBar(), ASAtomFromString(kDrawAreasButtonName)),
            nullptr);
  ReleaseDrawAreasTool();
  EXPECT_EQ(AVToolBarGetButtonByName(AVAppGetToolBar(), ASAtomFromString(kDrawAreasButtonName)),
            nullptr);
}

}  // namespace
