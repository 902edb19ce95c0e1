/*
 * Plays queued steps into modal dialogs and reads their controls back. The constructor registers a
 * callback that gives a dialog's window to the step at the front of the queue; the destructor
 * unregisters it without restoring an earlier one. Clicks also pump waiting messages, so posted
 * work is done before the next check.
 */
#include "DialogDriving.h"

#include <gtest/gtest.h>

#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/Unicode.h>

namespace qs::test::dialogs {

DialogSteps::DialogSteps() {
  qs::platform::SetDialogDriver([this](HWND window) {
    if (steps_.empty()) return;  // left open: the headless loop closes it as Cancel
    // Taken off the queue before it runs, because a step may open a nested dialog that re-enters
    // this callback and must find the following step.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step(window);
  });
}

DialogSteps::~DialogSteps() { qs::platform::SetDialogDriver({}); }

void Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  // A failed assertion leaves just this helper; the calling test goes on.
  ASSERT_NE(button, nullptr) << "no control " << id;
  SendMessageW(button, BM_CLICK, 0, 0);
  qs::platform::PumpWaitingMessages();
}

void SetText(HWND dialog, int id, const std::string& text) {
  HWND control = GetDlgItem(dialog, id);
  ASSERT_NE(control, nullptr) << "no control " << id;
  qs::platform::UserSetText(control, qs::platform::Utf8ToUtf16(text).c_str());
}

std::string Text(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return qs::platform::Utf16ToUtf8(text);
}

int ListCount(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

std::string ListText(HWND list, int index) {
  const auto at = static_cast<WPARAM>(index);
  // The index must exist, or LB_ERR would be taken as a length.
  const auto length = static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, at, 0));
  std::u16string text(length + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, at, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return qs::platform::Utf16ToUtf8(text);
}

long ListData(HWND list, int index) {
  return static_cast<long>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int ListSelection(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

void ListSelect(HWND list, int index) { qs::platform::UserSelectItem(list, index); }

void ListDoubleClick(HWND dialog, int id) {
  // Sends the notification alone, so the list's selection stays as it was.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), LBN_DBLCLK),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  qs::platform::PumpWaitingMessages();
}

}  // namespace qs::test::dialogs
