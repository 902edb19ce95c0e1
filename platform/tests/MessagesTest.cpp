/*
 * Exercises the message queue from posting through peeking to dispatch. Queued messages and the
 * log of dispatched ones are shared by the tests, so the fixture empties both before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include <platform/Messages.h>

namespace messages_test {

std::vector<UINT> gSeen;

// Adding one tells the window's own answer from the 0 of a dispatch that reaches no window.
LRESULT Record(HWND, UINT message, WPARAM, LPARAM lParam) {
  gSeen.push_back(message);
  return lParam + 1;
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qs::platform::ClearMessageQueue();
    gSeen.clear();
  }
  void TearDown() override { qs::platform::ClearMessageQueue(); }
};

TEST_F(MessagesTest, PeekFiltersByWindowAndRangeAndKeepsTheRestInOrder) {
  HWND a = CreateMessageWindow(&Record);
  HWND b = CreateMessageWindow(&Record);
  ASSERT_TRUE(PostMessage(a, WM_KEYDOWN, 0, 0));
  ASSERT_TRUE(PostMessage(b, WM_PAINT, 0, 0));
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0));
  ASSERT_TRUE(PostMessage(a, WM_MOUSEMOVE, 0, 41));

  MSG msg{};
  // Without removal the message stays.
  ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(qs::platform::QueuedMessageCount(), 4u);

  // The mouse move was posted last, yet the range filter takes it from behind three others, which
  // must stay queued.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_EQ(DispatchMessage(&msg), 42);
  EXPECT_FALSE(PeekMessage(&msg, b, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));

  std::vector<UINT> order;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) order.push_back(msg.message);
  // What is left comes out in posting order, the thread's message included, and WM_PAINT keeps its
  // place.
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_PAINT, WM_USER}));
  // Peeking never calls the window procedure, so only the one dispatched message is logged.
  EXPECT_EQ(gSeen, std::vector<UINT>{WM_MOUSEMOVE});
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(MessagesTest, DestroyedWindowKeepsItsQueuedMessagesButGetsNoneDispatched) {
  HWND window = CreateMessageWindow(&Record);
  ASSERT_TRUE(PostMessage(window, WM_PAINT, 0, 0));
  ASSERT_TRUE(IsWindow(window));
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessage(window, WM_PAINT, 0, 0));

  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  // Record would have returned 0 + 1, so 0 shows that it was not called.
  EXPECT_EQ(DispatchMessage(&msg), 0);
  EXPECT_TRUE(gSeen.empty());
  // A new window never takes the handle of a destroyed one.
  HWND next = CreateMessageWindow(&Record);
  // Otherwise messages still queued for the old window could reach the new one.
  EXPECT_NE(next, window);
  DestroyWindow(next);
}

}  // namespace messages_test
