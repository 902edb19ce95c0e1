// The preferences sheet as a user works it: which pages each caller gets, each settings
// page's controls against the record's fields (copied in when first shown, written back on
// OK by the pages that were shown, untouched on Cancel), the controls a check box enables,
// and a number that is not a number keeping the sheet open on its page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <dialogs/PreferencesSheet.h>
#include <platform/Controls.h>
#include <platform/MessageBox.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>
#include <resources/DialogTemplates.h>
#include <testsupport/PlugInFixture.h>

namespace preferences_sheet_test {

// Reads at most 511 UTF-16 units, since the count of 512 includes the terminator; longer text
// comes back cut. The zeroed buffer makes a window without text give an empty string.
std::string Text(HWND window) {
  char16_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return qs::platform::Utf16ToUtf8(text);
}

std::string SelectedText(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return "<none>";
  // CB_GETLBTEXT is told no buffer length, so an item read here must fit in 255 units plus its
  // terminator.
  char16_t text[256] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return qs::platform::Utf16ToUtf8(text);
}

// Only BST_CHECKED counts, so a box in the indeterminate state reads as not checked.
bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// ASFixed is a 16.16 fixed-point number, so 98304 / 65536 gives 1.5. The result is used only to
// make failure messages readable.
double Points(ASFixed value) { return static_cast<double>(value) / fixedOne; }

// The sheet while it is shown, as the person at the screen sees it.
class Sheet {
 public:
  // The cast leaves sheet_ null when the window is not a property sheet. Run checks for that
  // before it hands the object to a test's user function.
  explicit Sheet(HWND window)
      : sheet_(dynamic_cast<CPropertySheet*>(CDialog::FromHandle(window))) {}
  CPropertySheet& operator*() const { return *sheet_; }
  CPropertySheet* operator->() const { return sheet_; }

  // Clicks the tab of the page with that template; false when the sheet has no such page or
  // the current page would not be left.
  bool Open(int pageId) const {
    // Pages are looked up by template id and not by position, because the position depends on the
    // caller's choice: Advanced is at index 6 when all pages are shown and at index 0 when it is
    // alone.
    for (int i = 0; i < sheet_->GetPageCount(); ++i) {
      if (sheet_->GetPage(i)->Template()->id == pageId)
        return qs::platform::UserSelectItem(sheet_->GetTabControl(), i) != FALSE;
    }
    return false;
  }
  // Searches the active page only, so a test has to Open the right page before it touches a
  // control there. Without an active page the result is null.
  HWND Item(int id) const {
    CPropertyPage* page = sheet_->GetActivePage();
    return page != nullptr ? page->GetDlgItem(id) : nullptr;
  }
  // BM_CLICK acts like a mouse click: the button changes state and its parent is notified.
  // BM_SETCHECK would change the state without that notification, and the page's click handling
  // would not run.
  void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // The assertion macros return from the function they stand in, which is why this helper and Pick
  // return void. A failure here ends the helper, not the test that called it.
  void Type(int id, const char16_t* text) const {
    ASSERT_TRUE(qs::platform::UserSetText(Item(id), text));
  }
  void Pick(int id, const char* text) const {
    const CStringW wide = qs::platform::Utf8ToUtf16(text);
    // A start index of -1 makes the search cover the list from its first item. The whole text must
    // match, though case is ignored, and a miss gives CB_ERR, which the next check catches.
    const LRESULT index = SendMessageW(Item(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(wide.c_str()));
    ASSERT_GE(index, 0) << text;
    ASSERT_TRUE(qs::platform::UserSelectItem(Item(id), static_cast<int>(index)));
  }
  // True means that the press was delivered, not that the sheet closed. With a bad number in an
  // offset field Ok still gives true while Ended gives false, so a test that cares must ask Ended
  // as well.
  bool Ok() const { return sheet_->PressButton(PSBTN_OK) != FALSE; }
  bool Cancel() const { return sheet_->PressButton(PSBTN_CANCEL) != FALSE; }
  bool Ended() const { return qs::platform::DialogHasEnded(sheet_->m_hWnd); }

 private:
  // Borrowed from the running dialog and not deleted here; it is meaningful only while the driver
  // function runs inside DoModal.
  CPropertySheet* sheet_;
};

// The request holds a pointer to the settings record, so a test sets fields in the record, calls
// Run, and then reads from the same record what the sheet wrote.
class PreferencesSheetTest : public qs::test::PlugInTest {
 protected:
  // The record needs the host's tables before the fixture is made.
  static void SetUpTestSuite() { qs::test::EnsurePlugInLoaded(); }
  void SetUp() override {
    PlugInTest::SetUp();
    // Message boxes are recorded across calls, so the record is emptied here; a test that counts
    // them then counts only its own.
    qs::platform::ResetMessageBoxes();
    settings.SetDefaultColors();
    // Only the address is stored, so changes a test makes to the record later are seen by the next
    // Run. A test that replaces the request must set this pointer again.
    request.settings = &settings;
  }
  // The driver that Run installs refers to Run's local variables, so none may stay installed after
  // a test, even one that left Run by an exception.
  void TearDown() override { qs::platform::SetDialogDriver({}); }

  // Runs the sheet with `user` standing in for the person at the screen; the result of
  // DoModal. A user that left the sheet open has it cancelled.
  bool Run(const std::function<void(const Sheet&)>& user) {
    // DoModal gives false both for a cancelled sheet and for one that was not shown at all. This
    // flag tells the two apart.
    bool ran = false;
    // The function is called with the sheet's window while DoModal is still running, so capturing
    // the locals by reference is sound: they outlive the call, and the driver is removed before
    // Run returns.
    qs::platform::SetDialogDriver([&](HWND window) {
      ran = true;
      const Sheet sheet(window);
      // A failure returns from the lambda only. DoModal then goes on to its end, and the rest of
      // Run still executes.
      ASSERT_NE(nullptr, &*sheet);
      user(sheet);
    });
    const bool ok = request.DoModal(nullptr);
    qs::platform::SetDialogDriver({});
    EXPECT_TRUE(ran);
    return ok;
  }

  // Declared before the request that points to it, and therefore destroyed after it.
  CRedactingSettings settings;
  PreferencesSheet request;
};

// Each case starts from a new request, lets choose set its flags and compares the tab titles in
// order. The first case sets no flag at all, which shows that a new request has all seven pages
// on.
TEST_F(PreferencesSheetTest, EachCallerGetsItsPagesInOrderWithTheFirstShown) {
  const struct {
    const char* caller;
    std::function<void(PreferencesSheet&)> choose;
    std::vector<std::string> tabs;
  } cases[] = {
      {"the preferences command",
       [](PreferencesSheet&) {},
       {"General", "Markup", "Redacting", "Redacting Areas", "Dictionaries", "Exemption Codes",
        "Advanced"}},
      {"the dictionary choice's Manage...",
       [](PreferencesSheet& r) {
         // ShowAllPages sets the flags of all pages at once, so it has to come first; called after
         // the two assignments it would switch them off again.
         r.ShowAllPages(false);
         r.ShowDictionaries = r.ShowExemptionCodes = true;
       },
       {"Dictionaries", "Exemption Codes"}},
      {"the dictionary choice's Preferences...",
       [](PreferencesSheet& r) {
         r.ShowAllPages(false);
         r.ShowGeneral = r.ShowMarkup = true;
       },
       {"General", "Markup"}},
      {"Edit Preferences... of the page range and pattern dialogs",
       [](PreferencesSheet& r) {
         // The opposite way round from the cases above: start with all seven pages and take two
         // away, which leaves five.
         r.ShowAllPages(true);
         r.ShowDictionaries = r.ShowExemptionCodes = false;
       },
       {"General", "Markup", "Redacting", "Redacting Areas", "Advanced"}},
      {"one page",
       [](PreferencesSheet& r) {
         r.ShowAllPages(false);
         r.ShowAdvanced = true;
       },
       {"Advanced"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caller);
    // Flags set by the previous case must not carry over. The fresh request has no record, hence
    // the assignment that follows.
    request = PreferencesSheet();
    request.settings = &settings;
    c.choose(request);
    Run([&](const Sheet& sheet) {
      EXPECT_EQ("Redacting Preferences", Text(sheet->m_hWnd));
      std::vector<std::string> tabs;
      for (int i = 0; i < sheet->GetPageCount(); ++i) tabs.push_back(sheet->GetPage(i)->GetTitle());
      EXPECT_EQ(c.tabs, tabs);
      // Index 0 is expected whatever the set of pages, so the sheet opens on the first page it was
      // given, not on a fixed one.
      EXPECT_EQ(0, sheet->GetActiveIndex());
      EXPECT_TRUE(sheet.Cancel());
    });
  }
  // Without a record, or with no page, there is nothing to show.
  request = PreferencesSheet();
  // DoModal is called directly because Run expects the sheet to appear, and here it must return
  // false without showing one. The first call lacks a record; the second has one, but all its
  // pages are off.
  EXPECT_FALSE(request.DoModal(nullptr));
  request.settings = &settings;
  request.ShowAllPages(false);
  EXPECT_FALSE(request.DoModal(nullptr));
}

// Every check box of the settings pages: shown as its field says (or the inverse), and a
// click on each writes the other value on OK; Cancel after the same clicks writes nothing.
TEST_F(PreferencesSheetTest, CheckBoxesShowTheirFieldsAndWriteThemOnlyOnOk) {
  // Pointers to members let one loop set, read and check the fields. The inverse flag marks a box
  // that is checked when its field is false: IDC_MATCH_ACROSS_LINES is checked when CountLineEnds
  // is off.
  const struct {
    int page;
    int control;
    bool CRedactingSettings::*field;
    bool inverse;
  } boxes[] = {
      {IDD_PREF_GENERAL, IDC_CREATE_NEW_DOCUMENT, &CRedactingSettings::CreateNewDocument, false},
      {IDD_PREF_GENERAL, IDC_DELETE_ANNOTATIONS, &CRedactingSettings::DeleteAnnotations, false},
      {IDD_PREF_GENERAL, IDC_SAVE_LOG_FILE, &CRedactingSettings::SaveLogFile, false},
      {IDD_PREF_GENERAL, IDC_SUMMARIZE_ANNOTATIONS, &CRedactingSettings::SummarizeAnnotations,
       false},
      {IDD_PREF_GENERAL, IDC_REQUIRE_EXEMPTION_CODE,
       &CRedactingSettings::DoNotAllowRedactingWithoutExemptionCode, false},
      {IDD_PREF_GENERAL, IDC_DELETE_METADATA, &CRedactingSettings::DeleteMetadata, false},
      {IDD_PREF_MARKUP, IDC_MATCH_ACROSS_LINES, &CRedactingSettings::CountLineEnds, true},
      {IDD_PREF_MARKUP, IDC_NO_OVERLAPPING, &CRedactingSettings::DoNotAllowOverlappingAnnotations,
       false},
      {IDD_PREF_REDACTING, IDC_REDACT_FORM_FIELDS, &CRedactingSettings::RedactFormFields, false},
      {IDD_PREF_REDACTING, IDC_ADD_EXEMPTION_CODES, &CRedactingSettings::AddExemptionBoxes, false},
      {IDD_PREF_REDACTING, IDC_STROKE_BOXES, &CRedactingSettings::StrokeBoxes, false},
      {IDD_PREF_REDACTING, IDC_FILL_BOXES, &CRedactingSettings::FillBoxes, false},
      {IDD_PREF_REDACTING_AREAS, IDC_REDACT_HIGHLIGHT, &CRedactingSettings::RedactHighlight, false},
      {IDD_PREF_REDACTING_AREAS, IDC_REDACT_CROSSOUT, &CRedactingSettings::RedactCrossout, false},
      {IDD_PREF_REDACTING_AREAS, IDC_REDACT_UNDERLINE, &CRedactingSettings::RedactUnderline, false},
      {IDD_PREF_REDACTING_AREAS, IDC_REDACT_RECTANGLE, &CRedactingSettings::RedactRectangle, false},
      {IDD_PREF_ADVANCED, IDC_RUN_SCRIPT_BEFORE, &CRedactingSettings::ExecuteScriptBefore, false},
      {IDD_PREF_ADVANCED, IDC_RUN_SCRIPT_AFTER, &CRedactingSettings::ExecuteScriptAfter, false},
  };
  // Two starting patterns, so that each box is seen both checked and clear.
  for (const bool startOn : {false, true}) {
    // Both endings run for both patterns, four runs in all. The record is filled again before
    // each, so no run depends on what the one before it wrote.
    for (const bool ok : {true, false}) {
      SCOPED_TRACE(std::string(startOn ? "on" : "off") + (ok ? ", OK" : ", Cancel"));
      // Neighbouring entries get opposite values: with startOn true, entry 0 is on and entry 1
      // off; with startOn false, the reverse. A box tied to its neighbour's field would therefore
      // show the wrong state.
      for (std::size_t i = 0; i < std::size(boxes); ++i)
        settings.*boxes[i].field = (i % 2 == 0) == startOn;
      // The order box has an int behind it: 2 shows it checked and 4 shows it clear. It cannot
      // join the table of bool members and is handled separately.
      settings.SortOrder = startOn ? 2 : 4;
      const bool result = Run([&](const Sheet& sheet) {
        for (const auto& box : boxes) {
          ASSERT_TRUE(sheet.Open(box.page));
          SCOPED_TRACE(box.control);
          // Comparing with != applies the inversion: CountLineEnds true and inverse true give
          // false, so the box must be clear. The record can serve as the expected value here
          // because the clicks do not reach it before OK.
          EXPECT_EQ(Checked(sheet.Item(box.control)), (settings.*box.field) != box.inverse);
          sheet.Click(box.control);
        }
        // The loop ended on the Advanced page, so General has to be opened again before its order
        // box can be found.
        ASSERT_TRUE(sheet.Open(IDD_PREF_GENERAL));
        EXPECT_EQ(Checked(sheet.Item(IDC_PROCESS_IN_ORDER)), startOn);
        sheet.Click(IDC_PROCESS_IN_ORDER);
        EXPECT_TRUE(ok ? sheet.Ok() : sheet.Cancel());
      });
      EXPECT_EQ(ok, result);
      for (std::size_t i = 0; i < std::size(boxes); ++i) {
        SCOPED_TRACE(boxes[i].control);
        const bool start = (i % 2 == 0) == startOn;
        // One click per box, so OK must leave the opposite of the starting value and Cancel the
        // starting value itself.
        EXPECT_EQ(settings.*boxes[i].field, ok ? !start : start);
      }
      // Starting on (2), OK gives 4 and Cancel leaves 2; starting off (4), OK gives 2 and Cancel
      // leaves 4. So 2 is right exactly when startOn and ok differ.
      EXPECT_EQ(settings.SortOrder, (startOn != ok) ? 2 : 4);
    }
  }
}

// The drop-down lists: the item shown for a value (the first item for a value the list does
// not offer) and the value an item writes.
TEST_F(PreferencesSheetTest, ListsShowTheItemOfTheirValueAndWriteThePickedOne) {
  // Values and list positions are separate things: the first overlap item, "Overlaps at least
  // 25%", stands for 2, and "Touches a Redacting Box" for 0. The cases would fail if a page stored
  // the item's index.
  const struct {
    const char* what;
    int page;
    int control;
    std::function<void(CRedactingSettings&, int)> set;
    std::function<int(const CRedactingSettings&)> get;
    int start;
    std::string shown;
    // With no pick, OK still writes the value of the item shown. A resolution of 200 is not in the
    // list, so "150" is shown and 150 replaces the 200.
    const char* pick;  // null: leave it
    int written;
  } cases[] = {
      {"resolution offered", IDD_PREF_GENERAL, IDC_IMAGE_DPI,
       [](CRedactingSettings& s, int v) { s.PDF2ImageDPI = v; },
       [](const CRedactingSettings& s) { return s.PDF2ImageDPI; }, 400, "400", "600", 600},
      {"resolution not offered", IDD_PREF_GENERAL, IDC_IMAGE_DPI,
       [](CRedactingSettings& s, int v) { s.PDF2ImageDPI = v; },
       [](const CRedactingSettings& s) { return s.PDF2ImageDPI; }, 200, "150", nullptr, 150},
      {"border width", IDD_PREF_MARKUP, IDC_BORDER_WIDTH,
       [](CRedactingSettings& s, int v) { s.BorderWidth = v; },
       [](const CRedactingSettings& s) { return s.BorderWidth; }, 3, "3", "5", 5},
      {"border width not offered", IDD_PREF_MARKUP, IDC_BORDER_WIDTH,
       [](CRedactingSettings& s, int v) { s.BorderWidth = v; },
       [](const CRedactingSettings& s) { return s.BorderWidth; }, 9, "1", nullptr, 1},
      {"overlap 50%", IDD_PREF_REDACTING, IDC_OVERLAP_METHOD,
       [](CRedactingSettings& s, int v) { s.OverlapMethod = v; },
       [](const CRedactingSettings& s) { return s.OverlapMethod; }, 3, "Overlaps at least 50%",
       "Touches a Redacting Box", 0},
      {"overlap inside", IDD_PREF_REDACTING, IDC_OVERLAP_METHOD,
       [](CRedactingSettings& s, int v) { s.OverlapMethod = v; },
       [](const CRedactingSettings& s) { return s.OverlapMethod; }, 1,
       "Completely Inside a Redacting Box", "Overlaps at least 75%", 4},
      {"overlap unknown", IDD_PREF_REDACTING, IDC_OVERLAP_METHOD,
       [](CRedactingSettings& s, int v) { s.OverlapMethod = v; },
       [](const CRedactingSettings& s) { return s.OverlapMethod; }, 9, "Overlaps at least 25%",
       nullptr, 2},
      {"image fill", IDD_PREF_REDACTING, IDC_IMAGE_FILL,
       [](CRedactingSettings& s, int v) { s.ImageFill = v; },
       [](const CRedactingSettings& s) { return s.ImageFill; }, 255, "White", "Black", 0},
      {"code font", IDD_PREF_REDACTING, IDC_CODE_FONT,
       [](CRedactingSettings& s, int v) { s.WatermarkText.FontName = v; },
       [](const CRedactingSettings& s) { return s.WatermarkText.FontName; }, 4, "Arial",
       "Courier New", 8},
      {"code font not offered", IDD_PREF_REDACTING, IDC_CODE_FONT,
       [](CRedactingSettings& s, int v) { s.WatermarkText.FontName = v; },
       [](const CRedactingSettings& s) { return s.WatermarkText.FontName; }, 20, "Arial", nullptr,
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the field under test is set; the others keep what earlier cases left in them.
    c.set(settings, c.start);
    Run([&](const Sheet& sheet) {
      ASSERT_TRUE(sheet.Open(c.page));
      EXPECT_EQ(c.shown, SelectedText(sheet.Item(c.control)));
      if (c.pick != nullptr) sheet.Pick(c.control, c.pick);
      EXPECT_TRUE(sheet.Ok());
    });
    EXPECT_EQ(c.written, c.get(settings));
  }
}

// The type is matched without regard to case and written back in its standard spelling, so
// "square" becomes "Square". A type with no button of its own, such as "Ink", shows as Highlight
// and is stored as that on OK, even without a click.
TEST_F(PreferencesSheetTest, TheMarkStyleRadioButtonsFollowTheAnnotationType) {
  const struct {
    const char* type;
    int shown;
    int click;  // 0: none
    const char* written;
  } cases[] = {
      {"Underline", IDC_STYLE_UNDERLINE, 0, "Underline"},
      {"square", IDC_STYLE_RECTANGLE, 0, "Square"},
      {"StrikeOut", IDC_STYLE_CROSSOUT, IDC_STYLE_RECTANGLE, "Square"},
      {"Ink", IDC_STYLE_HIGHLIGHT, 0, "Highlight"},
      {"Highlight", IDC_STYLE_HIGHLIGHT, IDC_STYLE_CROSSOUT, "StrikeOut"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    settings.AnnotationType = c.type;
    Run([&](const Sheet& sheet) {
      ASSERT_TRUE(sheet.Open(IDD_PREF_MARKUP));
      // All four buttons are checked, not just the expected one, so that two buttons on at once
      // would be noticed.
      for (int id :
           {IDC_STYLE_HIGHLIGHT, IDC_STYLE_CROSSOUT, IDC_STYLE_UNDERLINE, IDC_STYLE_RECTANGLE})
        EXPECT_EQ(Checked(sheet.Item(id)), id == c.shown) << id;
      if (c.click != 0) sheet.Click(c.click);
      EXPECT_TRUE(sheet.Ok());
    });
    EXPECT_EQ(c.written, settings.AnnotationType);
  }
}

// A page the user never opened writes nothing, not even the values it would have shown.
TEST_F(PreferencesSheetTest, OnlyThePagesThatWereShownWriteOnOk) {
  // Both values are ones their pages would replace on OK: "Ink" by "Highlight" and 200 by 150.
  // That makes it visible which page wrote and which did not.
  settings.AnnotationType = "Ink";
  settings.PDF2ImageDPI = 200;
  Run([&](const Sheet& sheet) {
    ASSERT_TRUE(sheet.Open(IDD_PREF_REDACTING_AREAS));
    sheet.Click(IDC_REDACT_UNDERLINE);
    EXPECT_TRUE(sheet.Ok());
  });
  EXPECT_EQ("Ink", settings.AnnotationType);  // "Markup" never opened
  EXPECT_EQ(150, settings.PDF2ImageDPI);      // "General" opened first
  // The field still had its default before the click, so the expected value is the inverse of that
  // default, whatever the default is.
  EXPECT_EQ(!CRedactingSettings().RedactUnderline, settings.RedactUnderline);
}

TEST_F(PreferencesSheetTest, TheTextFieldsOfTheMarkupAndRedactingPages) {
  const struct {
    const char* what;
    // Both a space and 0 mean a blank: each shows the blank box checked, and each is stored as a
    // space. They differ only in the field's text, which is " " for the space and empty for 0.
    char32_t character;
    std::string shownChar;
    bool blankChecked;
    std::function<void(const Sheet&)> user;
    char32_t writtenChar;
  } cases[] = {
      {"a star, kept", U'*', "*", false, [](const Sheet&) {}, U'*'},
      {"a star, cleared", U'*', "*", false, [](const Sheet& s) { s.Type(IDC_REDACTING_CHAR, u""); },
       U' '},
      {"typed with blanks around", U'*', "*", false,
       [](const Sheet& s) { s.Type(IDC_REDACTING_CHAR, u"  \u00e9x "); }, U'\u00e9'},
      {"blank box checked", U'#', "#", false, [](const Sheet& s) { s.Click(IDC_USE_BLANK); }, U' '},
      {"a blank", U' ', " ", true, [](const Sheet&) {}, U' '},
      {"none", 0, "", true, [](const Sheet&) {}, U' '},
      {"none, blank box cleared and a character typed", 0, "", true,
       [](const Sheet& s) {
         // Character 0 starts with the blank box checked and the field disabled, so the box must
         // be cleared before the field can take the typing.
         s.Click(IDC_USE_BLANK);
         EXPECT_TRUE(IsWindowEnabled(s.Item(IDC_REDACTING_CHAR)));
         s.Type(IDC_REDACTING_CHAR, u"X");
       },
       U'X'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.RedactingChar = c.character;
    settings.AnnotationSubject = "Redact";
    Run([&](const Sheet& sheet) {
      ASSERT_TRUE(sheet.Open(IDD_PREF_MARKUP));
      EXPECT_EQ("Redact", Text(sheet.Item(IDC_ANNOTATION_SUBJECT)));
      // The text is typed on Markup, but OK is pressed on Redacting, so the edit has to survive
      // the change of page. The section sign checks that a character outside ASCII is converted
      // correctly on the way to the record.
      sheet.Type(IDC_ANNOTATION_SUBJECT, u"Privacy \u00a7 12");
      ASSERT_TRUE(sheet.Open(IDD_PREF_REDACTING));
      EXPECT_EQ(c.shownChar, Text(sheet.Item(IDC_REDACTING_CHAR)));
      EXPECT_EQ(c.blankChecked, Checked(sheet.Item(IDC_USE_BLANK)));
      EXPECT_EQ(!c.blankChecked, IsWindowEnabled(sheet.Item(IDC_REDACTING_CHAR)) != FALSE);
      c.user(sheet);
      EXPECT_TRUE(sheet.Ok());
    });
    EXPECT_EQ(static_cast<std::uint32_t>(c.writtenChar),
              static_cast<std::uint32_t>(settings.RedactingChar));
    EXPECT_EQ("Privacy \u00a7 12", settings.AnnotationSubject);
  }
}

// The starting size is 7, so an expected 7 means that the typed text was not stored: 0 and 2000
// lie outside the range and "abc" is no number. 1000, the upper limit itself, is accepted.
TEST_F(PreferencesSheetTest, TheCodeFontSizeIsStoredOnlyWhenItIsAWholeNumberFrom1To1000) {
  const struct {
    const char16_t* typed;  // null: not changed
    int written;
  } cases[] = {{nullptr, 7}, {u"12", 12}, {u"0", 7}, {u"2000", 7}, {u"abc", 7}, {u"1000", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // Set again for each case; otherwise the 12 stored by the second case would still be there
    // when the third expects 7.
    settings.WatermarkText.FontSize = 7;
    Run([&](const Sheet& sheet) {
      ASSERT_TRUE(sheet.Open(IDD_PREF_REDACTING));
      HWND size = sheet.Item(IDC_FONT_SIZE);
      EXPECT_EQ("7", Text(size));
      // The box is a list with an edit field: ten sizes are offered, starting with 7, yet a size
      // such as 1000 can be typed.
      ASSERT_EQ(10, SendMessageW(size, CB_GETCOUNT, 0, 0));
      char16_t first[8] = {};
      SendMessageW(size, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
      EXPECT_EQ(std::u16string(u"7"), first);
      if (c.typed != nullptr) sheet.Type(IDC_FONT_SIZE, c.typed);
      EXPECT_TRUE(sheet.Ok());
    });
    EXPECT_EQ(c.written, settings.WatermarkText.FontSize);
  }
}

TEST_F(PreferencesSheetTest, TheCodeOffsetsAreWholePointsAndATypedWordKeepsTheSheetOpen) {
  // Halves round upwards: 2.5 is shown as 3 and -1.5 as -1, and OK stores those whole numbers. A
  // typed 40000 or -40000 does not fit the 16-bit whole part of an ASFixed and is stored as the
  // infinity of its sign.
  const struct {
    double x, y;
    std::string shownX, shownY;
    const char16_t* typedX;
    const char16_t* typedY;
    ASFixed writtenX, writtenY;
  } cases[] = {
      {5.0, 1.0, "5", "1", nullptr, nullptr, Int16ToFixed(5), Int16ToFixed(1)},
      {2.5, -1.5, "3", "-1", nullptr, nullptr, Int16ToFixed(3), Int16ToFixed(-1)},
      {5.0, 1.0, "5", "1", u"-5", u"2000", Int16ToFixed(-5), Int16ToFixed(2000)},
      {0.0, 0.0, "0", "0", u"40000", u"-40000", fixedPositiveInfinity, fixedNegativeInfinity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownX + "," + c.shownY);
    settings.CodePos = {static_cast<ASFixed>(c.x * fixedOne), static_cast<ASFixed>(c.y * fixedOne)};
    Run([&](const Sheet& sheet) {
      ASSERT_TRUE(sheet.Open(IDD_PREF_REDACTING));
      EXPECT_EQ(c.shownX, Text(sheet.Item(IDC_CODE_OFFSET_X)));
      EXPECT_EQ(c.shownY, Text(sheet.Item(IDC_CODE_OFFSET_Y)));
      if (c.typedX != nullptr) sheet.Type(IDC_CODE_OFFSET_X, c.typedX);
      if (c.typedY != nullptr) sheet.Type(IDC_CODE_OFFSET_Y, c.typedY);
      EXPECT_TRUE(sheet.Ok());
    });
    EXPECT_EQ(c.writtenX, settings.CodePos.h) << Points(settings.CodePos.h);
    EXPECT_EQ(c.writtenY, settings.CodePos.v) << Points(settings.CodePos.v);
  }

  // Not a whole number: the standard message, the sheet stays on the page, nothing written;
  // neither leaving the page nor OK gets past it until the user mends it.
  settings.CodePos = {Int16ToFixed(5), Int16ToFixed(1)};
  // This second field on the same page shows whether a refused page writes some of its values
  // before it reaches the bad one.
  settings.OverlapMethod = 1;
  // Starts false, so a user function that ends early fails the check after Run as well.
  bool stayed = false;
  const bool ok = Run([&](const Sheet& sheet) {
    ASSERT_TRUE(sheet.Open(IDD_PREF_REDACTING));
    // A valid change made before the bad number. It must wait with the rest of the page until the
    // number is mended.
    sheet.Pick(IDC_OVERLAP_METHOD, "Touches a Redacting Box");
    // A fraction typed by the user is refused, although a fraction already in the record is
    // rounded for display.
    sheet.Type(IDC_CODE_OFFSET_Y, u"1.5");
    // The first message comes from this attempt to change tabs, the second from the OK below.
    EXPECT_FALSE(sheet.Open(IDD_PREF_ADVANCED));
    EXPECT_TRUE(sheet.Ok());
    stayed = !sheet.Ended();
    EXPECT_EQ(IDD_PREF_REDACTING, sheet->GetActivePage()->Template()->id);
    // Still the starting 1, although the list already shows the item for 0.
    EXPECT_EQ(1, settings.OverlapMethod);
    sheet.Type(IDC_CODE_OFFSET_Y, u"2");
    EXPECT_TRUE(sheet.Ok());
  });
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(ok);
  const auto boxes = qs::platform::TakeMessageBoxes();
  // One message for the refused tab and one for the refused OK. Since the list is emptied only in
  // SetUp, the count also shows that the four cases above raised none.
  ASSERT_EQ(2u, boxes.size());
  for (const auto& box : boxes) EXPECT_EQ("Please enter an integer.", box.text);
  EXPECT_EQ(Int16ToFixed(2), settings.CodePos.v);
  EXPECT_EQ(0, settings.OverlapMethod);
}

// Each controlling check box enables its controls, at first show and after every click.
TEST_F(PreferencesSheetTest, CheckBoxesEnableTheControlsThatDependOnThem) {
  const struct {
    int page;
    int box;
    bool CRedactingSettings::*field;
    bool enablesWhenChecked;
    // A box governs the spin buttons beside the number fields too, not just the fields themselves.
    std::vector<int> controls;
  } cases[] = {
      {IDD_PREF_REDACTING,
       IDC_ADD_EXEMPTION_CODES,
       &CRedactingSettings::AddExemptionBoxes,
       true,
       {IDC_CODE_FONT, IDC_FONT_SIZE, IDC_CODE_TEXT_COLOR, IDC_CODE_OFFSET_X,
        IDC_CODE_OFFSET_X_SPIN, IDC_CODE_OFFSET_Y, IDC_CODE_OFFSET_Y_SPIN}},
      {IDD_PREF_REDACTING,
       IDC_STROKE_BOXES,
       &CRedactingSettings::StrokeBoxes,
       true,
       {IDC_STROKE_COLOR}},
      {IDD_PREF_REDACTING, IDC_FILL_BOXES, &CRedactingSettings::FillBoxes, true, {IDC_FILL_COLOR}},
      {IDD_PREF_ADVANCED,
       IDC_RUN_SCRIPT_BEFORE,
       &CRedactingSettings::ExecuteScriptBefore,
       true,
       {IDC_SCRIPT_BEFORE}},
      {IDD_PREF_ADVANCED,
       IDC_RUN_SCRIPT_AFTER,
       &CRedactingSettings::ExecuteScriptAfter,
       true,
       {IDC_SCRIPT_AFTER}},
  };
  for (const auto& c : cases) {
    // Starting from both states covers both directions: the click enables the controls in one run
    // and disables them in the other.
    for (const bool start : {false, true}) {
      SCOPED_TRACE(std::to_string(c.box) + (start ? " on" : " off"));
      settings.*c.field = start;
      Run([&](const Sheet& sheet) {
        ASSERT_TRUE(sheet.Open(c.page));
        for (int id : c.controls) EXPECT_EQ(start, IsWindowEnabled(sheet.Item(id)) != FALSE) << id;
        sheet.Click(c.box);
        for (int id : c.controls) EXPECT_EQ(!start, IsWindowEnabled(sheet.Item(id)) != FALSE) << id;
        EXPECT_TRUE(sheet.Cancel());
      });
    }
  }
}

// The four colour pickers: each shows its colour (a named one by name, any other as
// "Current") and writes the picked colour as RGB; the colours only looked at stay exactly as
// they were (their COLORREF form is a rounding of theirs: writing it back would darken them
// at every OK).
TEST_F(PreferencesSheetTest, TheColourPickersShowAndWriteTheirColours) {
  // The pointers refer to the fixture's own record, so writing through them sets the fields that
  // the sheet edits.
  const struct {
    int page;
    int control;
    CColorValue* field;
  } pickers[] = {
      {IDD_PREF_MARKUP, IDC_MARKUP_COLOR, &settings.Color},
      {IDD_PREF_REDACTING, IDC_CODE_TEXT_COLOR, &settings.WatermarkText.FillColor},
      {IDD_PREF_REDACTING, IDC_STROKE_COLOR, &settings.StrokeBoxesColor},
      {IDD_PREF_REDACTING, IDC_FILL_COLOR, &settings.FillBoxesColor},
  };
  for (const auto& p : pickers) {
    SCOPED_TRACE(p.control);
    // The three pickers on the Redacting page are enabled only while their check boxes are on.
    settings.StrokeBoxes = settings.FillBoxes = settings.AddExemptionBoxes = true;
    // This colour has no name in the list and does not fit whole bytes: 0.04 * 255 is 10.2. A trip
    // through COLORREF would change it to 10 / 255, about 0.0392.
    for (const auto& q : pickers) q.field->SetRGB(0.8, 0.04, 0.04);
    p.field->SetFromCOLORREF(RGB(0, 0, 255));
    // The COLORREF form of the colour that the other three pickers hold. It is read from the
    // markup colour, or from the stroke colour when the markup picker is the one set to blue.
    const COLORREF other = settings.Color.ToCOLORREF() == RGB(0, 0, 255)
                               ? settings.StrokeBoxesColor.ToCOLORREF()
                               : settings.Color.ToCOLORREF();
    Run([&](const Sheet& sheet) {
      ASSERT_TRUE(sheet.Open(p.page));
      EXPECT_EQ("Blue", SelectedText(sheet.Item(p.control)));
      for (const auto& q : pickers) {
        // Item sees only the active page, so just the pickers sharing that page can be looked at
        // here.
        if (q.page == p.page && q.control != p.control) {
          EXPECT_EQ("Current", SelectedText(sheet.Item(q.control))) << q.control;
        }
      }
      sheet.Pick(p.control, "Dark Green");
      EXPECT_TRUE(sheet.Ok());
    });
    EXPECT_EQ(RGB(0, 128, 0), p.field->ToCOLORREF());
    for (const auto& q : pickers) {
      if (q.control != p.control || q.page != p.page) {
        EXPECT_EQ(other, q.field->ToCOLORREF()) << q.control;
        // The COLORREF check above would pass even for a colour that had been rounded and written
        // back, since both forms give the same bytes. Comparing with a freshly set colour reveals
        // the loss.
        CColorValue unchanged;
        unchanged.SetRGB(0.8, 0.04, 0.04);
        EXPECT_TRUE(q.field->IsEqual(unchanged)) << q.control;
      }
    }
  }
}

// The scripts: shown with their switches; an edit arms them, as the user's own. Scripts that
// came from a file elsewhere (unarmed) and are only looked at stay unarmed.
TEST_F(PreferencesSheetTest, TheAdvancedPageWritesScriptsAndArmsOnlyWhatTheUserChanged) {
  CabinetOwner cab(ASCabNew());
  // A separate record is saved and then loaded into settings, so that the script arrives by way of
  // the cabinet and is not set in settings directly.
  CRedactingSettings source;
  source.ExecuteScriptBefore = true;
  source.ScriptBefore = u"app.alert(1);";
  ASSERT_TRUE(source.SaveToCab(cab.get()));
  ASSERT_TRUE(settings.LoadFromCab(cab.get(), false));
  // Without this starting point the two later checks of the armed state would prove nothing.
  ASSERT_FALSE(settings.AreScriptsArmed());

  // The page is shown and OK is pressed, so it does write its values; since they are the same as
  // before, the scripts must stay unarmed.
  Run([&](const Sheet& sheet) {
    ASSERT_TRUE(sheet.Open(IDD_PREF_ADVANCED));
    EXPECT_TRUE(Checked(sheet.Item(IDC_RUN_SCRIPT_BEFORE)));
    EXPECT_EQ("app.alert(1);", Text(sheet.Item(IDC_SCRIPT_BEFORE)));
    EXPECT_TRUE(sheet.Ok());
  });
  EXPECT_FALSE(settings.AreScriptsArmed());
  EXPECT_EQ(u"app.alert(1);", settings.ScriptBefore);

  Run([&](const Sheet& sheet) {
    ASSERT_TRUE(sheet.Open(IDD_PREF_ADVANCED));
    // The click comes first because the script field is enabled only while its box is checked.
    sheet.Click(IDC_RUN_SCRIPT_AFTER);
    sheet.Type(IDC_SCRIPT_AFTER, u"var a = 1;\r\nvar b = 2;");
    EXPECT_TRUE(sheet.Ok());
  });
  // The state belongs to the record as a whole: an edit to the second script is enough to change
  // the answer.
  EXPECT_TRUE(settings.AreScriptsArmed());
  EXPECT_TRUE(settings.ExecuteScriptAfter);
  // Lines end in carriage returns, as the rich edit gives them.
  EXPECT_EQ(u"var a = 1;\rvar b = 2;", settings.ScriptAfter);
  // The script that was not edited keeps its text through both runs.
  EXPECT_EQ(u"app.alert(1);", settings.ScriptBefore);
}

}  // namespace preferences_sheet_test
