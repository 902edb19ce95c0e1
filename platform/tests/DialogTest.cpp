// Dialogs from templates: the modal loop and its driver, the dialog keyboard, data exchange
// with its failure messages, scripted message boxes and common dialogs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include <platform/AfxDialog.h>
#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/Gdi.h>
#include <platform/ImageResources.h>
#include <platform/Unicode.h>

namespace dialog_test {

// These ids tie the template's controls to the data exchange in CTestDialog and to the lookups in
// the tests, so all three must use the same constant.
constexpr int kNumber = 100;
constexpr int kName = 101;
constexpr int kCheck = 102;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order matters: the tests expect the number edit to be the first control that takes the
// focus, Tab to go from it to the name edit, and Tab on Cancel to wrap back to it. The label comes
// first and has no WS_TABSTOP, so it is the dialog's first child but never a focus stop.
const std::array<DialogControlTemplate, 6> kControls = {{
    {"Static", "IDC_STATIC", kDialogStaticId, "Number:", 7, 7, 40, 8, kChild, 0, 0},
    {"Edit", "IDC_NUMBER", kNumber, "", 50, 5, 40, 14, kChild | WS_TABSTOP | WS_GROUP, 0, 0},
    {"Edit", "IDC_NAME", kName, "", 50, 22, 40, 14, kChild | WS_TABSTOP, 0, 0},
    {"Button", "IDC_CHECK", kCheck, "Check", 50, 40, 40, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
     0, 0},
    {"Button", "IDOK", IDOK, "OK", 50, 60, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {"Button", "IDCANCEL", IDCANCEL, "Cancel", 104, 60, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON,
     0, 0},
}};
// Sizes are in dialog units, not pixels. At scale 1 the tests expect 160 by 80 units to become a
// client area of 240 by 130 pixels, which is 1.5 pixels a unit across and 1.625 down.
const DialogTemplate kTemplate = {
    "IDD_TEST", 900,      "Test", 160, 80, "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION | DS_MODALFRAME,
    0,          kControls};

// Carries one value of each kind through the exchange: an integer with a range, a string with a
// length limit and a check box. Most tests below open this dialog, or one derived from it.
class CTestDialog : public CDialog {
 public:
  CTestDialog() : CDialog(&kTemplate) {}
  // The initial values are what the first exchange puts into the controls; the OK test looks for
  // this 7 before it types anything.
  int m_number = 7;
  CString m_name = "abc";
  int m_check = 1;

 protected:
  // The same calls serve both directions, filling the controls at the start and reading them on
  // OK. Each DDV check directly follows the DDX of its own control, so that a failure is tied to
  // that control and the focus returns there. The number is handled before the name, so a bad
  // number is reported first.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kNumber, m_number);
    DDV_MinMaxInt(dx, m_number, 1, 50);
    DDX_Text(dx, kName, m_name);
    DDV_MaxChars(dx, m_name, 5);
    DDX_Check(dx, kCheck, m_check);
  }
};

struct DialogTest : ::testing::Test {
  // Scripted answers and recorded boxes outlive a test, so they are cleared here; the tests that
  // count recorded requests depend on starting from none.
  void SetUp() override {
    qs::platform::ResetMessageBoxes();
    qs::platform::ResetCommonDialogs();
  }
  // Drivers capture a test's locals by reference and must not stay installed once the test has
  // returned. Windows a test left open, such as the owner in the modal loop test, are destroyed
  // here.
  void TearDown() override {
    qs::platform::SetDialogDriver({});
    qs::platform::DestroyThreadWindows();
  }
};

// Enters text as the user would, unlike SetDlgItemTextW, which sets it as the program. The
// assertion returns from this helper only, not from the test that called it.
void Type(HWND dialog, int id, const char16_t* text) {
  ASSERT_TRUE(qs::platform::UserSetText(GetDlgItem(dialog, id), text));
}

TEST_F(DialogTest, OkReadsTheControlsAndStopsWithTheStandardMessageWhenAValueFails) {
  struct Case {
    const char16_t* number;
    const char16_t* name;
    const char* message;  // empty: the dialog closes with OK
    int focus;
  };
  // Spaces around a number are accepted, so " 12 " reads as 12, while a trailing letter or an
  // empty edit is no integer. 51 is one past the upper bound, and "abcdef" has six characters
  // against a limit of five.
  const Case cases[] = {
      {u" 12 ", u"ab", "", 0},
      {u"12x", u"ab", "Please enter an integer.", kNumber},
      {u"", u"ab", "Please enter an integer.", kNumber},
      {u"51", u"ab", "Please enter an integer between 1 and 50.", kNumber},
      {u"12", u"abcdef", "Please enter no more than 5 characters.", kName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(c.number));
    CTestDialog dialog;
    bool stayedOpen = false;
    // Both handles are taken inside the driver, while the window exists, and compared after
    // DoModal has returned, when the controls can no longer be looked up.
    HWND focus = nullptr;
    HWND expectedFocus = nullptr;
    // DoModal calls the driver with the open dialog, which lets the test act as the user from
    // inside the modal call.
    qs::platform::SetDialogDriver([&](HWND window) {
      // The member's initial 7 has already been exchanged into the first control by the time the
      // driver runs.
      EXPECT_EQ(qs::platform::Utf16ToUtf8(u"7"), dialog.ExchangedValues().at(0).value);
      Type(window, kNumber, c.number);
      // Set by the program, past the limit the exchange put on the edit (typing is cut).
      SetDlgItemTextW(window, kName, c.name);
      // The click is sent, not posted, so validation and any message box are over before the next
      // line asks whether the dialog ended.
      SendMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
      stayedOpen = !qs::platform::DialogHasEnded(window);
      focus = GetFocus();
      if (c.focus != 0) expectedFocus = GetDlgItem(window, c.focus);
      // A rejected OK leaves the dialog open, so it is ended by hand to let DoModal return.
      if (stayedOpen) EndDialog(window, IDCANCEL);
    });
    const INT_PTR result = dialog.DoModal();
    const auto boxes = qs::platform::TakeMessageBoxes();
    if (c.message[0] == '\0') {
      EXPECT_EQ(IDOK, result);
      EXPECT_FALSE(stayedOpen);
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(12, dialog.m_number);
    } else {
      EXPECT_TRUE(stayedOpen);
      // Exactly one box shows that the exchange stops at the first value that fails.
      ASSERT_EQ(1u, boxes.size());
      EXPECT_EQ(c.message, boxes[0].text);
      EXPECT_EQ(expectedFocus, focus);
    }
  }
}

// Covers a modal dialog ended by its own procedure, then a modeless one, then a modal one that
// nobody answers.
TEST_F(DialogTest, TheModalLoopRunsUntilEndDialogWithTheOwnerDisabled) {
  HWND owner = CreateWindowExW(0, WC_STATICW, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
  bool ownerEnabledInside = true;
  bool modalInside = false;
  // The state is only recorded here and checked after the call, because the owner has to be
  // disabled during the loop and enabled again once it is over.
  qs::platform::SetDialogDriver([&](HWND window) {
    ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
    modalInside = qs::platform::DialogIsModal(window);
    // Posted, so that only the loop can deliver it.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(IDCANCEL, DialogBoxIndirectParamW(
                          nullptr, &kTemplate, owner,
                          [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                            // The posted command carries IDCANCEL in its low word and BN_CLICKED
                            // in its high word; the low word becomes the result of the modal call.
                            if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
                              EndDialog(d, LOWORD(w));
                              return TRUE;
                            }
                            return m == WM_INITDIALOG;
                          },
                          0));
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(modalInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(qs::platform::DialogEndedUnanswered());
  // The same template made modeless (a wizard's frame style and all) leaves the windows it
  // stays beside usable: it is no modal dialog.
  CTestDialog modeless;
  ASSERT_TRUE(modeless.Create());
  EXPECT_FALSE(qs::platform::DialogIsModal(modeless.GetSafeHwnd()));
  modeless.DestroyWindow();
  // Nobody answers: the dialog is closed as Cancel.
  qs::platform::SetDialogDriver({});
  // With an empty driver, DoModal must still return instead of waiting for input, and the
  // unanswered flag tells this forced Cancel from a chosen one.
  CTestDialog dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(qs::platform::DialogEndedUnanswered());
}

TEST_F(DialogTest, TheDialogAndItsControlsAnswerTheTemplatesFont) {
  CTestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog.m_hWnd, WM_GETFONT, 0, 0));
  ASSERT_NE(nullptr, font);
  LOGFONTA described{};
  ASSERT_NE(0, GetObject(font, sizeof described, &described));
  EXPECT_EQ(-11, described.lfHeight);  // 8 points at 96 dots per inch
  EXPECT_STREQ("MS Shell Dlg", described.lfFaceName);
  for (const DialogControlTemplate& control : kControls) {
    // The label is reached as the dialog's first child, which it is because it leads the template,
    // instead of by its static id.
    HWND window = control.id == kDialogStaticId ? GetWindow(dialog.m_hWnd, GW_CHILD)
                                                : dialog.GetDlgItem(control.id);
    EXPECT_EQ(reinterpret_cast<LRESULT>(font), SendMessageW(window, WM_GETFONT, 0, 0))
        << control.name;
  }
  dialog.DestroyWindow();
}

// At a font scale the desktop's font set, a dialog, its controls, its font and a page made
// inside it grow together; a window that would not fit the room on the screen takes the
// scale that fits (never below the template's own), and its page follows it.
TEST_F(DialogTest, TheLayoutAndTheFontGrowWithTheDesktopsFontAndKeepToTheScreen) {
  // Only the page's size of 60 by 30 units is checked; it borrows the dialog's controls although
  // they reach beyond that area.
  const DialogTemplate page = {
      "IDD_PAGE", 901, "", 60, 30, "MS Shell Dlg", 8, WS_CHILD | DS_CONTROL, 0, kControls};
  // Width and height scale separately. For 1.5 and 1.25, the width is 240 * 1.5 = 360, the height
  // 130 * 1.25 = 162.5, rounded to 163, and the check box's left edge 75 * 1.5 = 112.5, rounded to
  // 113. The font follows the vertical scale: 8 points become 10, which is 13 pixels at 96 dots
  // per inch. A room of 0 sets no limit.
  const struct {
    double x, y;
    int roomWidth, roomHeight;
    int width, height;  // of the dialog's client area
    int fontHeight;
    int checkLeft;  // the check box's left edge (50 units)
  } cases[] = {
      {1, 1, 0, 0, 240, 130, 11, 75},
      {1.5, 1.25, 0, 0, 360, 163, 13, 113},
      {0.5, 0.8, 0, 0, 240, 130, 11, 75},  // never below the template's own
      // 360 pixels wide would not fit 300: the scale becomes 1.25 and 1.04.
      {1.5, 1.25, 300, 0, 300, 135, 11, 94},
      {3, 3, 200, 100, 240, 130, 11, 75},  // not even at the template's own: that one
  };
  for (const auto& c : cases) {
    // The scale is set before the dialog is created, since the layout and the font are settled at
    // creation.
    qs::platform::SetDialogFontScale(c.x, c.y, c.roomWidth, c.roomHeight);
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    RECT client{};
    GetClientRect(dialog.m_hWnd, &client);
    EXPECT_EQ(c.width, client.right) << c.x;
    EXPECT_EQ(c.height, client.bottom) << c.x;
    LOGFONTA font{};
    GetObject(reinterpret_cast<HFONT>(SendMessageW(dialog.m_hWnd, WM_GETFONT, 0, 0)), sizeof font,
              &font);
    EXPECT_EQ(-c.fontHeight, font.lfHeight) << c.x;
    POINT check{0, 0};
    // Maps the check box's own origin into the dialog's client coordinates, which leaves the
    // dialog's position on the screen out of the result.
    MapWindowPoints(dialog.GetDlgItem(kCheck), dialog.m_hWnd, &check, 1);
    EXPECT_EQ(c.checkLeft, check.x) << c.x;
    // The page is made while the dialog is open and as its child, so it must take the dialog's
    // final scale, including one reduced to fit the room.
    HWND inside = CreateDialogIndirectParamW(nullptr, &page, dialog.m_hWnd, nullptr, 0);
    ASSERT_NE(nullptr, inside);
    RECT pageRect{};
    GetClientRect(inside, &pageRect);
    RECT units{0, 0, 60, 30};
    // The expected page size comes from the dialog's own unit conversion, so the two must agree at
    // each scale, rounding included.
    MapDialogRect(dialog.m_hWnd, &units);
    EXPECT_EQ(units.right, pageRect.right) << c.x;
    EXPECT_EQ(units.bottom, pageRect.bottom) << c.x;
    dialog.DestroyWindow();
  }
  // The scale is shared state that TearDown does not restore, and the other tests expect sizes at
  // scale 1.
  qs::platform::SetDialogFontScale(1, 1);
}

// A picture the template names holds the system's picture of that number; one whose number
// has no picture holds none, and a static with text holds no picture whatever its number.
TEST_F(DialogTest, APictureOfTheTemplateHoldsTheSystemsPictureOfItsNumber) {
  constexpr DWORD kPicture = kChild | SS_BITMAP;
  // The last field is the picture's number. The third control has a number too, but it has text
  // and lacks SS_BITMAP, so it must stay a plain label.
  const std::array<DialogControlTemplate, 3> controls = {{
      {"Static", "IDC_BANNER", 201, "", 7, 7, 60, 115, kPicture, 0, 3071},
      {"Static", "IDC_MISSING", 202, "", 70, 7, 20, 20, kPicture, 0, 64999},
      {"Static", "IDC_TEXT", 203, "Text", 70, 30, 40, 8, kChild, 0, 3076},
  }};
  const DialogTemplate pictures = {
      "IDD_PICTURES",        901, "Pictures", 160, 130, "MS Shell Dlg", 8,
      WS_POPUP | WS_CAPTION, 0,   controls};
  HWND dialog = CreateDialogIndirectParamW(nullptr, &pictures, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, dialog);
  // Asks the static for its image handle and looks up the file that handle was loaded from.
  const auto pictureOf = [&](int id) {
    return qs::platform::ImageFileOf(
        reinterpret_cast<const void*>(SendMessageW(GetDlgItem(dialog, id), STM_GETIMAGE, 0, 0)));
  };
  EXPECT_EQ("3071.svg", std::filesystem::path(pictureOf(201)).filename());
  EXPECT_TRUE(std::filesystem::is_regular_file(pictureOf(201)));
  EXPECT_EQ(0, SendMessageW(GetDlgItem(dialog, 202), STM_GETIMAGE, 0, 0));
  EXPECT_EQ(0, SendMessageW(GetDlgItem(dialog, 203), STM_GETIMAGE, 0, 0));
  DestroyWindow(dialog);
}

// OnInitDialog answering TRUE gives the focus to the first control that takes it; FALSE says
// the dialog set the focus itself, and it stays there.
TEST_F(DialogTest, TheInitAnswerDecidesWhetherTheFirstControlTakesTheFocus) {
  // Calls the base initialisation first and then moves the focus to the second edit, so the two
  // possible answers leave the focus on different controls.
  class CFocusingDialog : public CTestDialog {
   public:
    explicit CFocusingDialog(bool answer) : answer_(answer) {}

   protected:
    BOOL OnInitDialog() override {
      CTestDialog::OnInitDialog();
      ::SetFocus(GetDlgItem(kName));
      return answer_ ? TRUE : FALSE;
    }

   private:
    bool answer_;
  };
  for (const bool answer : {true, false}) {
    CFocusingDialog dialog(answer);
    ASSERT_TRUE(dialog.Create());
    // TRUE overrides the focus set during initialisation and gives it to the number edit, the
    // first control that can take it; FALSE leaves it on the name edit.
    EXPECT_EQ(dialog.GetDlgItem(answer ? kNumber : kName), GetFocus()) << answer;
    dialog.DestroyWindow();
  }
}

TEST_F(DialogTest, EnterEscapeAndTabRouteThroughTheDialog) {
  struct Case {
    const char* what;
    int startFocus;  // the control that has the focus
    int key;
    bool shift;
    INT_PTR ended;  // 0: still open
    int focusAfter;
  };
  const Case cases[] = {
      {"Enter in an edit presses the default button", kNumber, VK_RETURN, false, IDOK, 0},
      {"Escape cancels", kName, VK_ESCAPE, false, IDCANCEL, 0},
      {"Enter on Cancel presses Cancel", IDCANCEL, VK_RETURN, false, IDCANCEL, 0},
      {"Tab moves on", kNumber, VK_TAB, false, 0, kName},
      {"Shift+Tab moves back", kName, VK_TAB, true, 0, kNumber},
      {"Tab wraps round", IDCANCEL, VK_TAB, false, 0, kNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTestDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.GetSafeHwnd();
    SetFocus(GetDlgItem(window, c.startFocus));
    // The key message does not say whether Shift is down; Tab's direction comes from the key
    // state, which must be set before the message is handled.
    qs::platform::SetKeyState(VK_SHIFT, c.shift);
    PostMessageW(GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(c.key), 0);
    MSG msg{};
    // Plays the part of a message loop: the dialog gets each message first, and only what it does
    // not handle is dispatched. The loop stops when the queue is empty, so nothing can block.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageW(window, &msg)) DispatchMessageW(&msg);
    }
    // Without this a held Shift would carry over into later cases and tests.
    qs::platform::ResetKeyState();
    EXPECT_EQ(c.ended != 0, qs::platform::DialogHasEnded(window));
    if (c.focusAfter != 0) {
      EXPECT_EQ(GetDlgItem(window, c.focusAfter), GetFocus());
    }
    dialog.DestroyWindow();
  }
}

TEST_F(DialogTest, MessageBoxesAnswerFromTheScriptElseTheirDefaultButton) {
  struct Case {
    UINT type;
    int scripted;  // 0: none
    int answer;
  };
  // Without a script, the MB_DEFBUTTON flag picks the answer by position: the second button of
  // Yes/No is No, the third of Yes/No/Cancel is Cancel.
  const Case cases[] = {
      {MB_OK, 0, IDOK},
      {MB_YESNO, 0, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, 0, IDCANCEL},
      {MB_YESNO, IDNO, IDNO},
      {MB_OKCANCEL, IDCANCEL, IDCANCEL},
      {MB_OK, IDNO, IDOK},  // not one of its buttons: the default answers
  };
  for (const Case& c : cases) {
    // The answer is queued just before the box that uses it, so each case meets only its own.
    if (c.scripted != 0) qs::platform::ScriptMessageBoxAnswer(c.scripted);
    EXPECT_EQ(c.answer, MessageBoxW(nullptr, u"Сохранить?", u"Q", c.type)) << c.type;
  }
  const auto boxes = qs::platform::TakeMessageBoxes();
  // Boxes are recorded whether a script or the default button answered them, so there is one for
  // each case.
  ASSERT_EQ(std::size(cases), boxes.size());
  EXPECT_EQ("Сохранить?", boxes[0].text);
}

TEST_F(DialogTest, FileFolderAndColourDialogsAnswerFromTheScript) {
  using qs::platform::CommonDialogKind;
  qs::platform::CommonDialogAnswer file;
  file.path = u"/tmp/out/report.txt";
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, file);
  // Answers of one kind are used in the order they were queued: the first save request gets the
  // path, the second gets this empty answer, which means Cancel.
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, std::nullopt);
  char16_t buffer[64] = u"start.txt";
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.lpstrFile = buffer;
  request.nMaxFile = 64;
  request.lpstrTitle = u"Export";
  ASSERT_TRUE(GetSaveFileNameW(&request));
  EXPECT_EQ(std::u16string(u"/tmp/out/report.txt"), buffer);
  // Both offsets count from the start of the path: "/tmp/out/" is 9 characters long, so the name
  // starts at 9, and "report." adds 7, so the extension starts at 16.
  EXPECT_EQ(9, request.nFileOffset);
  EXPECT_EQ(16, request.nFileExtension);
  EXPECT_FALSE(GetSaveFileNameW(&request));  // scripted cancel
  EXPECT_FALSE(GetOpenFileNameW(&request));  // nothing scripted: cancelled
  // A cancel leaves the extended error at zero, which is how a caller tells it from a real
  // failure.
  EXPECT_EQ(0u, CommDlgExtendedError());
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, file);
  // The path needs 19 units and a terminator, so 5 are too few, and the request fails although an
  // answer was scripted.
  request.nMaxFile = 5;
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_EQ(FNERR_BUFFERTOOSMALL, CommDlgExtendedError());

  qs::platform::CommonDialogAnswer folder;
  folder.path = u"/tmp/папка";
  qs::platform::ScriptCommonDialog(CommonDialogKind::kFolder, folder);
  BROWSEINFOW browse{};
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  ASSERT_NE(nullptr, chosen);
  char16_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(chosen, path));
  EXPECT_EQ(std::u16string(u"/tmp/папка"), path);
  // The caller owns the returned item list and has to free it.
  CoTaskMemFree(chosen);

  qs::platform::CommonDialogAnswer colour;
  colour.color = RGB(10, 20, 30);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kColor, colour);
  CHOOSECOLORW choose{};
  ASSERT_TRUE(ChooseColorW(&choose));
  EXPECT_EQ(RGB(10, 20, 30), choose.rgbResult);

  const auto requests = qs::platform::TakeCommonDialogs();
  // Two save, two open, one folder and one colour request; the cancelled and the failed ones are
  // recorded as well.
  ASSERT_EQ(6u, requests.size());
  EXPECT_EQ("Export", requests[0].title);
  EXPECT_TRUE(requests[0].answered);
  EXPECT_FALSE(requests[1].answered);
}

TEST_F(DialogTest, SeveralChosenFilesComeAsTheFolderAndEachName) {
  using qs::platform::CommonDialogKind;
  qs::platform::CommonDialogAnswer files;
  files.paths = {u"/in/dir/a.pdf", u"/in/dir/bb.pdf"};
  // The nulls are appended one by one because a literal with nulls inside would be cut at the
  // first. The list takes 7 + 1 + 5 + 1 + 6 + 1 units and a closing null, 22 in all, so a buffer
  // of 22 is just enough and one of 21 fails.
  const std::u16string expected =
      std::u16string(u"/in/dir") + u'\0' + u"a.pdf" + u'\0' + u"bb.pdf" + u'\0' + u'\0';
  struct Case {
    DWORD flags;
    DWORD units;
    bool chosen;
    std::u16string text;  // what the buffer holds
  };
  const Case cases[] = {
      {OFN_ALLOWMULTISELECT, 64, true, expected},
      {OFN_ALLOWMULTISELECT, static_cast<DWORD>(expected.size()), true, expected},
      {OFN_ALLOWMULTISELECT, static_cast<DWORD>(expected.size() - 1), false, {}},
      {0, 64, true, std::u16string(u"/in/dir/a.pdf") + u'\0'},  // one file asked for: the first
  };
  for (const Case& c : cases) {
    qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, files);
    // The filler makes a terminator that was not written show up as '#' in the comparison.
    std::u16string buffer(c.units, u'#');
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.lpstrFile = buffer.data();
    request.nMaxFile = c.units;
    request.Flags = c.flags;
    EXPECT_EQ(c.chosen, GetOpenFileNameW(&request) != FALSE) << c.units;
    if (!c.chosen) {
      EXPECT_EQ(FNERR_BUFFERTOOSMALL, CommDlgExtendedError());
      continue;
    }
    // The expected text includes its nulls, so the separators and the end of the list are compared
    // too.
    EXPECT_EQ(c.text, buffer.substr(0, c.text.size())) << c.units;
    // The offset is 8 in both layouts: "/in/dir" has 7 characters, and either a null or a slash
    // stands between it and the first name.
    EXPECT_EQ(8, request.nFileOffset);
  }
}

}  // namespace dialog_test
