// Guarded blocks around host calls: a raised host error ends in the innermost handler, with
// everything the block acquired released.
#include <gtest/gtest.h>

#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace host_exception_frame_test {

class HostExceptionFrame : public qs::test::PlugInTest {};

// Something acquired inside a block; counts the live ones.
struct Acquired {
  explicit Acquired(int& live) : live_(live) { ++live_; }
  ~Acquired() { --live_; }
  Acquired(const Acquired&) = delete;
  Acquired& operator=(const Acquired&) = delete;
  int& live_;
};

// The shape of every guarded operation: failure value set first, host calls in the try block,
// the handler releases and answers the failure value.
bool GuardedOperation(ASErrorCode toRaise, int& live, bool& pastTheRaise, ASErrorCode& handled) {
  bool result = false;
  try {
    Acquired page(live);
    if (toRaise != 0) ASRaise(toRaise);
    pastTheRaise = true;
    result = true;
  } catch (const HostError&) {
    handled = ASGetExceptionErrorCode();
    return false;
  }
  return result;
}

TEST_F(HostExceptionFrame, ErrorEndsInTheHandlerWithEverythingReleased) {
  int live = 0;
  bool past = false;
  ASErrorCode handled = 0;
  EXPECT_FALSE(GuardedOperation(kASErrFileRead, live, past, handled));
  EXPECT_FALSE(past);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(handled, kASErrFileRead);

  EXPECT_TRUE(GuardedOperation(0, live, past, handled));
  EXPECT_TRUE(past);
  EXPECT_EQ(live, 0);
}

TEST_F(HostExceptionFrame, ErrorsOfHostCallsReachThePlugInsHandler) {
  ASErrorCode code = 0;
  try {
    ASAtomGetString(0xFFF0);  // no such atom: the host raises
  } catch (const HostError& e) {
    code = e.Code();
  }
  EXPECT_EQ(code, kASErrBadParameter);
}

TEST_F(HostExceptionFrame, NestedBlocksAndReRaise) {
  int live = 0;
  bool outerContinued = false;
  ASErrorCode outerHandled = 0;
  try {
    Acquired outer(live);
    try {
      Acquired inner(live);
      ASRaise(kASErrGeneral);
    } catch (const HostError&) {
      EXPECT_EQ(live, 1);  // the inner block's acquisition is gone, the outer one stays
    }
    outerContinued = true;  // the inner handler caught it: the outer block goes on

    try {
      Acquired inner(live);
      ASRaise(kASErrCancelled);
    } catch (const HostError&) {
      ASRaise(ASGetExceptionErrorCode());  // handed on to the outer handler
    }
    ADD_FAILURE() << "the re-raise did not leave the outer block";
  } catch (const HostError&) {
    outerHandled = ASGetExceptionErrorCode();
  }
  EXPECT_TRUE(outerContinued);
  EXPECT_EQ(outerHandled, kASErrCancelled);
  EXPECT_EQ(live, 0);
}

}  // namespace host_exception_frame_test
