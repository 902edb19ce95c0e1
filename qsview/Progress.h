#pragma once
// Long work on the screen: the host's document progress monitor drives the window's progress
// strip (the step's text, a bar and Cancel), and the window stays drawn because each progress
// call lets the screen catch up (at most every few hundredths of a second). While work goes
// on, the window's callbacks other than painting are held back, so nothing the user does
// runs a second command inside the first; Cancel (or Escape, or closing the window) asks the
// work to stop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <host/ViewFrontEnd.h>
#include <platform/GtkModule.h>

namespace qs::view {

class ProgressStrip final : public qs::host::ProgressView {
 public:
  // The window to show the strip in; until then the progress calls go nowhere.
  void Attach(const qs::platform::GtkViewTable* gtk, void* window);
  // Told once each time the strip appears, once it was drawn with the work's text (a script
  // prints where Cancel is): told again at the next picture while it answers false (the
  // window has not placed the strip yet).
  void OnShown(std::function<bool()> shown) { shown_ = std::move(shown); }
  // Told each time the work shows a step of another kind: a text that differs from the last
  // one told in more than its numbers ("Redacting: 12 out of 236 pages" is the step of
  // "Redacting: 11 out of 236 pages"; "Redacting: writing the log" is another), so that a
  // script sees where long work is without a line for each page.
  void OnStep(std::function<void(const std::string&)> step) { step_ = std::move(step); }

  // True while work is going on.
  bool Busy() const { return depth_ > 0; }
  // How many times work began (the strip was taken by it): a strip shown for something else
  // before is shown again after.
  int Begins() const { return begins_; }
  // What the strip says.
  const std::string& Text() const { return text_; }
  // After a command: hides a strip that work left up when it failed before ending it.
  void Reset();
  // The user's request to stop, by another way than the Cancel button.
  void Stop() { stopped_ = true; }

  // The window's callbacks, held back while work goes on (painting aside); what `inner`
  // names stays the caller's and must outlive the window.
  qs::platform::GtkAppCallbacks Guard(const qs::platform::GtkAppCallbacks& inner);

  // ---- ProgressView ------------------------------------------------------------------
  void Begin() override;
  void End() override;
  void SetDuration(ASInt32 duration) override;
  void SetValue(ASInt32 value) override;
  void SetText(const std::string& text) override;
  bool StopAsked() override;

 private:
  // Shows the bar as it is now and lets the screen catch up (for at most `settle`
  // milliseconds), unless it did so a moment ago (`always`: whatever the time).
  static constexpr int kSettleMilliseconds = 15;
  void Show(bool always, int settle = kSettleMilliseconds);

  const qs::platform::GtkViewTable* gtk_ = nullptr;
  void* window_ = nullptr;
  qs::platform::GtkAppCallbacks inner_{};
  std::function<bool()> shown_;
  std::function<void(const std::string&)> step_;
  std::string stepKind_;  // the step's text shown last, its digits left out
  int depth_ = 0;
  int begins_ = 0;
  ASInt32 duration_ = 0;
  ASInt32 value_ = 0;
  std::string text_;
  bool textChanged_ = false;
  bool stopped_ = false;
  bool announce_ = false;  // the strip appeared and was not yet announced
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace qs::view
