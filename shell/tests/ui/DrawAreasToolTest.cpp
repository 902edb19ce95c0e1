// The area-drawing tool on a page of words.pdf ("Alpha Beta" over "Gamma" near the top of
// page 1): presses are delivered as a front end does, in device points of the page view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <common/HostCabinet.h>
#include <common/HostText.h>
#include <dialogs/AppProfile.h>
#include <dialogs/DlgSelectExemptionCode.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/DocumentRedaction.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>
#include <shell/DrawAreasTool.h>
#include <shell/Preferences.h>
#include <testsupport/TestFiles.h>
#include "ShellUiFixture.h"

namespace draw_areas_tool_test {

struct Mark {
  std::string subtype;
  ASFixedRect rect;
  std::string contents;
};

// The tool takes its codes from the palette, which reads the per-user code file and keeps
// its choices in the profile: both live in a temporary folder.
class DrawAreasToolTest : public ShellUi {
 protected:
  void SetUp() override {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    Load();
    WriteCodes();
    SetExemptionCodesFile(folder_ / "codes.cfs");
    Open("words.pdf");
  }
  void TearDown() override {
    AVDocClose(view_, true);
    PDDocRelease(doc_);
    ShellUi::TearDown();
    SetExemptionCodesFile("");
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void Open(const char* name) {
    if (view_ != nullptr) {
      AVDocClose(view_, true);
      PDDocRelease(doc_);
    }
    doc_ = OpenEngineFixture(name);
    view_ = AVDocOpenFromPDDoc(doc_, nullptr);
    pageView_ = AVDocGetPageView(view_);
  }
  // One group "Marks" with the codes A and B (no descriptions) and B6 ("Privacy").
  void WriteCodes() {
    CExemptionCode group("Marks", "Codes of the tool's tests");
    group.Children = {CExemptionCode("A", ""), CExemptionCode("B", ""),
                      CExemptionCode("B6", "Privacy")};
    ASCab cab = ASCabNew();
    ASCabPutInt(cab, "NumGroups", 1);
    group.SaveToSubCab(cab, "Group0");
    ASSERT_TRUE(CabSaveToFileA((folder_ / "codes.cfs").c_str(), cab));
    ASCabDestroy(cab);
  }
  // The user picks the code (its index in the palette's code list).
  void PickCode(int index) {
    ASSERT_NE(GetCodePalette(), nullptr);
    HWND codes = GetDlgItem(GetCodePalette()->GetSafeHwnd(), IDC_CODE);
    ASSERT_TRUE(qs::platform::UserSelectItem(codes, index));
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

  qs::test::TempFolder folder_;
  std::optional<std::string> savedConfig_;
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
  PickCode(0);  // A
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
  PickCode(1);  // B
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
  // A code with a description: the code, a line break and the description.
  PickCode(2);
  EXPECT_TRUE(Click(110, 190));
  EXPECT_EQ(Marks()[2].contents, "B6\r\nPrivacy,A");
}

TEST_F(DrawAreasToolTest, ThePaletteComesAndGoesWithTheTool) {
  EXPECT_EQ(GetCodePalette(), nullptr);
  SelectDrawAreasTool();
  ASSERT_NE(GetCodePalette(), nullptr);
  EXPECT_TRUE(IsWindowVisible(GetCodePalette()->GetSafeHwnd()));
  // The group's first code until the user picks another.
  EXPECT_EQ(GetCodePalette()->GetSelectedCode("?"), "A");
  PickCode(2);
  EXPECT_TRUE(Press(100, 400, 200, 300));
  EXPECT_EQ(Marks()[0].contents, "B6\r\nPrivacy");

  // Another tool: the palette goes, its group stored; back to this tool: the code picked last.
  AVAppSetActiveTool(AVAppGetDefaultTool(), true);
  EXPECT_EQ(GetCodePalette(), nullptr);
  EXPECT_EQ(GetAppProfileString("ExemptionCodes", "Group", ""), "Marks");
  SelectDrawAreasTool();
  ASSERT_NE(GetCodePalette(), nullptr);
  EXPECT_EQ(GetCodePalette()->GetSelectedCode("?"), "B6\r\nPrivacy");

  // The palette's Close leaves the tool.
  SendMessageW(GetDlgItem(GetCodePalette()->GetSafeHwnd(), IDC_CLOSE_TOOL), BM_CLICK, 0, 0);
  EXPECT_EQ(AVAppGetActiveTool(), AVAppGetDefaultTool());
  EXPECT_EQ(GetCodePalette(), nullptr);
}

// With the palette's every-page switch a box drawn on page 3 of 7 goes on pages 3 to 7.
TEST_F(DrawAreasToolTest, EveryPageSwitchPutsTheBoxOnTheFollowingPages) {
  Open("pages-7.pdf");
  AVPageViewGoTo(pageView_, 2);
  SelectDrawAreasTool();
  PickCode(1);
  SendMessageW(GetDlgItem(GetCodePalette()->GetSafeHwnd(), IDC_ADD_TO_EVERY_PAGE), BM_CLICK, 0, 0);
  ASSERT_TRUE(GetCodePalette()->IsAddToEveryPage());
  EXPECT_TRUE(Press(100, 400, 200, 300));
  for (int page = 0; page < 7; ++page) {
    SCOPED_TRACE(page);
    const std::vector<Mark> marks = Marks(page);
    ASSERT_EQ(marks.size(), page >= 2 ? 1u : 0u);
    if (page < 2) continue;
    EXPECT_EQ(marks[0].contents, "B");
    ExpectRect(marks[0].rect, 100, 300, 200, 400);
  }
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
  PickCode(0);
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

}  // namespace draw_areas_tool_test
