// String-table texts and their filling, the progress step with its cancel and message
// pumping, the progress operation, and the texts shown in host alerts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <common/HostAlerts.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <common/Progress.h>
#include <common/StringTable.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>

namespace messages_and_progress_test {

// Texts come back exactly as stored, with their outer blanks, unfilled conversions and UTF-8
// bytes. A number without a text is named in the result itself.
TEST(StringTable, LoadsTextsAndNamesMissingNumbers) {
  EXPECT_EQ(LoadStringResource(3094), "Redacting");
  EXPECT_EQ(LoadStringResource(3241), "\"Review and Redact\" Workflow...");
  EXPECT_EQ(LoadStringResource(3235), "Font size: %3.1f \xC2\xB1 %3.1f pt");
  EXPECT_EQ(LoadStringResource(3124), " Exemption Code ");
  EXPECT_EQ(LoadStringResource(3172), "Converting content to image: %d out of %d pages ");
  EXPECT_EQ(LoadStringResource(65000), "Application Error: 65000");
  // The missing number is printed as a signed 32-bit value, so 0xFFFFFFFF reads -1.
  EXPECT_EQ(LoadStringResource(0xFFFFFFFFu), "Application Error: -1");
}

// Values are used up from left to right, one for each conversion, and may be texts or integers in
// any mix. With {1} for "%d.%d" the first becomes 1 and the second stays as written. An inserted
// text is not scanned again, so a "%d" inside it does not consume the next value.
TEST(StringTable, FillsConversionsInOrderWithTextsAndNumbers) {
  const struct {
    CString filled;
    const char* expected;
  } cases[] = {
      {LoadStringFilled(3181, {1, 7}), "Document PDF version: 1.7"},
      {LoadStringFilled(3181, {1}), "Document PDF version: 1.%d"},  // no value: as written
      {LoadStringFilled(3181, {}), "Document PDF version: %d.%d"},
      {LoadStringFilled(3182, {"100% %d sure"}), "Document title: 100% %d sure"},  // not re-read
      {LoadStringFilled(3189, {CString("4294967296"), std::int64_t{-5}}),
       "Processing page range: 4294967296 to -5"},
      {LoadStringFilled(3216, {"00:00:05", 2, 30, 0, 1}),
       "Processing time: 00:00:05\nNumber of pages processed: 2\nNumber of characters "
       "redacted: 30\nNumber of images redacted: 0\nNumber of form fields deleted: 1\n"},
      {LoadStringFilled(3235, {1, 2}), "Font size: %3.1f \xC2\xB1 %3.1f pt"},     // %f stays
      {LoadStringFilled(3180, {7, 8}), "Total number pages in the document: 7"},  // extra: unused
  };
  for (const auto& c : cases) EXPECT_EQ(c.filled, c.expected);
}

// Records what the window procedure receives.
std::vector<UINT> gDispatched;
// A window procedure gets no pointer to the fixture here, so it records into a vector at namespace
// level, which SetUp empties for each test.
LRESULT RecordingProc(HWND, UINT message, WPARAM, LPARAM) {
  gDispatched.push_back(message);
  return 0;
}

// Serves as client data for both the value procedure and the cancel procedure, so a test sets
// `cancel` and reads `values` on the same object.
struct ProgressRecord {
  std::vector<ASInt32> values;
  bool cancel = false;
};
void RecordValue(ASInt32 value, void* clientData) {
  static_cast<ProgressRecord*>(clientData)->values.push_back(value);
}
ASBool AskCancel(void* clientData) { return static_cast<ProgressRecord*>(clientData)->cancel; }

class ProgressTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // The message queue is shared by the tests on this thread. Messages left over from an earlier
    // test would upset the exact counts below.
    qs::platform::ClearMessageQueue();
    gDispatched.clear();
    window = CreateMessageWindow(&RecordingProc);
    // Only the value procedure is filled in, so the steps in these tests also run against a
    // monitor whose other procedures are null.
    monitor.setCurrValue = &RecordValue;
  }
  void TearDown() override {
    DestroyWindow(window);
    qs::platform::ClearMessageQueue();
  }
  // A failed assertion leaves only this helper, not the calling test, so the counts checked
  // afterwards would fail as well.
  void Post(UINT message, int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(PostMessage(window, message, 0, 0));
  }
  size_t Dispatched(UINT message) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (UINT m : gDispatched) n += m == message;
    return n;
  }

  HWND window = nullptr;
  ASProgressMonitorRec monitor{
      sizeof(ASProgressMonitorRec), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  ProgressRecord record;
};

TEST_F(ProgressTest, StepSetsTheValueAndDispatchesAtMostElevenPaintAndMouseMessages) {
  Post(WM_PAINT, 30);
  Post(WM_KEYDOWN, 2);
  Post(WM_MOUSEMOVE, 5);
  Post(WM_LBUTTONDOWN, 10);
  // Paint and mouse messages have separate limits of 11, and the two kinds of mouse message share
  // one. Of 30 paints 19 remain, and of 5 + 10 mouse messages 4 remain. The 2 key messages are not
  // touched, which leaves 25 in the queue.
  SetProgressValue(&monitor, 7, &record);
  EXPECT_EQ(record.values, std::vector<ASInt32>{7});
  EXPECT_EQ(Dispatched(WM_PAINT), 11u);
  EXPECT_EQ(Dispatched(WM_MOUSEMOVE) + Dispatched(WM_LBUTTONDOWN), 11u);
  EXPECT_EQ(Dispatched(WM_KEYDOWN), 0u);  // keyboard messages stay queued
  EXPECT_EQ(qs::platform::QueuedMessageCount(), 19u + 2u + 4u);

  // A monitor without a value procedure still pumps; no monitor does nothing at all.
  monitor.setCurrValue = nullptr;
  SetProgressValue(&monitor, 8, &record);
  // The second step takes 11 of the 19 paints left, making 22 and leaving 8 queued. The call
  // without a monitor could therefore have dispatched more, and the unchanged count shows that it
  // did not.
  EXPECT_EQ(Dispatched(WM_PAINT), 22u);
  SetProgressValueCheckCancel(nullptr, 9, &record, &AskCancel, &record);
  EXPECT_EQ(Dispatched(WM_PAINT), 22u);
  EXPECT_EQ(record.values, std::vector<ASInt32>{7});
}

TEST_F(ProgressTest, CancelReachesTheCallersHandlerWithItsText) {
  Post(WM_PAINT, 3);
  record.cancel = true;
  std::string seen;
  try {
    // The order inside the step matters: the value is set, then the cancel is asked, and only then
    // are messages pumped. A cancel raises between the last two, so the three paints stay queued.
    SetProgressValueCheckCancel(&monitor, 4, &record, &AskCancel, &record);
    ADD_FAILURE() << "the cancel did not raise";
  } catch (const HostError& e) {
    char text[128];
    // The text is copied into a string declared outside the handler, because the buffer ends with
    // the catch block.
    seen = ASGetErrorString(e.Code(), text, sizeof text);
    // No tolerant guarded block may swallow it.
    EXPECT_TRUE(IsFatalHostError(e.Code()));
    // The cancel counts as fatal, so a block that catches host errors and carries on must pass it
    // up through RethrowIfFatal. Otherwise the work would continue after the user stopped it.
    EXPECT_THROW(RethrowIfFatal(e), HostError);
  }
  EXPECT_EQ(seen, "Processing has been canceled by user.");
  EXPECT_EQ(record.values, std::vector<ASInt32>{4});  // the value was set first
  EXPECT_TRUE(gDispatched.empty());                   // nothing was pumped
  record.cancel = false;
  SetProgressValueCheckCancel(&monitor, 5, &record, &AskCancel, &record);
  // These are the three paints posted at the start, still waiting after the cancelled step.
  EXPECT_EQ(Dispatched(WM_PAINT), 3u);
}

// The limit means that a window which keeps posting messages cannot hold the caller in the pump
// forever. Of 1500 messages 1000 are handled and 500 wait for the next call.
TEST_F(ProgressTest, PumpHandlesAtMostAThousandMessages) {
  Post(WM_USER, 1500);
  PumpWindowMessages();
  EXPECT_EQ(gDispatched.size(), 1000u);
  EXPECT_EQ(qs::platform::QueuedMessageCount(), 500u);
}

// Three messages are queued: one for a window that is then destroyed, one for the thread with no
// window, and one for the live window.
TEST_F(ProgressTest, PumpDropsMessagesOfGoneWindowsAndOfTheThread) {
  HWND gone = CreateMessageWindow(&RecordingProc);
  ASSERT_TRUE(PostMessage(gone, WM_PAINT, 0, 0));
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0));
  Post(WM_CHAR, 1);
  DestroyWindow(gone);
  PumpWindowMessages(window);  // only this window's message
  EXPECT_EQ(gDispatched, std::vector<UINT>{WM_CHAR});
  EXPECT_EQ(qs::platform::QueuedMessageCount(), 2u);
  // Without a window argument the pump takes the remaining two off the queue too. Neither has a
  // window procedure to go to, so the queue empties while the record stays the same.
  PumpWindowMessages();
  EXPECT_EQ(gDispatched, std::vector<UINT>{WM_CHAR});
  EXPECT_EQ(qs::platform::QueuedMessageCount(), 0u);
}

// Every call a monitor receives, in order.
std::vector<std::string> gMonitorCalls;
// The members are filled by position, so the procedures must stay in the order of the record. The
// lambdas capture nothing, which lets them convert to plain function pointers, and they therefore
// write to the vector above.
ASProgressMonitorRec RecordingMonitor() {
  return {sizeof(ASProgressMonitorRec),
          [](void*) { gMonitorCalls.push_back("begin"); },
          [](void*) { gMonitorCalls.push_back("end"); },
          [](ASInt32 n, void*) { gMonitorCalls.push_back("duration " + std::to_string(n)); },
          [](ASInt32 n, void*) { gMonitorCalls.push_back("value " + std::to_string(n)); },
          nullptr,
          nullptr,
          [](ASText text, void*) {
            gMonitorCalls.push_back(std::string("text ") + HostTextToNarrow(text));
          }};
}

// Begin reports the start, the duration and the text in that order. Steps outside a running
// operation leave no trace, a second End does nothing, and the same object can begin again after
// its end.
TEST_F(ProgressTest, AnOperationBeginsStepsAndEndsOnce) {
  gMonitorCalls.clear();
  ASProgressMonitorRec recording = RecordingMonitor();
  ASProgressMonitorRec bare{
      sizeof(ASProgressMonitorRec), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  Post(WM_PAINT, 2);
  {
    CProgressOperation progress;
    progress.SetValue(1);  // not begun: nothing
    progress.Begin(&recording, nullptr, 4, "Working...");
    progress.SetValue(2);
    progress.SetText("caf\xC3\xA9: 2 out of 4");
    progress.End();
    progress.End();
    progress.SetText("after the end");
    // This operation is left running on purpose: the final "end" in the list comes from the
    // destructor.
    progress.Begin(&recording, nullptr, 1, "Again");
  }  // a running operation ends with its owner
  EXPECT_EQ(gMonitorCalls,
            (std::vector<std::string>{"begin", "duration 4", "text Working...", "value 2",
                                      "text caf\xC3\xA9: 2 out of 4", "end", "begin", "duration 1",
                                      "text Again", "end"}));
  EXPECT_EQ(Dispatched(WM_PAINT), 2u);  // a step lets the windows catch up

  CProgressOperation none;
  none.Begin(nullptr, nullptr, 3, "No monitor");
  // Without a monitor the operation never starts, so later calls on it would do nothing.
  EXPECT_FALSE(none.Running());
  CProgressOperation withoutProcedures;
  withoutProcedures.Begin(&bare, nullptr, 3, "Bare");
  // A monitor whose procedures are all null still counts as running. Each procedure is checked on
  // its own before it is called.
  EXPECT_TRUE(withoutProcedures.Running());
  withoutProcedures.SetValue(1);
  withoutProcedures.SetText("nothing to call");
  withoutProcedures.End();
  // The count is still the 10 calls of the first block, so neither of the last two operations
  // reached the recording monitor.
  EXPECT_EQ(gMonitorCalls.size(), 10u);
}

class HostAlertsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // Recorded alerts outlive a single test, so they are cleared before as well as after.
    qs::host::ClearRecordedAlerts();
  }
  void TearDown() override { qs::host::ClearRecordedAlerts(); }
  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& alert : qs::host::RecordedAlerts()) texts.push_back(alert.text);
    return texts;
  }
};

TEST_F(HostAlertsTest, NotesShowEveryCharacter) {
  // "é" has a PDFDocEncoding code but is not host text as one byte: the note must still
  // show it.
  ShowHostNoteW(u"caf\u00E9 \U0001F600");
  // The recorded text is UTF-8: é becomes C3 A9, and the surrogate pair for U+1F600 becomes one
  // four-byte sequence.
  EXPECT_EQ(Texts(), std::vector<std::string>{"caf\xC3\xA9 \xF0\x9F\x98\x80"});

  ASInt32 length = 0;
  // A text that PDFDocEncoding can express is stored with one byte per character, so é is the
  // single byte E9. The length comes back separately because the other form, UTF-16, may contain
  // zero bytes.
  HostMemory<char> doc(MakePdfTextCopyW(u"caf\u00E9", length));
  EXPECT_EQ(std::string(doc.get(), length), "caf\xE9");
  HostMemory<char> utf16(MakePdfTextCopyW(u"\u2192", length));
  // The arrow has no PDFDocEncoding code, so the whole text switches to big-endian UTF-16: the
  // mark FE FF, then 21 92 for U+2192.
  EXPECT_EQ(std::string(utf16.get(), length), "\xFE\xFF\x21\x92");
}

// Five lines with a limit of 3 show three lines and a dotted one. With a limit of 5 all of them
// fit, so no dots follow. The call with an empty list shows no alert, which is why three calls
// leave only two texts.
TEST_F(HostAlertsTest, ListAlertShowsTheFirstLinesAndMarksTheRest) {
  const CStringArray lines{"one", "two", "three", "four", "five"};
  ShowListAlert("Title", lines, 3);
  ShowListAlert("Title", lines, 5);
  ShowListAlert("Title", {}, 5);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Title\none\ntwo\nthree\n.................",
                         "Title\none\ntwo\nthree\nfour\nfive\n",
                     }));
}

}  // namespace messages_and_progress_test
