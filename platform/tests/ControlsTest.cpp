// The control models: values, the notifications they send their parent, the search rules of
// lists, radio groups, tree check states, owner drawing into a device context.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <platform/Controls.h>
#include <platform/Window.h>

namespace controls_test {

// The parent every control here reports to: it writes what it hears and answers what a
// test set.
struct Heard {
  // One string per message in order of arrival: "10:cmd768" for a command, "31:n-722" for a
  // notification, "vscroll4@11" for a scroll. Tests compare whole lists, so an extra, missing or
  // misplaced message fails them.
  std::vector<std::string> events;
  std::map<UINT, LRESULT> notifyAnswers;  // WM_NOTIFY code → answer
  int deltaOverride = 0;                  // non-zero: replaces an up-down's step
  UINT measureHeight = 0;                 // WM_MEASUREITEM answer (0: leave it)
  // Copied after the answer was filled in, so itemHeight is what the control gets back.
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<UINT> deleted;
};
// Global because a window procedure is a plain function with no test object at hand; SetUp
// replaces it before each test.
Heard gHeard;

std::string CommandName(WORD code) { return "cmd" + std::to_string(code); }

// Controls send their messages synchronously, so an answer, whether returned or written into the
// struct behind lParam, is there for them as soon as this function returns.
LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The low word is the control's id and the high word its notification code: EN_CHANGE from
      // control 10 gives "10:cmd768".
      gHeard.events.push_back(std::to_string(LOWORD(wParam)) + ":" + CommandName(HIWORD(wParam)));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // The code field is unsigned, but common controls use negative codes; the cast turns
      // UDN_DELTAPOS back into -722 for the event string.
      gHeard.events.push_back(std::to_string(header->idFrom) + ":n" +
                              std::to_string(static_cast<int>(header->code)));
      // NMHDR is the first member of NMUPDOWN, so the same pointer serves for both. The new step
      // goes into the sender's own struct.
      if (header->code == UDN_DELTAPOS && gHeard.deltaOverride != 0)
        reinterpret_cast<NMUPDOWN*>(lParam)->iDelta = gHeard.deltaOverride;
      // find adds no entry for a code the test did not set. Such a code is answered with 0, which
      // raises no objection to the change.
      const auto answer = gHeard.notifyAnswers.find(header->code);
      return answer != gHeard.notifyAnswers.end() ? answer->second : 0;
    }
    case WM_VSCROLL:
      // The low word is the scroll code, 4 for a thumb position and 8 for the end of the scroll.
      // The high word is the position, cast to SHORT so that a negative one stays negative.
      gHeard.events.push_back("vscroll" + std::to_string(LOWORD(wParam)) + "@" +
                              std::to_string(static_cast<SHORT>(HIWORD(wParam))));
      return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Item 0xFFFFFFFF is -1, the selection field. It gets two pixels more than the items, 20
      // against 18, so a test can tell the two answers apart.
      if (gHeard.measureHeight != 0)
        measure->itemHeight = gHeard.measureHeight + (measure->itemID == 0xFFFFFFFF ? 2 : 0);
      gHeard.measured.push_back(*measure);
      return true;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      gHeard.drawn.push_back(*draw);
      // Paints the item in the colour its data names.
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(draw->itemData));
      FillRect(draw->hDC, &draw->rcItem, brush);
      // The brush is made anew for every item drawn, so it has to be deleted here or GDI objects
      // would pile up.
      DeleteObject(brush);
      return true;
    }
    case WM_DELETEITEM:
      gHeard.deleted.push_back(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->itemID);
      return true;
    default:
      // Creation messages come through here too; answering WM_NCCREATE with 0 instead of the
      // default would make CreateWindowExW fail.
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

class ControlsTest : public ::testing::Test {
 protected:
  // A window class outlives its windows and its name can be registered only once, so this runs per
  // suite and not per test.
  static void SetUpTestSuite() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ParentProc;
    windowClass.lpszClassName = u"QsTestDialog";
    RegisterClassExW(&windowClass);
  }
  void SetUp() override {
    // Windows go before the record is reset, so that anything their destruction still reports to
    // ParentProc does not reach the new test's record.
    qs::platform::DestroyThreadWindows();
    gHeard = Heard{};
    dialog = CreateWindowExW(0, u"QsTestDialog", u"", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    qs::platform::DestroyThreadWindows();
    qs::platform::ResetKeyState();
  }
  // Creates a visible child of dialog. For a child window the menu parameter carries the control
  // id, the number that starts its event strings. The rectangle holds edges while CreateWindowExW
  // wants sizes: {100, 0, 116, 20} becomes 16 wide and 20 high.
  HWND Control(LPCWSTR className, DWORD style, int id, LPCWSTR text = u"",
               RECT r = {0, 0, 100, 20}) {
    HWND control =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }
  // Hands over the events and leaves the record empty, so each call covers what came since the
  // last one. Tests also call it without using the result, to drop what setting up has caused.
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    events.swap(gHeard.events);
    return events;
  }
  static std::u16string Text(HWND window) {
    // GetWindowTextW needs room for the closing zero but does not count it in its result, so the
    // string is made one longer and then cut to the number returned.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  HWND dialog = nullptr;
};

TEST_F(ControlsTest, ButtonsCheckByKindAndReportClicks) {
  struct Case {
    const char* name;
    DWORD style;
    // The length of this list is also the number of clicks: the loop below clicks once per entry.
    std::vector<LRESULT> checksAfterClicks;
  };
  const Case cases[] = {
      {"push", BS_PUSHBUTTON, {0, 0}},
      {"check box", BS_CHECKBOX, {0, 0}},  // a plain check box leaves its check to the parent
      {"auto check box", BS_AUTOCHECKBOX, {1, 0, 1}},
      {"auto three-state", BS_AUTO3STATE, {1, 2, 0}},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND button = Control(WC_BUTTONW, c.style, ++id);
    // Drops what the creation reported, so that the list compared below holds the clicks alone.
    Events();
    std::vector<LRESULT> checks;
    for (std::size_t i = 0; i < c.checksAfterClicks.size(); ++i) {
      SendMessageW(button, BM_CLICK, 0, 0);
      checks.push_back(SendMessageW(button, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(checks, c.checksAfterClicks);
    // Code 0 is BN_CLICKED. Exactly one event per click is expected, even from a button that does
    // not change its own check, and nothing for the focus that the click also moves.
    EXPECT_EQ(Events(),
              std::vector<std::string>(c.checksAfterClicks.size(), std::to_string(id) + ":cmd0"));
    EXPECT_EQ(GetFocus(), button);
  }
  // BM_SETCHECK keeps to what the kind holds; a disabled button does not click.
  HWND box = Control(WC_BUTTONW, BS_AUTOCHECKBOX, 200);
  SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  // BST_INDETERMINATE is 2, a state this two-state kind cannot hold, so it is kept as 1, checked.
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EnableWindow(box, false);
  Events();
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_TRUE(Events().empty());
  // Still the check set before the button was disabled: the click neither reported nor toggled.
  EXPECT_EQ(IsDlgButtonChecked(dialog, 200), BST_CHECKED);
}

TEST_F(ControlsTest, AutoRadioButtonsKeepOneCheckedPerGroup) {
  // Two groups: 1-3 and 4-5, each starting at a WS_GROUP control; a static ends nothing.
  HWND r1 = Control(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 1);
  HWND r2 = Control(WC_BUTTONW, BS_AUTORADIOBUTTON, 2);
  Control(WC_STATICW, 0, 9);
  HWND r3 = Control(WC_BUTTONW, BS_AUTORADIOBUTTON, 3);
  HWND r4 = Control(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, 4);
  HWND r5 = Control(WC_BUTTONW, BS_AUTORADIOBUTTON, 5);
  // One digit per button from r1 to r5, so "10001" means that r1 and r5 are checked.
  const auto checked = [&] {
    std::string out;
    for (HWND r : {r1, r2, r3, r4, r5})
      out += SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
    return out;
  };
  // CheckRadioButton checks id 1 and clears the rest of 1 to 3. CheckDlgButton touches button 5
  // alone.
  CheckRadioButton(dialog, 1, 3, 1);
  CheckDlgButton(dialog, 5, BST_CHECKED);
  EXPECT_EQ(checked(), "10001");
  struct Click {
    HWND button;
    const char* after;
  };
  // From "10001", r3 clears r1 but leaves r5 in the other group; r4 then clears r5, and r2 clears
  // r3. The second click on r2 changes nothing, since a checked radio button is not switched off
  // by a click.
  for (const Click& click :
       {Click{r3, "00101"}, Click{r4, "00110"}, Click{r2, "01010"}, Click{r2, "01010"}}) {
    SendMessageW(click.button, BM_CLICK, 0, 0);
    EXPECT_EQ(checked(), click.after);
  }
  // The checked radio button is its group's tab stop; the group wraps.
  EXPECT_NE(GetWindowLongW(r2, GWL_STYLE) & WS_TABSTOP, 0);
  // r3 held the check, and with it the tab stop, before r2 was clicked, so the style bit has to
  // move along with the check.
  EXPECT_EQ(GetWindowLongW(r3, GWL_STYLE) & WS_TABSTOP, 0);
  // The last argument is true for the previous item and false for the next. After r3 comes r4 with
  // WS_GROUP, so the walk turns back to r1.
  EXPECT_EQ(GetNextDlgGroupItem(dialog, r3, false), r1);
  EXPECT_EQ(GetNextDlgGroupItem(dialog, r1, true), r3);
  EXPECT_EQ(GetNextDlgGroupItem(dialog, r5, false), r4);
}

TEST_F(ControlsTest, EditsKeepLimitsSelectionAndNotifyChanges) {
  HWND edit = Control(WC_EDITW, ES_AUTOHSCROLL, 10, u"start");
  EXPECT_EQ(Text(edit), u"start");
  // Drops what creating the edit with a text may have sent.
  Events();
  SetWindowTextW(edit, u"hello");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"10:cmd1024", "10:cmd768"}));  // EN_UPDATE, EN_CHANGE

  struct Sel {
    int start, end;
    DWORD gotStart, gotEnd;
  };
  // The text is five characters long. A reversed pair is put in order, 4 and 2 becoming 2 to 4; an
  // end of -1 or 99 becomes 5. A start of -1 drops the selection and leaves the caret at 5, where
  // the row before ended its selection.
  for (const Sel& s :
       {Sel{1, 3, 1, 3}, Sel{4, 2, 2, 4}, Sel{0, -1, 0, 5}, Sel{2, 99, 2, 5}, Sel{-1, 0, 5, 5}}) {
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(s.start), s.end);
    DWORD start = 0, end = 0;
    const LRESULT packed = SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                        reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, s.gotStart);
    EXPECT_EQ(end, s.gotEnd);
    // The same two positions also come back packed into the result, start in the low word.
    EXPECT_EQ(packed, MAKELRESULT(static_cast<WORD>(s.gotStart), static_cast<WORD>(s.gotEnd)));
  }
  // The limit holds what is typed and replaced, not what is set.
  SendMessageW(edit, EM_LIMITTEXT, 7, 0);
  SendMessageW(edit, EM_SETSEL, 1, 4);  // "ell"
  // Replacing three of five characters leaves two, so a limit of 7 has room for five: "ABCDEF"
  // loses its F. EN_MAXTEXT comes after the two change notifications, because part of the text did
  // go in.
  SendMessageW(edit, EM_REPLACESEL, true, reinterpret_cast<LPARAM>(u"ABCDEF"));
  EXPECT_EQ(Text(edit), u"hABCDEo");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"10:cmd1024", "10:cmd768", "10:cmd1281"}));  // EN_MAXTEXT
  EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  SendMessageW(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(edit), u"hello");
  // After the undo the text is "hello" again, so two more characters fit under the limit of 7 and
  // the third is refused.
  SendMessageW(edit, EM_SETSEL, 5, 5);
  SendMessageW(edit, WM_CHAR, u'!', 0);
  SendMessageW(edit, WM_CHAR, u'?', 0);
  SendMessageW(edit, WM_CHAR, u'x', 0);  // past the limit
  EXPECT_EQ(Text(edit), u"hello!?");
  SetWindowTextW(edit, u"a much longer text");
  EXPECT_EQ(Text(edit), u"a much longer text");

  // ES_NUMBER refuses what is not a digit, typed or set by the user.
  HWND number = Control(WC_EDITW, ES_NUMBER, 11);
  // Typing is filtered one character at a time, so "1a2-3" leaves "123". UserSetText below answers
  // for its text as a whole and turns down "12x".
  for (char16_t c : std::u16string(u"1a2-3")) SendMessageW(number, WM_CHAR, c, 0);
  EXPECT_EQ(Text(number), u"123");
  EXPECT_FALSE(qs::platform::UserSetText(number, u"12x"));
  EXPECT_TRUE(qs::platform::UserSetText(number, u"4567"));
  EXPECT_EQ(Text(number), u"4567");

  // A multi-line edit says nothing of a text set with WM_SETTEXT.
  HWND lines = Control(WC_EDITW, ES_MULTILINE, 12);
  Events();
  // The single-line edit above reported the same call with EN_UPDATE and EN_CHANGE.
  SetWindowTextW(lines, u"one\r\ntwo");
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(SendMessageW(lines, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(ControlsTest, RichEditsExchangeUtf16AndReplaceTheSelectionKeepingUndo) {
  HWND rich = Control(MSFTEDIT_CLASS, ES_MULTILINE, 20);
  // A rich edit reports changes only when its event mask asks for them. With ENM_CHANGE alone,
  // EN_CHANGE (768) arrives without an EN_UPDATE.
  SendMessageW(rich, EM_SETEVENTMASK, 0, ENM_CHANGE);
  // The text mixes both kinds of line break and ends in a character outside the basic plane, which
  // takes two UTF-16 units.
  const std::u16string text = u"\u041F\u0440\u0438\u0432\u0435\u0442\r\n\u6F22\u5B57\n\U0001F600";
  SetWindowTextW(rich, text.c_str());
  EXPECT_EQ(Events(), std::vector<std::string>{"20:cmd768"});

  // Reads the text through EM_GETTEXTEX, telling the control that it has the given number of
  // bytes. The filler 0x7F makes the check for a closing zero mean something: the control must
  // have written it. The count leaves that zero out and is in units for UTF-16, in bytes
  // otherwise.
  const auto get = [&](DWORD flags, UINT codepage, DWORD bytes) {
    std::vector<char> buffer(bytes + 2, '\x7F');
    GETTEXTEX request{bytes, flags, codepage, nullptr, nullptr};
    const LRESULT count = SendMessageW(rich, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
                                       reinterpret_cast<LPARAM>(buffer.data()));
    if (codepage == CP_UTF16) {
      const auto* units = reinterpret_cast<const char16_t*>(buffer.data());
      EXPECT_EQ(units[count], u'\0');
      return std::u16string(units, static_cast<std::size_t>(count));
    }
    return std::u16string(buffer.begin(), buffer.begin() + count);  // bytes, widened for comparison
  };
  // Both "\r\n" and the lone "\n" are held as a single "\r". That makes 6 + 1 + 2 + 1 + 2 = 12
  // units, the base of the lengths and positions checked below.
  const std::u16string stored = u"\u041F\u0440\u0438\u0432\u0435\u0442\r\u6F22\u5B57\r\U0001F600";
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF16, 64), stored);
  EXPECT_EQ(get(GT_RAWTEXT, CP_UTF16, 64), stored);
  EXPECT_EQ(get(GT_USECRLF, CP_UTF16, 64),
            u"\u041F\u0440\u0438\u0432\u0435\u0442\r\n\u6F22\u5B57\r\n\U0001F600");
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF16, 8), u"\u041F\u0440\u0438");  // 4 units: 3 and the zero
  // Five bytes hold two letters of two bytes each and the zero. A third letter would not fit, and
  // it is left out rather than cut in half.
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF8, 5).size(), 4u);               // two whole Cyrillic letters

  // WM_GETTEXTLENGTH counts "\r\n" per paragraph; EM_GETTEXTLENGTHEX as asked.
  EXPECT_EQ(GetWindowTextLengthW(rich), 14);
  GETTEXTLENGTHEX length{GTL_DEFAULT, CP_UTF16};
  EXPECT_EQ(SendMessageW(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0), 12);
  length = {GTL_USECRLF | GTL_NUMBYTES, CP_UTF16};
  // 14 units with "\r\n", two bytes each; the closing zero is not counted.
  EXPECT_EQ(SendMessageW(rich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0), 28);

  // Replacing the selection with keep-undo and selection (3): the rest stays; undo restores.
  CHARRANGE range{7, 9};
  // Six letters and a "\r" take positions 0 to 6, so 7 to 9 covers the two characters of the
  // second line.
  SendMessageW(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SETTEXTEX how{ST_KEEPUNDO | ST_SELECTION, CP_UTF16};
  // The result is the number of characters put in, not the length of the whole text.
  EXPECT_EQ(SendMessageW(rich, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
                         reinterpret_cast<LPARAM>(u"\u4E2D\u6587\u5B57")),
            3);
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF16, 64),
            u"\u041F\u0440\u0438\u0432\u0435\u0442\r\u4E2D\u6587\u5B57\r\U0001F600");
  SendMessageW(rich, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  // The selection collapses behind the new text: start 7 plus three characters gives 10.
  EXPECT_EQ(range.cpMin, 10);
  EXPECT_EQ(range.cpMax, 10);
  ASSERT_TRUE(SendMessageW(rich, EM_CANUNDO, 0, 0));
  SendMessageW(rich, EM_UNDO, 0, 0);
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF16, 64), stored);

  // Select all (0, -1) and the selection flag of EM_GETTEXTEX; the limit cuts what goes in.
  range = {0, -1};
  SendMessageW(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(get(GT_SELECTION, CP_UTF16, 64), stored);
  // The whole text is still selected, so all of it makes way and the limit of 5 is free for the
  // new one: "abcdefgh" goes in as "abcde".
  SendMessageW(rich, EM_EXLIMITTEXT, 0, 5);
  SendMessageW(rich, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
               reinterpret_cast<LPARAM>(u"abcdefgh"));
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF16, 64), u"abcde");
  // Without ST_SELECTION the entire text is replaced. The code page decides how lParam is read:
  // here as bytes, and the two given form one letter in UTF-8.
  how = {ST_DEFAULT, CP_UTF8};
  SendMessageW(rich, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
               reinterpret_cast<LPARAM>("\xD0\xAF"));
  EXPECT_EQ(get(GT_DEFAULT, CP_UTF16, 64), u"\u042F");
  EXPECT_FALSE(SendMessageW(rich, EM_CANUNDO, 0, 0));  // set without keep-undo
}

TEST_F(ControlsTest, UpDownsKeepTheirRangeShowTheBuddyAndLetTheParentDecide) {
  // The edit has to be created right before the up-down, since UDS_AUTOBUDDY takes the preceding
  // window as the buddy.
  HWND buddy = Control(WC_EDITW, 0, 30);
  HWND spin =
      Control(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_AUTOBUDDY, 31, u"", RECT{100, 0, 116, 20});
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), buddy);
  int low = 0, high = 0;
  SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
               reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 100);  // the original default: the up arrow counts down
  EXPECT_EQ(high, 0);

  // The lower bound is negative but travels in an unsigned WPARAM, hence the cast.
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-1000), 1000);
  // The call returns the previous position, which is 0 for a new control, and not the clamped
  // 1000.
  EXPECT_EQ(SendMessageW(spin, UDM_SETPOS32, 0, 5000), 0);
  EXPECT_EQ(Text(buddy), u"1,000");  // clamped, with the thousands separator
  SendMessageW(spin, UDM_SETPOS32, 0, -7);
  EXPECT_EQ(Text(buddy), u"-7");

  struct Read {
    std::u16string typed;
    int position;
    BOOL error;
  };
  // Reading the position parses the buddy's text, with or without the thousands separator. Text
  // that is no number, lies outside the range or is empty sets the error flag and gives the last
  // good position, here the 1000 of the second row.
  for (const Read& read :
       {Read{u"12", 12, false}, Read{u"1,000", 1000, false}, Read{u"12x", 1000, true},
        Read{u"2000", 1000, true}, Read{u"", 1000, true}}) {
    SetWindowTextW(buddy, read.typed.c_str());
    // Starts as neither true nor false, so the check fails if the control leaves the flag
    // unwritten.
    BOOL error = -1;
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), read.position);
    EXPECT_EQ(error, read.error);
  }

  // The arrows: the up half steps up; the parent may change the step or refuse it.
  SendMessageW(spin, UDM_SETPOS32, 0, 10);
  Events();
  struct Press {
    int y;
    int deltaOverride;
    // The parent's answer to UDN_DELTAPOS: non-zero refuses the step.
    LRESULT refuse;
    int after;
  };
  // The control is 20 high, so y = 2 lies in the upper half and y = 18 in the lower. From 10 the
  // presses lead to 11, back to 10, to 15 with the parent's step of 5, and to 15 again when the
  // step is refused.
  for (const Press& press :
       {Press{2, 0, 0, 11}, Press{18, 0, 0, 10}, Press{2, 5, 0, 15}, Press{2, 0, 1, 15}}) {
    gHeard.deltaOverride = press.deltaOverride;
    gHeard.notifyAnswers[UDN_DELTAPOS] = press.refuse;
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, static_cast<WORD>(press.y)));
    // The release is needed as well: the press makes the step, and letting go ends the scroll, the
    // second vscroll event of each press.
    SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(5, static_cast<WORD>(press.y)));
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), press.after);
    const std::string digits = std::to_string(press.after);
    EXPECT_EQ(Text(buddy), std::u16string(digits.begin(), digits.end()));
  }
  // Each step: UDN_DELTAPOS, the buddy's new text (its EN_UPDATE and EN_CHANGE), the
  // position, the end of the scroll; a refused step changes no text.
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "31:n-722", "30:cmd1024", "30:cmd768", "vscroll4@11", "vscroll8@11",  //
                          "31:n-722", "30:cmd1024", "30:cmd768", "vscroll4@10", "vscroll8@10",  //
                          "31:n-722", "30:cmd1024", "30:cmd768", "vscroll4@15", "vscroll8@15",  //
                          "31:n-722", "vscroll4@15", "vscroll8@15"}));
  // Wrapping at the end of the range.
  HWND wrap = Control(UPDOWN_CLASSW, UDS_WRAP, 32);
  SendMessageW(wrap, UDM_SETRANGE32, 1, 3);
  SendMessageW(wrap, UDM_SETPOS32, 0, 3);
  // The last press above left a refusal and a record behind; without this reset the step below
  // would be refused too.
  gHeard = Heard{};
  // An upward step from 3, the top of the range 1 to 3, lands on 1.
  SendMessageW(wrap, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
  EXPECT_EQ(SendMessageW(wrap, UDM_GETPOS32, 0, 0), 1);
}

// Combo boxes and list boxes.
std::vector<int> FindAll(HWND combo, UINT message,
                         const std::vector<std::pair<int, std::u16string>>& queries) {
  // Each query pairs a start index with a text, and the results keep the order of the queries. A
  // start of -1 means that the search begins at the first item.
  std::vector<int> found;
  for (const auto& [start, text] : queries)
    found.push_back(static_cast<int>(SendMessageW(combo, message, static_cast<WPARAM>(start),
                                                  reinterpret_cast<LPARAM>(text.c_str()))));
  return found;
}

TEST_F(ControlsTest, ComboSearchStartsAfterTheStartItemAndWraps) {
  HWND combo = Control(WC_COMBOBOXW, CBS_DROPDOWNLIST, 40);
  // "ap" fits items 0, 1 and 3. Starting after 1 finds 3; starting after 3 passes Cherry and wraps
  // round to 0. A start outside the list, 10 or -5, searches from the top, and an empty text finds
  // nothing.
  for (LPCWSTR item : {u"Apple", u"apricot", u"Banana", u"apple pie", u"Cherry"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // Prefix search without regard to case.
  EXPECT_EQ(FindAll(combo, CB_FINDSTRING,
                    {{-1, u"ap"},
                     {0, u"ap"},
                     {1, u"ap"},
                     {3, u"ap"},
                     {4, u"ap"},
                     {-1, u"APPLE"},
                     {0, u"apple"},
                     {2, u"b"},
                     {-1, u"zz"},
                     {-1, u""},
                     {10, u"ap"},
                     {-5, u"ch"}}),
            (std::vector<int>{0, 1, 3, 0, 0, 0, 3, 2, -1, -1, 0, 4}));
  // Exact search: "apple" is item 0, found last when the search starts after it.
  EXPECT_EQ(FindAll(combo, CB_FINDSTRINGEXACT,
                    {{0, u"apple"}, {-1, u"CHERRY"}, {-1, u"apple p"}, {3, u"apple pie"}}),
            (std::vector<int>{0, 4, -1, 3}));

  // SELECTSTRING selects what it finds and leaves the selection when it finds nothing.
  EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(u"a")), 1);
  // The search began after item 0, so "a" met apricot before Apple.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(combo), u"apricot");
  EXPECT_EQ(
      SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"x")),
      CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Events().empty());  // no notification for what the program does

  // Item data, deletion before the selection, an index out of range.
  for (int i = 0; i < 5; ++i) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 100 + i);
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 4);
  // The selection follows its item: apricot was at 1 and is at 0 once Apple is gone. Its data,
  // 101, moved with it.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), 101);
  EXPECT_EQ(gHeard.deleted, std::vector<UINT>{0});  // items with data are told gone
  // After the deletion index 2 is "apple pie". Its nine characters do not include the closing
  // zero, for which the buffer needs one more place.
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), 9);
  char16_t text[16];
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 9);
  EXPECT_EQ(std::u16string(text), u"apple pie");
  // An index out of range is more than an error result: it also clears the selection that was
  // there.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 9, 0), CB_ERR);

  // The user's pick is told; so is the user's typing in a drop-down's field, which the list
  // follows.
  EXPECT_TRUE(qs::platform::UserSelectItem(combo, 3));
  // Code 1 is CBN_SELCHANGE. The same change made with CB_SETCURSEL or CB_SELECTSTRING sent
  // nothing.
  EXPECT_EQ(Events(), std::vector<std::string>{"40:cmd1"});
  HWND editable = Control(WC_COMBOBOXW, CBS_DROPDOWN, 41);
  for (LPCWSTR item : {u"one", u"two", u"three"})
    SendMessageW(editable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_TRUE(qs::platform::UserSetText(editable, u"th"));
  // CBN_EDITUPDATE (6) comes before CBN_EDITCHANGE (5), just as an edit sends its update before
  // its change.
  EXPECT_EQ(Events(), (std::vector<std::string>{"41:cmd6", "41:cmd5"}));
  // "th" is the beginning of "three", so item 2 becomes current, but the field keeps what was
  // typed and is not completed.
  EXPECT_EQ(SendMessageW(editable, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(editable), u"th");
  SendMessageW(editable, CB_RESETCONTENT, 0, 0);
  // Resetting empties the edit field along with the list, even though "th" was typed and not
  // picked.
  EXPECT_EQ(Text(editable), u"");
}

TEST_F(ControlsTest, SortedListsPlaceItemsWithoutRegardToCase) {
  for (LPCWSTR className : {WC_COMBOBOXW, WC_LISTBOXW}) {
    const bool combo = className == WC_COMBOBOXW;
    HWND list = Control(className, combo ? CBS_SORT | CBS_DROPDOWNLIST : LBS_SORT, combo ? 50 : 51);
    const UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
    std::vector<LRESULT> at;
    for (LPCWSTR item : {u"b", u"A", u"\u0436", u"a", u"C", u"\u0416a"})
      at.push_back(SendMessageW(list, add, 0, reinterpret_cast<LPARAM>(item)));
    // "A" goes before "b" at 0, and the first Cyrillic item after both at 2. "a" equals "A"
    // without regard to case and is placed behind it at 1, then "C" goes to 3 and the last item to
    // 5.
    EXPECT_EQ(at, (std::vector<LRESULT>{0, 0, 2, 1, 3, 5}));
    std::u16string order;
    char16_t text[8];
    for (int i = 0; i < 6; ++i) {
      SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(text));
      order += std::u16string(text) + u",";
    }
    EXPECT_EQ(order, u"A,a,b,C,\u0436,\u0416a,");
    // Inserting at a position does not sort.
    EXPECT_EQ(SendMessageW(list, combo ? CB_INSERTSTRING : LB_INSERTSTRING, 1,
                           reinterpret_cast<LPARAM>(u"z")),
              1);
  }
}

TEST_F(ControlsTest, ListBoxesSelectOneOrManyAndTellOnlyWithNotify) {
  HWND single = Control(WC_LISTBOXW, LBS_NOTIFY, 60, u"", RECT{0, 0, 100, 100});
  HWND quiet = Control(WC_LISTBOXW, 0, 61, u"", RECT{0, 0, 100, 100});
  HWND many = Control(WC_LISTBOXW, LBS_MULTIPLESEL | LBS_NOTIFY, 62, u"", RECT{0, 0, 100, 100});
  for (HWND list : {single, quiet, many})
    for (LPCWSTR item : {u"one", u"two", u"three", u"four"})
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  Events();
  // A click on the third row (16 pixels a row) picks item 2; a double click says so too.
  SendMessageW(single, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 40));
  EXPECT_EQ(SendMessageW(single, LB_GETCURSEL, 0, 0), 2);
  SendMessageW(single, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 40));
  // Codes 4, 1 and 2 are focus, selection change and double click. The double click hits the item
  // already selected, so no second selection change is sent.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"60:cmd4", "60:cmd1", "60:cmd2"}));  // LBN_SETFOCUS first
  qs::platform::UserSelectItem(quiet, 1);
  EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
  // Without LBS_NOTIFY the user's pick still changes the selection; just the report is missing.
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(SendMessageW(single, LB_SETSEL, 1, 0), LB_ERR);  // not a multiple-selection list

  // The two kinds of list use different messages: LB_SETCURSEL is refused here, as LB_SETSEL was
  // by the single-selection list.
  EXPECT_EQ(SendMessageW(many, LB_SETCURSEL, 1, 0), LB_ERR);
  // For LB_SETSEL the new state goes in wParam and the item in lParam, the other way round from
  // most list messages used here.
  SendMessageW(many, LB_SETSEL, true, 0);
  SendMessageW(many, LB_SETSEL, true, 3);
  qs::platform::UserSelectItem(many, 1);
  qs::platform::UserSelectItem(many, 3);  // toggles it off
  EXPECT_EQ(SendMessageW(many, LB_GETSELCOUNT, 0, 0), 2);
  int selected[4] = {};
  // wParam tells how many places the array has. The result is the number filled in, lowest index
  // first.
  EXPECT_EQ(SendMessageW(many, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_EQ(selected[0], 0);
  EXPECT_EQ(selected[1], 1);
  EXPECT_EQ(SendMessageW(many, LB_GETSEL, 3, 0), 0);
  // Two events for the two picks by the user, switching an item off included; the two LB_SETSEL
  // calls add none.
  EXPECT_EQ(Events(), (std::vector<std::string>{"62:cmd1", "62:cmd1"}));
}

TEST_F(ControlsTest, OwnerDrawnCombosAskTheirParentToMeasureAndDrawItems) {
  // Set before the control exists, because the parent is asked for the heights while the control
  // is being created.
  gHeard.measureHeight = 18;
  HWND fixed = Control(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 70,
                       u"", RECT{0, 0, 60, 120});
  // The selection field (item -1), then the items' one height.
  ASSERT_EQ(gHeard.measured.size(), 2u);
  EXPECT_EQ(gHeard.measured[0].itemID, 0xFFFFFFFFu);
  EXPECT_EQ(gHeard.measured[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(gHeard.measured[0].CtlID, 70u);
  EXPECT_EQ(gHeard.measured[1].itemID, 0u);
  // -1 asks for the selection field: 18 plus the 2 that ParentProc adds for it.
  EXPECT_EQ(SendMessageW(fixed, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  EXPECT_EQ(SendMessageW(fixed, CB_GETITEMHEIGHT, 0, 0), 18);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255)};
  for (COLORREF colour : colours) {
    // The colour is attached as item data, using the index returned by the insertion. ParentProc
    // paints with it, so a pixel tells which item was drawn.
    const auto at = SendMessageW(fixed, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"colour"));
    SendMessageW(fixed, CB_SETITEMDATA, static_cast<WPARAM>(at), colour);
  }
  EXPECT_EQ(gHeard.measured.size(), 2u);  // items of one height are not measured one by one
  SendMessageW(fixed, CB_SETCURSEL, 1, 0);
  // Painting waits until messages are pumped. Adding three items and selecting one therefore ends
  // in a single draw call, for the field of the closed combo.
  qs::platform::PumpWaitingMessages();
  ASSERT_EQ(gHeard.drawn.size(), 1u);
  EXPECT_EQ(gHeard.drawn[0].itemID, 1u);
  // This flag tells the parent that it is drawing the selection field and not a row of the list.
  EXPECT_NE(gHeard.drawn[0].itemState & ODS_COMBOBOXEDIT, 0u);
  EXPECT_EQ(gHeard.drawn[0].hwndItem, fixed);
  HDC surface = qs::platform::WindowSurface(fixed);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(GetPixel(surface, 30, 10), colours[1]);

  // Dropped down, the list is drawn below the field, the selected item marked.
  gHeard.drawn.clear();
  Events();
  SendMessageW(fixed, CB_SHOWDROPDOWN, true, 0);
  EXPECT_EQ(Events(), std::vector<std::string>{"70:cmd7"});
  // UpdateWindow paints at once, without the pumping needed above. It draws the field first and
  // then the three rows, hence four calls.
  UpdateWindow(fixed);
  ASSERT_EQ(gHeard.drawn.size(), 4u);
  for (UINT i = 0; i < 3; ++i) {
    const DRAWITEMSTRUCT& item = gHeard.drawn[i + 1];
    EXPECT_EQ(item.itemID, i);
    // The rows start at 26 and are 18 apart: 26, 44 and 62.
    EXPECT_EQ(item.rcItem.top, static_cast<LONG>(26 + 18 * i));
    EXPECT_EQ((item.itemState & ODS_SELECTED) != 0, i == 1);
    EXPECT_EQ(GetPixel(surface, 30, item.rcItem.top + 5), colours[i]);
  }
  // A click on the third item picks it and closes the list.
  SendMessageW(fixed, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 26 + 36 + 5));
  EXPECT_EQ(SendMessageW(fixed, CB_GETCURSEL, 0, 0), 2);
  // The click at y = 67 falls in the row from 62 to 80. The codes are focus (3), selection change
  // (1), choice accepted (9) and list closed (8).
  EXPECT_EQ(Events(), (std::vector<std::string>{"70:cmd3", "70:cmd1", "70:cmd9", "70:cmd8"}));

  // Items of their own heights are measured as they come, with their index.
  gHeard.measured.clear();
  // A zero makes ParentProc leave the height the control offers; this part is about which items
  // are asked for.
  gHeard.measureHeight = 0;
  HWND variable =
      Control(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 71);
  SendMessageW(variable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
  SendMessageW(variable, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
  std::vector<UINT> ids;
  for (const MEASUREITEMSTRUCT& m : gHeard.measured) ids.push_back(m.itemID);
  EXPECT_EQ(ids, (std::vector<UINT>{0xFFFFFFFFu, 0, 1}));
}

// Tree views.
HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, LPCWSTR text, LPARAM data = 0) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  // The mask names the fields that are filled in; the tree is to take the text and the data and
  // nothing else.
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  // The struct is used for reading texts as well, so its pointer is not const; for an insertion
  // the text goes in and is not written to.
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.lParam = data;
  return TreeView_InsertItem(tree, &insert);
}

std::u16string ItemText(HWND tree, HTREEITEM item) {
  char16_t text[32] = {};
  TVITEMW get{};
  get.mask = TVIF_TEXT;
  get.hItem = item;
  get.pszText = text;
  // The size counts the closing zero, so at most 31 characters come back.
  get.cchTextMax = 32;
  TreeView_GetItem(tree, &get);
  return text;
}

std::u16string Level(HWND tree, HTREEITEM first) {
  std::u16string out;
  // Follows siblings alone, so children do not show up in the result. A null first item gives an
  // empty string.
  for (HTREEITEM item = first; item != nullptr; item = TreeView_GetNextSibling(tree, item))
    out += ItemText(tree, item) + u",";
  return out;
}

TEST_F(ControlsTest, TreeItemsGoWhereAskedAndNavigate) {
  HWND tree =
      Control(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_LINESATROOT, 80, u"", RECT{0, 0, 200, 160});
  HTREEITEM b = Insert(tree, TVI_ROOT, TVI_LAST, u"b");
  Insert(tree, TVI_ROOT, TVI_FIRST, u"a");
  HTREEITEM d = Insert(tree, TVI_ROOT, TVI_LAST, u"d");
  // A null parent means the root level, like TVI_ROOT. TVI_SORT puts "C" between "b" and "d"
  // without regard to case; the next insertion then places "b2" directly behind b.
  Insert(tree, nullptr, TVI_SORT, u"C");
  Insert(tree, TVI_ROOT, b, u"b2");
  EXPECT_EQ(Level(tree, TreeView_GetRoot(tree)), u"a,b,b2,C,d,");
  HTREEITEM child = Insert(tree, d, TVI_LAST, u"d1", 7);
  Insert(tree, child, TVI_LAST, u"d1x");
  EXPECT_EQ(TreeView_GetParent(tree, child), d);
  EXPECT_EQ(TreeView_GetParent(tree, d), nullptr);
  EXPECT_EQ(TreeView_GetChild(tree, d), child);
  // Five items at the root, d1 below d, and d1x below d1.
  EXPECT_EQ(TreeView_GetCount(tree), 7u);
  // A handle that belongs to no item makes the insertion fail; the item is not put at the root
  // instead.
  EXPECT_EQ(Insert(tree, reinterpret_cast<HTREEITEM>(9999999), TVI_LAST, u"x"), nullptr);

  // Expansion: a message tells the parent the first time only; a collapsed branch is not
  // visible; selecting inside it opens it.
  Events();
  // d is the last root item and still collapsed, so nothing visible follows it although it has a
  // child.
  EXPECT_EQ(TreeView_GetNextItem(tree, d, TVGN_NEXTVISIBLE), nullptr);
  EXPECT_TRUE(TreeView_Expand(tree, d, TVE_EXPAND));
  EXPECT_EQ(TreeView_GetNextItem(tree, d, TVGN_NEXTVISIBLE), child);
  EXPECT_TRUE(TreeView_Expand(tree, d, TVE_COLLAPSE));
  EXPECT_TRUE(TreeView_Expand(tree, d, TVE_EXPAND));
  EXPECT_FALSE(TreeView_Expand(tree, d, TVE_EXPAND));
  // One pair, expanding (-454) and expanded (-455), for three changes of the branch. The last call
  // returned false because the branch was already open.
  EXPECT_EQ(Events(), (std::vector<std::string>{"80:n-454", "80:n-455"}));
  HTREEITEM deep = TreeView_GetChild(tree, child);
  EXPECT_TRUE(TreeView_SelectItem(tree, deep));
  EXPECT_NE(TreeView_GetItemState(tree, child, TVIS_EXPANDED), 0u);
  // The parent is asked about the selection first (-450); then the closed branch opens with its
  // own pair, and the report of the new selection (-451) comes last.
  EXPECT_EQ(Events(), (std::vector<std::string>{"80:n-450", "80:n-454", "80:n-455", "80:n-451"}));
  EXPECT_EQ(TreeView_GetSelection(tree), deep);
  EXPECT_NE(TreeView_GetItemState(tree, deep, TVIS_SELECTED), 0u);

  // A refused selection change keeps the selection.
  gHeard.notifyAnswers[TVN_SELCHANGINGW] = 1;
  EXPECT_FALSE(TreeView_SelectItem(tree, b));
  EXPECT_EQ(TreeView_GetSelection(tree), deep);
  // Has to go before the deletion below, which moves the selection and would meet the same
  // refusal.
  gHeard.notifyAnswers.clear();

  // Deleting the selected branch: the parent hears of each item, parents first, and the
  // selection moves to the next sibling (here none: to the parent's next, the root's d).
  Events();
  EXPECT_TRUE(TreeView_DeleteItem(tree, child));
  EXPECT_EQ(Events(), (std::vector<std::string>{"80:n-458", "80:n-458", "80:n-450", "80:n-451"}));
  EXPECT_EQ(TreeView_GetSelection(tree), d);
  // Removing d1 takes d1x with it, so seven items become five.
  EXPECT_EQ(TreeView_GetCount(tree), 5u);
  TreeView_DeleteAllItems(tree);
  EXPECT_EQ(TreeView_GetCount(tree), 0u);
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
}

TEST_F(ControlsTest, TreeCheckBoxesAreStateImagesOneAndTwo) {
  HWND tree = Control(WC_TREEVIEWW, TVS_CHECKBOXES, 90, u"", RECT{0, 0, 200, 160});
  HTREEITEM first = Insert(tree, TVI_ROOT, TVI_LAST, u"first");
  HTREEITEM second = Insert(tree, TVI_ROOT, TVI_LAST, u"second");
  // The check is kept as a state image number inside the item's state bits, 1 for unchecked and 2
  // for checked. The check state is that number less one.
  EXPECT_EQ(TreeView_GetItemState(tree, first, TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  EXPECT_EQ(TreeView_GetCheckState(tree, first), 0u);
  Events();
  EXPECT_TRUE(TreeView_SetCheckState(tree, first, true));
  EXPECT_EQ(TreeView_GetCheckState(tree, first), 1u);
  // -417 asks the parent beforehand and -419 reports afterwards. A non-zero answer to the first
  // stops the change, as the next step shows.
  EXPECT_EQ(Events(), (std::vector<std::string>{"90:n-417", "90:n-419"}));
  gHeard.notifyAnswers[TVN_ITEMCHANGINGW] = 1;  // refused
  EXPECT_FALSE(TreeView_SetCheckState(tree, first, false));
  EXPECT_EQ(TreeView_GetCheckState(tree, first), 1u);
  gHeard.notifyAnswers.clear();

  // A click on the check box: NM_CLICK first (a non-zero answer keeps the state), then the
  // state steps.
  Events();
  EXPECT_TRUE(qs::platform::UserToggleTreeCheck(tree, second));
  EXPECT_EQ(TreeView_GetCheckState(tree, second), 1u);
  // NM_CLICK is -2. It comes ahead of the pair for the state change, which gives the parent a
  // chance to stop the toggle before the item is touched.
  EXPECT_EQ(Events(), (std::vector<std::string>{"90:n-2", "90:n-417", "90:n-419"}));
  gHeard.notifyAnswers[NM_CLICK] = 1;
  EXPECT_FALSE(qs::platform::UserToggleTreeCheck(tree, second));
  EXPECT_EQ(TreeView_GetCheckState(tree, second), 1u);
  gHeard.notifyAnswers.clear();
  // The mouse on the box of the second row (16 pixels a row, the box first) does the same;
  // on the label it selects instead.
  SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 20));
  EXPECT_EQ(TreeView_GetCheckState(tree, second), 0u);
  EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
  SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20));
  EXPECT_EQ(TreeView_GetSelection(tree), second);
  EXPECT_EQ(TreeView_GetCheckState(tree, second), 0u);
  SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);  // Space toggles the selected item
  EXPECT_EQ(TreeView_GetCheckState(tree, second), 1u);

  // Check boxes turned on after items were added (a tree made from a template) show them
  // unchecked.
  HWND plain = Control(WC_TREEVIEWW, 0, 91);
  HTREEITEM item = Insert(plain, TVI_ROOT, TVI_LAST, u"item");
  // State image 0 means that the item has no check box at all, which is not the same as unchecked.
  EXPECT_EQ(TreeView_GetItemState(plain, item, TVIS_STATEIMAGEMASK), 0u);
  const LONG style = GetWindowLongW(plain, GWL_STYLE);
  // The style is written first without and then with the bit, so that the second call is a real
  // change from off to on.
  SetWindowLongW(plain, GWL_STYLE, style & ~static_cast<LONG>(TVS_CHECKBOXES));
  SetWindowLongW(plain, GWL_STYLE, style | static_cast<LONG>(TVS_CHECKBOXES));
  // A result of 0 means state image 1, so the existing item was given an unchecked box when the
  // style came on.
  EXPECT_EQ(TreeView_GetCheckState(plain, item), 0u);
}

TEST_F(ControlsTest, ListViewItemsKeepStateDataAndTheMarkAsRowsComeAndGo) {
  struct Case {
    const char* name;
    DWORD style;
    LRESULT selectedAfter;  // items selected after selecting 1 and then 3
  };
  const Case cases[] = {{"multiple selection", LVS_REPORT, 2},
                        {"single selection", LVS_REPORT | LVS_SINGLESEL, 1}};
  int id = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = Control(WC_LISTVIEWW, c.style, ++id);
    for (int i = 0; i < 5; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = 100;  // past the end: appended
      item.pszText = const_cast<LPWSTR>(u"строка");
      // The data marks each row, 10 for the first up to 14, so that a row can be recognised after
      // others have gone and the indexes have moved.
      item.lParam = 10 + i;
      // The result is the real index, 0 to 4, and not the 100 that was asked for.
      EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
    }
    LVITEMW state{};
    // The mask says which bits the message may change and the state gives their new values. Here
    // both flags are switched on.
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), c.selectedAfter);
    // Focus moves to row 3 in either style, while the style decides whether row 1 stays selected.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_FOCUSED), 0);  // one focus
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 3);
    // A row removed above the mark moves it up; the mark's own row removed clears it.
    ASSERT_TRUE(SendMessageW(list, LVM_DELETEITEM, 0, 0));
    // The mark was on row 3; with row 0 gone the same row is number 2.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 2);
    LVITEMW read{};
    read.mask = LVIF_PARAM | LVIF_STATE;
    read.iItem = 2;
    read.stateMask = LVIS_SELECTED;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    // Data 13 shows that row 2 is the former row 3, and its selected state has moved along with
    // it.
    EXPECT_EQ(read.lParam, 13);
    EXPECT_EQ(read.state, LVIS_SELECTED);
    ASSERT_TRUE(SendMessageW(list, LVM_DELETEITEM, 2, 0));
    // -1 means no mark. It is not passed on to the row that takes over index 2.
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
  }
}

}  // namespace controls_test
