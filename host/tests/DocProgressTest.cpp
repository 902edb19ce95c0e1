// The document progress monitor as a front end sees it: every call reaches its progress view,
// and once the user asked to stop, the monitor's next step and the host's cancel procedure
// stop the work. Without a view the monitor reports to no one and stops nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <host/ViewFrontEnd.h>

#include "runtime/HostImpl.h"

namespace impl = qs::host::impl;

namespace doc_progress_test {

// Writes each call down as one line of text in the order it arrives, so a whole run compares with
// a single list: setDuration(1000) becomes "duration 1000".
class RecordingView final : public qs::host::ProgressView {
 public:
  void Begin() override { calls.push_back("begin"); }
  void End() override { calls.push_back("end"); }
  void SetDuration(ASInt32 duration) override {
    calls.push_back("duration " + std::to_string(duration));
  }
  void SetValue(ASInt32 value) override { calls.push_back("value " + std::to_string(value)); }
  void SetText(const std::string& text) override { calls.push_back("text " + text); }
  // Not written to calls, so the number of times the host asks cannot change the recorded list.
  bool StopAsked() override { return stop; }

  std::vector<std::string> calls;
  bool stop = false;
};

class DocProgress : public ::testing::Test {
 protected:
  // The views are locals of the test bodies and are gone by now; unsetting the pointer, also after
  // a failed assertion, keeps the next test from reaching a dead one.
  void TearDown() override { qs::host::SetProgressView(nullptr); }

  static void Step(ASProgressMonitor monitor, void* data, ASInt32 value) {
    monitor->setCurrValue(value, data);
  }
  // A missing procedure counts as "not cancelled", so false does not tell it apart from one that
  // answers 0.
  static bool CancelAnswers() {
    void* data = nullptr;
    const ASCancelProc cancel = impl::AVAppGetCancelProc(&data);
    return cancel != nullptr && cancel(data) != 0;
  }
};

TEST_F(DocProgress, EveryCallReachesTheViewAndTheMonitorAnswersWhatItWasTold) {
  RecordingView view;
  qs::host::SetProgressView(&view);
  void* data = nullptr;
  ASProgressMonitor monitor = impl::AVAppGetDocProgressMonitor(&data);
  ASSERT_NE(nullptr, monitor);
  monitor->beginOperation(data);
  monitor->setDuration(1000, data);
  Step(monitor, data, 10);
  // The dash and the accented letter are UTF-8 here and must reach the view as the same bytes.
  ASText text = impl::ASTextFromEncoded("Redacting: 10 out of 1000 pages \xE2\x80\x94 caf\xC3\xA9",
                                        impl::ASScriptToHostEncoding(kASRomanScript));
  monitor->setText(text, data);
  impl::ASTextDestroy(text);
  EXPECT_EQ(1000, monitor->getDuration(data));
  EXPECT_EQ(10, monitor->getCurrValue(data));
  monitor->endOperation(data);
  // The two getters add no entry: five calls that change something, five lines.
  const std::vector<std::string> expected = {
      "begin", "duration 1000", "value 10",
      "text Redacting: 10 out of 1000 pages \xE2\x80\x94 caf\xC3\xA9", "end"};
  EXPECT_EQ(expected, view.calls);
  EXPECT_FALSE(CancelAnswers());
}

TEST_F(DocProgress, AStopAskedStopsTheNextStepAndAnswersTheCancelTest) {
  RecordingView view;
  void* data = nullptr;
  // Fetched before a view is set and used again after, so the monitor has to find the current view
  // at each step.
  ASProgressMonitor monitor = impl::AVAppGetDocProgressMonitor(&data);
  // No view: nothing stops.
  view.stop = true;
  EXPECT_NO_THROW(Step(monitor, data, 1));
  EXPECT_FALSE(CancelAnswers());
  qs::host::SetProgressView(&view);
  view.stop = false;
  EXPECT_NO_THROW(Step(monitor, data, 2));
  view.stop = true;
  // Asked before step 3, so the answer comes from the view's flag and not from an earlier throw.
  EXPECT_TRUE(CancelAnswers());
  try {
    Step(monitor, data, 3);
    ADD_FAILURE() << "the step after the stop went on";
  } catch (const HostError& e) {
    EXPECT_EQ(kASErrCancelled, e.Code());
    EXPECT_TRUE(IsOutOfMemoryOrCancel(e.Code()));
  }
}

}  // namespace doc_progress_test
