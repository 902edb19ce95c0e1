// The view the window layer tells of its windows (platform/WindowView.h), with a fake view
// that records what it hears and what the model held at that moment.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <platform/WindowView.h>

namespace window_view_test {

constexpr int kEdit = 100;
constexpr int kCheck = 101;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
const std::array<DialogControlTemplate, 3> kControls = {{
    {"Edit", "IDC_EDIT", kEdit, "", 7, 7, 40, 14, kChild | WS_TABSTOP, 0, 0},
    {"Button", "IDC_CHECK", kCheck, "Check", 7, 25, 40, 10, kChild | BS_AUTOCHECKBOX, 0, 0},
    {"Button", "IDOK", IDOK, "OK", 7, 40, 50, 14, kChild | BS_DEFPUSHBUTTON, 0, 0},
}};
const DialogTemplate kTemplate = {"IDD_VIEW", 901,
                                  "View",     100,
                                  60,         "MS Shell Dlg",
                                  8,          WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE,
                                  0,          kControls};

INT_PTR EndOnOk(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return FALSE;
  EndDialog(dialog, IDOK);
  return TRUE;
}

std::string Text(HWND window) {
  char16_t text[64] = {};
  GetWindowTextW(window, text, 64);
  return qs::platform::Utf16ToUtf8(text);
}

// What the view heard, each with the model's state when it heard it.
struct Event {
  std::string what;  // "created", "destroyed", "changed"
  HWND window;
  UINT message;
  HWND named;  // the control a WM_COMMAND names
  bool visible;
  bool enabled;
  std::string text;
};

struct FakeView : qs::platform::WindowView {
  std::vector<Event> events;
  bool runs = true;  // whether RunModal runs the loop
  int posted = 0;
  bool reading = false;  // what the fake reads of the model is no change to hear of
  void Record(const char* what, HWND window, UINT message, HWND named) {
    if (reading) return;
    reading = true;
    events.push_back({what, window, message, named,
                      (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0,
                      IsWindowEnabled(window) != 0, Text(window)});
    reading = false;
  }
  void Created(HWND window) override { Record("created", window, 0, nullptr); }
  void Destroyed(HWND window) override { Record("destroyed", window, 0, nullptr); }
  void Changed(HWND window, UINT message, WPARAM, LPARAM lParam) override {
    Record("changed", window, message,
           message == WM_COMMAND ? reinterpret_cast<HWND>(lParam) : nullptr);
  }
  bool RunModal(HWND dialog, const qs::platform::PreTranslateHook& route) override {
    if (!runs) return false;
    // The user presses OK a while after the dialog appeared.
    PostMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    for (int turn = 0; turn < 10 && !qs::platform::DialogHasEnded(dialog); ++turn)
      qs::platform::PumpWaitingMessages(route);
    return true;
  }
  void Posted() override { ++posted; }
  // The person at the screen answers message boxes with `boxAnswer`.
  int boxAnswer = 0;
  std::vector<std::string> boxes;
  int ShowMessageBox(HWND, const std::string& text, const std::string&, UINT) override {
    boxes.push_back(text);
    return boxAnswer;
  }
  const Event* Last(const std::string& what, HWND window, UINT message = 0) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->what == what && it->window == window && (message == 0 || it->message == message))
        return &*it;
    return nullptr;
  }
};

struct WindowViewTest : ::testing::Test {
  FakeView view;
  void SetUp() override { qs::platform::SetWindowView(&view); }
  void TearDown() override {
    qs::platform::SetWindowView(nullptr);
    qs::platform::DestroyThreadWindows();
  }
};

TEST_F(WindowViewTest, HearsWindowsComeChangeAndGo) {
  HWND dialog = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, dialog);
  HWND edit = GetDlgItem(dialog, kEdit);
  HWND check = GetDlgItem(dialog, kCheck);
  HWND ok = GetDlgItem(dialog, IDOK);
  // Made parent first, then the controls in template order, each before it is shown; the
  // dialog is shown after its controls, and the view hears it with the style already set.
  std::vector<HWND> created;
  for (const Event& e : view.events) {
    if (e.what != "created") continue;
    created.push_back(e.window);
    EXPECT_FALSE(e.visible);
  }
  EXPECT_EQ((std::vector<HWND>{dialog, edit, check, ok}), created);
  ASSERT_NE(nullptr, view.Last("changed", dialog, WM_SHOWWINDOW));
  EXPECT_TRUE(view.Last("changed", dialog, WM_SHOWWINDOW)->visible);

  // Every change is heard after the model holds it.
  SetWindowTextW(ok, u"Go");
  ASSERT_NE(nullptr, view.Last("changed", ok, WM_SETTEXT));
  EXPECT_EQ("Go", view.Last("changed", ok, WM_SETTEXT)->text);
  EnableWindow(check, FALSE);
  EXPECT_FALSE(view.Last("changed", check, WM_ENABLE)->enabled);
  ShowWindow(check, SW_HIDE);
  EXPECT_FALSE(view.Last("changed", check, WM_SHOWWINDOW)->visible);
  // A change with no message of the control's own is named by the control's notification.
  view.events.clear();
  qs::platform::UserSetText(edit, u"typed");
  const Event* command = view.Last("changed", dialog, WM_COMMAND);
  ASSERT_NE(nullptr, command);
  EXPECT_EQ(edit, command->named);
  EXPECT_EQ("typed", Text(command->named));
  // Posted messages reach the view from other threads too.
  std::thread([&] { PostMessage(dialog, WM_APP, 0, 0); }).join();
  EXPECT_EQ(1, view.posted);

  // The children go before the dialog.
  view.events.clear();
  DestroyWindow(dialog);
  std::vector<HWND> destroyed;
  for (const Event& e : view.events)
    if (e.what == "destroyed") destroyed.push_back(e.window);
  EXPECT_EQ((std::vector<HWND>{edit, check, ok, dialog}), destroyed);
}

TEST_F(WindowViewTest, RunsTheModalLoopOrLeavesItToTheLayer) {
  // The view's loop waits for the user, who answers OK.
  EXPECT_EQ(IDOK, DialogBoxIndirectParamW(nullptr, &kTemplate, nullptr, &EndOnOk, 0));
  EXPECT_FALSE(qs::platform::DialogEndedUnanswered());
  // A view that does not run it: the headless rule, closed for want of an answer.
  view.runs = false;
  EXPECT_EQ(IDCANCEL, DialogBoxIndirectParamW(nullptr, &kTemplate, nullptr, &EndOnOk, 0));
  EXPECT_TRUE(qs::platform::DialogEndedUnanswered());
}

TEST_F(WindowViewTest, MessageBoxesGoToThePersonAtTheScreenOnlyWhenAsked) {
  qs::platform::ResetMessageBoxes();
  view.boxAnswer = IDNO;
  // Off (the start): answered as headless, the view shows nothing.
  EXPECT_EQ(IDYES, MessageBoxW(nullptr, u"Keep?", u"Q", MB_YESNO));
  EXPECT_TRUE(view.boxes.empty());
  qs::platform::SetMessageBoxesOnScreen(true);
  struct Case {
    UINT type;
    int scripted;  // 0: none
    int userSays;  // what the view answers (0: it shows none)
    int answer;
    bool shown;
  };
  const Case cases[] = {
      {MB_YESNO, 0, IDNO, IDNO, true},
      {MB_YESNO, IDYES, IDNO, IDYES, false},                // a scripted answer comes first
      {MB_OK, 0, IDNO, IDOK, true},                         // not one of its buttons: the default
      {MB_OKCANCEL | MB_DEFBUTTON2, 0, 0, IDCANCEL, true},  // the view showed none
  };
  for (const Case& c : cases) {
    view.boxes.clear();
    view.boxAnswer = c.userSays;
    if (c.scripted != 0) qs::platform::ScriptMessageBoxAnswer(c.scripted);
    EXPECT_EQ(c.answer, MessageBoxW(nullptr, u"Сохранить?", u"Q", c.type)) << c.type;
    EXPECT_EQ(c.shown, view.boxes == std::vector<std::string>{"Сохранить?"}) << c.type;
  }
  qs::platform::SetMessageBoxesOnScreen(false);
  // Every box is recorded, with the answer given.
  const auto boxes = qs::platform::TakeMessageBoxes();
  ASSERT_EQ(std::size(cases) + 1, boxes.size());
  EXPECT_EQ(IDNO, boxes[1].answer);
}

}  // namespace window_view_test
