// The rule for tolerant guarded blocks: out-of-memory and cancel (the host's cancel class
// and the plug-in's own cancel text) pass through RethrowIfFatal; every other error may be
// handled where it is caught.
#include <gtest/gtest.h>

#include <common/HostErrors.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace host_errors_test {

class HostErrorsTest : public qs::test::PlugInTest {};

TEST_F(HostErrorsTest, OnlyOutOfMemoryAndCancelAreFatal) {
  struct Case {
    ASErrorCode code;
    bool fatal;
  };
  const Case cases[] = {
      {kASErrNoMemory, true},
      {kASErrCancelled, true},
      {kASErrClassCancelled | 0x42, true},
      {ProcessingCanceledError(), true},
      {kASErrBadParameter, false},
      {kASErrGeneral, false},
      {kASErrFileRead, false},  // the system class holds more than memory
      {kPDErrDamaged, false},
      {ASRegisterErrorString(1, "Some other error of the plug-in."), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(IsFatalHostError(c.code), c.fatal);
    const HostError error(c.code);
    if (c.fatal) {
      try {
        RethrowIfFatal(error);
        ADD_FAILURE() << "not raised again";
      } catch (const HostError& again) {
        EXPECT_EQ(again.Code(), c.code);
      }
    } else {
      EXPECT_NO_THROW(RethrowIfFatal(error));
    }
  }
}

}  // namespace host_errors_test
