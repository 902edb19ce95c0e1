// Property sheets: pages made on first show, leaving a page that does not read, OK, Apply
// and Cancel across the pages, and the tab control under them.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <platform/Controls.h>
#include <platform/MessageBox.h>
#include <platform/PropertySheet.h>
#include <platform/Unicode.h>

namespace property_sheet_test {

// Both page templates use this id for their edit box, so Type() and the DDX_Text calls reach the
// field of whichever page they are given.
constexpr int kValue = 100;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPage = DS_CONTROL | WS_CHILD | WS_CAPTION;

// One control list serves both templates: number and text pages differ in title, size and exchange
// code, not in their controls.
const std::array<DialogControlTemplate, 2> kControls = {{
    {"Static", "IDC_STATIC", kDialogStaticId, "Value:", 7, 7, 40, 8, kChild, 0, 0},
    {"Edit", "IDC_VALUE", kValue, "", 50, 5, 60, 14, kChild | WS_TABSTOP, 0, 0},
}};
const DialogTemplate kNumberPage = {"IDD_NUMBER",   901, "Number", 200, 100,
                                    "MS Shell Dlg", 8,   kPage,    0,   kControls};
// The title also labels the tab: the first test reads "Text" back from the tab at index 1.
const DialogTemplate kTextPage = {"IDD_TEXT",     902, "Text", 240, 120,
                                  "MS Shell Dlg", 8,   kPage,  0,   kControls};

// What the pages edit: written only by a page's OK step.
struct Settings {
  // The starting 7 lies within the 1 to 50 that CNumberPage accepts, so a number page nobody has
  // typed into still passes its own check on OK.
  int number = 7;
  CString text = "start";
  CString third = "untouched";
};

// Edits a copy. OnInitDialog loads m_number from the settings, DoDataExchange moves it to and from
// the edit box, and only OnOK copies it back. The page keeps a reference, so the Settings object
// must outlive it.
class CNumberPage : public CPropertyPage {
 public:
  explicit CNumberPage(Settings& settings) : CPropertyPage(&kNumberPage), m_settings(settings) {}
  int m_number = 0;
  int m_inits = 0;
  int m_resets = 0;

 protected:
  // m_number has to be loaded before the base call, because that call runs the exchange that fills
  // the edit box. Loaded afterwards, the box would show 0 instead of 7.
  BOOL OnInitDialog() override {
    ++m_inits;
    m_number = m_settings.number;
    return CPropertyPage::OnInitDialog();
  }
  // The range check follows the read it checks. Text such as "abc" already fails in DDX_Text, so
  // the user gets one message about an integer; "99" reads well and fails in the range check
  // instead.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kValue, m_number);
    DDV_MinMaxInt(dx, m_number, 1, 50);
  }
  // Writes the member, not the control's text, so it relies on the exchange having read the
  // control first.
  void OnOK() override { m_settings.number = m_number; }
  void OnCancel() override { ++m_resets; }

 private:
  Settings& m_settings;
};

class CTextPage : public CPropertyPage {
 public:
  // The pointer to member picks the string to edit, so one class serves both the `text` and the
  // `third` page of the fixture.
  CTextPage(Settings& settings, CString Settings::*field)
      : CPropertyPage(&kTextPage), m_settings(settings), m_field(field) {}
  CString m_text;
  int m_inits = 0;
  int m_resets = 0;
  // Set by a test to make this page turn down OK while its text reads well, which separates a
  // refusal from a failed exchange.
  bool m_refuseApply = false;

  BOOL OnApply() override { return m_refuseApply ? FALSE : CPropertyPage::OnApply(); }

 protected:
  BOOL OnInitDialog() override {
    ++m_inits;
    m_text = m_settings.*m_field;
    return CPropertyPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kValue, m_text); }
  void OnOK() override { m_settings.*m_field = m_text; }
  void OnCancel() override { ++m_resets; }

 private:
  Settings& m_settings;
  CString Settings::*m_field;
};

// The page must already have its window, so a page not yet shown fails at the first assertion. A
// failed ASSERT here returns from Type() only; the calling test goes on.
void Type(CPropertyPage& page, const char* text) {
  ASSERT_NE(nullptr, page.m_hWnd);
  ASSERT_TRUE(
      qs::platform::UserSetText(page.GetDlgItem(kValue), qs::platform::Utf8ToUtf16(text).c_str()));
}

// Declaration order matters. The pages hold references to `settings`, so it comes first; `sheet`
// comes last and is therefore destroyed first, while the pages it lists still exist.
struct PropertySheetTest : ::testing::Test {
  // Message boxes are kept outside the fixture, so the list is emptied first; otherwise a test
  // that counts them could see those of an earlier one.
  void SetUp() override { qs::platform::ResetMessageBoxes(); }
  void TearDown() override {
    // The driver set by Run() refers to that call's `user` argument, which no longer exists once
    // Run() has returned, so it must not stay installed.
    qs::platform::SetDialogDriver({});
    qs::platform::DestroyThreadWindows();
  }

  Settings settings;
  CNumberPage number{settings};
  CTextPage text{settings, &Settings::text};
  CTextPage third{settings, &Settings::third};
  CPropertySheet sheet{"Preferences"};

  // The order of the calls fixes the tab indices used below: number is 0, text is 1, third is 2.
  void AddPages() {
    sheet.AddPage(&number);
    sheet.AddPage(&text);
    sheet.AddPage(&third);
  }
  // Runs the sheet with `user` standing in for the person at the screen.
  INT_PTR Run(const std::function<void()>& user) {
    // Capturing `user` by reference works because DoModal() returns before Run() does. A failed
    // ASSERT inside `user` leaves only that function, so the checks after Run() still execute.
    qs::platform::SetDialogDriver([&](HWND) { user(); });
    return sheet.DoModal();
  }
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndOnlyShownPagesWriteOnOk) {
  AddPages();
  const INT_PTR result = Run([&] {
    HWND tabs = sheet.GetTabControl();
    ASSERT_NE(nullptr, tabs);
    EXPECT_EQ(3, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    char16_t title[16] = {};
    // For reading a label the caller supplies the buffer and its size in characters; 16 leaves
    // ample room for "Text" and its terminator.
    TCITEMW item{TCIF_TEXT, 0, 0, title, 16, 0, 0};
    SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(u"Text"), title);
    EXPECT_NE(nullptr, number.m_hWnd);
    EXPECT_EQ(nullptr, text.m_hWnd);  // not shown yet: no window
    // Leaving a page reads its controls, so the number has to be one the page accepts; 20 is
    // within 1 to 50 and lets the switch to tab 1 go through.
    Type(number, "20");
    ASSERT_TRUE(qs::platform::UserSelectItem(tabs, 1));
    EXPECT_EQ(1, sheet.GetActiveIndex());
    EXPECT_FALSE(IsWindowVisible(number.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(text.m_hWnd));
    Type(text, "changed");
    ASSERT_TRUE(qs::platform::UserSelectItem(tabs, 0));  // back: the page is not made again
    ASSERT_TRUE(qs::platform::UserSelectItem(tabs, 1));
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(20, settings.number);
  EXPECT_EQ("changed", settings.text);
  // The third page was not shown, so its m_text is still empty. Had its OnOK run, "untouched"
  // would have been replaced by an empty string.
  EXPECT_EQ("untouched", settings.third);
  EXPECT_EQ(1, number.m_inits);
  EXPECT_EQ(1, text.m_inits);
  EXPECT_EQ(0, third.m_inits);
  EXPECT_EQ(nullptr, number.m_hWnd);  // the windows went with the sheet
  EXPECT_EQ(nullptr, sheet.GetActivePage());
}

TEST_F(PropertySheetTest, APageWhoseValuesDoNotReadKeepsItsTabAndTheSheetOpen) {
  AddPages();
  bool stayedOpen = false;
  const INT_PTR result = Run([&] {
    HWND tabs = sheet.GetTabControl();
    Type(number, "abc");
    // "abc" cannot be read as an integer, so the switch is refused before the text page gets a
    // window. The sheet's index and the tab control's own selection are checked separately, since
    // both must stay at 0.
    EXPECT_FALSE(qs::platform::UserSelectItem(tabs, 1));
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(0, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    EXPECT_EQ(nullptr, text.m_hWnd);
    Type(number, "99");  // out of range
    // The result says that the button could be pressed, not that the sheet closed: it is true here
    // although 99 keeps the sheet open. Compare the greyed Apply button in a later test, which
    // gives false.
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    stayedOpen = !qs::platform::DialogHasEnded(sheet.m_hWnd);
    // After the failed check the focus is on the offending edit box, ready for the correction.
    EXPECT_EQ(number.GetDlgItem(kValue), GetFocus());
    Type(number, "30");
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
  });
  // The flag starts as false, so this also fails if the driver never got as far as the first OK.
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(30, settings.number);
  const auto boxes = qs::platform::TakeMessageBoxes();
  // One box for each failed attempt, in order: the tab switch with "abc", then OK with "99". The
  // final OK with 30 adds none.
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("Please enter an integer.", boxes[0].text);
  EXPECT_EQ("Please enter an integer between 1 and 50.", boxes[1].text);
}

TEST_F(PropertySheetTest, CancelWritesNothingAndResetsOnlyTheMadePages) {
  AddPages();
  const INT_PTR result = Run([&] {
    Type(number, "12");
    // This switch already reads 12 into the page's m_number. The settings must still hold 7
    // afterwards, because reading a page and writing the settings are separate steps.
    ASSERT_TRUE(qs::platform::UserSelectItem(sheet.GetTabControl(), 1));
    Type(text, "typed");
    EXPECT_TRUE(sheet.PressButton(PSBTN_CANCEL));
  });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_EQ(7, settings.number);
  EXPECT_EQ("start", settings.text);
  EXPECT_EQ(1, number.m_resets);
  EXPECT_EQ(1, text.m_resets);
  // The third page was never made, so it has nothing to reset and its OnCancel is not called.
  EXPECT_EQ(0, third.m_resets);
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAChangeAndWritesWithoutClosing) {
  AddPages();
  int afterApply = 0;
  const INT_PTR result = Run([&] {
    HWND apply = sheet.GetDlgItem(ID_APPLY_NOW);
    ASSERT_NE(nullptr, apply);
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_FALSE(sheet.PressButton(PSBTN_APPLYNOW));
    Type(number, "33");
    number.SetModified();
    EXPECT_TRUE(IsWindowEnabled(apply));
    EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
    // Taken at this moment, so the check after the run shows that Apply itself wrote 33 and not
    // some later step.
    afterApply = settings.number;
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_FALSE(qs::platform::DialogHasEnded(sheet.m_hWnd));
    // Typed after Apply and then cancelled: 44 must not reach the settings, which keep 33.
    Type(number, "44");
    EXPECT_TRUE(sheet.PressButton(PSBTN_CANCEL));
  });
  EXPECT_EQ(33, afterApply);
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_EQ(33, settings.number);  // what Apply wrote stays; Cancel undoes nothing written
}

TEST_F(PropertySheetTest, TheStartPageAndAPageThatRefusesToApply) {
  AddPages();
  // Both the start page and the flag are set before DoModal(), as the sheet builds its buttons and
  // first page from them. Starting at index 1 leaves the number page without a window until it is
  // selected.
  sheet.SetActivePage(1);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  text.m_refuseApply = true;
  const INT_PTR result = Run([&] {
    EXPECT_EQ(nullptr, sheet.GetDlgItem(ID_APPLY_NOW));
    EXPECT_EQ(&text, sheet.GetActivePage());
    EXPECT_EQ(nullptr, number.m_hWnd);
    // Moving to the number page makes it, so both pages take part in the OK below. The text page
    // is then not the active one, and the sheet has to bring it back when it refuses.
    ASSERT_TRUE(sheet.SetActivePage(0));
    Type(number, "5");
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));  // the text page refuses: shown again, open
    EXPECT_EQ(&text, sheet.GetActivePage());
    EXPECT_FALSE(qs::platform::DialogHasEnded(sheet.m_hWnd));
    text.m_refuseApply = false;
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(5, settings.number);
}

// Each edit of a page's controls by the user tells the sheet (Apply is enabled); what the
// page writes into its controls as it is made and applied does not, nor does a push button.
TEST_F(PropertySheetTest, AnEditOfAnyControlEnablesApplyAndApplyGreysItAgain) {
  constexpr int kCheck = 101, kRadio = 102, kCombo = 103, kPush = 104;
  // The array and the template are static because the local class below names `shape` in its
  // constructor, and a local class cannot use automatic variables of the function around it.
  static const std::array<DialogControlTemplate, 5> controls = {{
      {"Edit", "IDC_VALUE", kValue, "", 50, 5, 60, 14, kChild | WS_TABSTOP, 0, 0},
      {"Button", "IDC_CHECK", kCheck, "Check", 7, 25, 60, 10, kChild | BS_AUTOCHECKBOX, 0, 0},
      {"Button", "IDC_RADIO", kRadio, "Radio", 7, 40, 60, 10, kChild | BS_AUTORADIOBUTTON, 0, 0},
      {"ComboBox", "IDC_COMBO", kCombo, "", 7, 55, 60, 50, kChild | CBS_DROPDOWNLIST, 0, 0},
      {"Button", "IDC_PUSH", kPush, "Push", 7, 75, 60, 14, kChild | BS_PUSHBUTTON, 0, 0},
  }};
  static const DialogTemplate shape = {"IDD_EDITS",    903, "Edits", 200, 100,
                                       "MS Shell Dlg", 8,   kPage,   0,   controls};
  // Its text is written as the page is made and again as it is applied.
  class CEditsPage : public CPropertyPage {
   public:
    CEditsPage() : CPropertyPage(&shape) {}
    CString m_text = "loaded";

   protected:
    // The combo box needs its strings before a case can pick index 1 ("two"). Filling the list
    // here and writing "loaded" into the edit box in the base call are changes made by code, so
    // Apply must still be grey when the driver starts.
    BOOL OnInitDialog() override {
      for (const char16_t* item : {u"one", u"two"})
        SendMessageW(GetDlgItem(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      return CPropertyPage::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kValue, m_text); }
    // Runs during Apply and changes the edit box from code, for example from "typed" to "typed!".
    // If that counted as an edit by the user, Apply would be enabled again straight after it was
    // used.
    void OnOK() override {
      m_text += "!";
      UpdateData(FALSE);
    }
  };
  // Each case makes one user action on the page; `enables` tells whether it counts as a change of
  // the page's values.
  const struct {
    const char* what;
    std::function<void(HWND)> edit;
    bool enables;
  } cases[] = {
      {"text typed",
       [](HWND page) { qs::platform::UserSetText(GetDlgItem(page, kValue), u"typed"); }, true},
      {"check box", [](HWND page) { SendMessageW(GetDlgItem(page, kCheck), BM_CLICK, 0, 0); },
       true},
      {"radio button", [](HWND page) { SendMessageW(GetDlgItem(page, kRadio), BM_CLICK, 0, 0); },
       true},
      {"combo box", [](HWND page) { qs::platform::UserSelectItem(GetDlgItem(page, kCombo), 1); },
       true},
      {"push button", [](HWND page) { SendMessageW(GetDlgItem(page, kPush), BM_CLICK, 0, 0); },
       false},
  };
  // Every case gets its own page and sheet, so Apply starts grey whatever the case before did. The
  // sheet is declared after the page and is destroyed before it.
  for (const auto& c : cases) {
    CEditsPage page;
    CPropertySheet edits("Edits");
    edits.AddPage(&page);
    qs::platform::SetDialogDriver([&](HWND) {
      HWND apply = edits.GetDlgItem(ID_APPLY_NOW);
      ASSERT_NE(nullptr, apply) << c.what;
      EXPECT_FALSE(IsWindowEnabled(apply)) << c.what;
      c.edit(page.m_hWnd);
      EXPECT_EQ(c.enables, IsWindowEnabled(apply) != FALSE) << c.what;
      // A push button leaves Apply grey, so there is nothing to apply in that case.
      if (c.enables) {
        EXPECT_TRUE(edits.PressButton(PSBTN_APPLYNOW)) << c.what;
        EXPECT_FALSE(IsWindowEnabled(apply)) << c.what;
      }
      // Ends the modal loop in every case; the result is IDCANCEL even when Apply was used before.
      edits.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(IDCANCEL, edits.DoModal()) << c.what;
  }
}

// A sheet whose pages are its own members (they go before the sheet's base part): shown and
// gone without the sheet reaching a page that is no more (checked under the sanitizers).
TEST_F(PropertySheetTest, PagesThatGoBeforeTheirSheetLeaveIt) {
  class COwnPagesSheet : public CPropertySheet {
   public:
    // The page is added in the body, when m_page has been constructed; the base part is
    // constructed before the member and could not take it yet.
    explicit COwnPagesSheet(Settings& settings) : CPropertySheet("Own"), m_page(settings) {
      AddPage(&m_page);
    }
    CNumberPage m_page;
  };
  // Held by pointer so that reset() below destroys the sheet at a known point, after its modal run
  // is over.
  auto own = std::make_unique<COwnPagesSheet>(settings);
  qs::platform::SetDialogDriver([&](HWND) { own->PressButton(PSBTN_OK); });
  EXPECT_EQ(IDOK, own->DoModal());
  own.reset();
  // A page that goes first leaves the sheet's list.
  {
    // Destroyed at the closing brace while `sheet` lives on, and it was never shown: leaving the
    // list must not depend on the page having had a window.
    CNumberPage early(settings);
    sheet.AddPage(&early);
    EXPECT_EQ(1, sheet.GetPageCount());
  }
  EXPECT_EQ(0, sheet.GetPageCount());
}

// Works on a bare tab control without the sheet fixture, so the test destroys its window itself.
TEST(TabControlTest, TheCurrentTabFollowsInsertionsAndDeletions) {
  HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(-1, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  const char16_t* names[] = {u"a", u"b", u"c"};
  for (int i = 0; i < 3; ++i) {
    // The lParam values 10, 11 and 12 mark the tabs, so a tab can still be recognised after
    // deletions have shifted the indices. The cast is needed because the structure's text pointer
    // is also used for output and is not const.
    TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, const_cast<LPWSTR>(names[i]), 0, 0, 10 + i};
    // An index past the end appends: 99 gives 0, 1 and 2 in turn.
    EXPECT_EQ(i, SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item)));
  }
  EXPECT_EQ(0, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));  // the first tab is current
  // The result is the previously current tab, 0, not the new one. The next call names a tab that
  // does not exist, gives -1 and leaves tab 2 current.
  EXPECT_EQ(0, SendMessageW(tabs, TCM_SETCURSEL, 2, 0));
  EXPECT_EQ(-1, SendMessageW(tabs, TCM_SETCURSEL, 3, 0));
  EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));  // before the current tab
  // Still the same tab: "c" moved from index 2 to 1 when "a" was deleted. Its mark, 12, is read
  // back below to prove it.
  EXPECT_EQ(1, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  TCITEMW item{TCIF_PARAM, 0, 0, nullptr, 0, 0, 0};
  SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(12, item.lParam);
  EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 1, 0));  // the current, last tab
  // With the current tab gone, the one that is left, "b" at index 0, becomes current.
  EXPECT_EQ(0, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(-1, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  EXPECT_FALSE(qs::platform::UserSelectItem(tabs, 0));
  DestroyWindow(tabs);
}

}  // namespace property_sheet_test
