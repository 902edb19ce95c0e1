#pragma once
// Driving modal dialogs in tests as a user would: each dialog shown takes the next step of a
// list (a nested dialog, opened by a step, takes the step after it); clicks and typed texts
// go through the controls. (The window layer's control header stays out of this one: tests
// of the grid include the grid's header, which declares some of the same names.)

#include <deque>
#include <functional>
#include <string>

#include <platform/Window.h>

namespace qs::test::dialogs {

class DialogSteps {
 public:
  DialogSteps();
  ~DialogSteps();
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;

  void Add(std::function<void(HWND)> step) { steps_.push_back(std::move(step)); }
  bool AllRan() const { return steps_.empty(); }

 private:
  std::deque<std::function<void(HWND)>> steps_;
};

// Clicks the button (a check box toggles) and handles what the click posted.
void Click(HWND dialog, int id);
// Types the text into the control, as the user does.
void SetText(HWND dialog, int id, const std::string& text);
std::string Text(HWND window);
// List boxes: the entries' texts and item data, the selection, a user's choice.
int ListCount(HWND list);
std::string ListText(HWND list, int index);
long ListData(HWND list, int index);
int ListSelection(HWND list);
void ListSelect(HWND list, int index);
// Sends the list's double click to its parent.
void ListDoubleClick(HWND dialog, int id);

}  // namespace qs::test::dialogs
