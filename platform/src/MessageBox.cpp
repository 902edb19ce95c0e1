/*
 * Settles the answer to each message box and keeps a record of it. A scripted answer comes first,
 * then the person at the screen if boxes may be shown and a window view exists, and otherwise the
 * default button stands. MessageBoxA converts its texts and goes through MessageBoxW, so both
 * leave the same kind of record. One mutex guards the script and the records.
 */
#include <platform/Dialog.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <platform/WindowView.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace {

std::mutex gMutex;
std::deque<int> gScript;
std::vector<qs::platform::MessageBoxRecord> gShown;
std::atomic<bool> gOnScreen{false};

std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    // An unknown type gets a single OK button, so the list is never empty and its first entry can
    // always be read.
    default:
      return {IDOK};
  }
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  qs::platform::MessageBoxRecord record;
  record.caption = caption != nullptr ? qs::platform::Utf16ToUtf8(caption) : "Error";
  record.text = text != nullptr ? qs::platform::Utf16ToUtf8(text) : "";
  record.type = type;
  const std::vector<int> buttons = Buttons(type);
  // The default-button bits hold a zero-based position: MB_YESNO with MB_DEFBUTTON2 gives 1, which
  // is IDNO. A position past the last button falls back to the first.
  const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  record.answer = buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
  bool scripted = false;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gScript.empty()) {
      const int answer = gScript.front();
      gScript.pop_front();
      scripted = true;
      // A scripted answer that is not one of this box's buttons is still used up, and the default
      // stays; the box is not shown either.
      for (int button : buttons) {
        if (button == answer) record.answer = answer;
      }
    }
  }
  // The person at the screen answers what no script does; the lock is not held while the
  // box is up (its loop runs the windows).
  qs::platform::WindowView* view = qs::platform::CurrentWindowView();
  if (!scripted && gOnScreen && view != nullptr) {
    const int answer = view->ShowMessageBox(owner, record.text, record.caption, type);
    // The view's answer counts only if the box has that button; otherwise the default stays.
    for (int button : buttons) {
      if (button == answer) record.answer = answer;
    }
  }
  std::lock_guard<std::mutex> lock(gMutex);
  gShown.push_back(record);
  return record.answer;
}

void qs::platform::SetMessageBoxesOnScreen(bool onScreen) { gOnScreen = onScreen; }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const CStringW wideText = qs::platform::Utf8ToUtf16(text != nullptr ? text : "");
  const CStringW wideCaption = qs::platform::Utf8ToUtf16(caption != nullptr ? caption : "");
  // A missing caption is passed on as null so that MessageBoxW puts in "Error"; an empty one stays
  // empty.
  return MessageBoxW(owner, wideText.c_str(), caption != nullptr ? wideCaption.c_str() : nullptr,
                     type);
}

void qs::platform::ScriptMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(gMutex);
  gScript.push_back(answer);
}

std::vector<qs::platform::MessageBoxRecord> qs::platform::TakeMessageBoxes() {
  std::lock_guard<std::mutex> lock(gMutex);
  std::vector<MessageBoxRecord> shown;
  // The swap hands over the records and empties the list under one lock, so no record is lost or
  // returned twice.
  shown.swap(gShown);
  return shown;
}

void qs::platform::ResetMessageBoxes() {
  std::lock_guard<std::mutex> lock(gMutex);
  gScript.clear();
  gShown.clear();
}
