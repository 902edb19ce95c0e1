#pragma once
// Plug-in tests run the real handshake in process (once per test program) and then call
// the host through the imported tables, exactly as the shipped plug-in does.

#include <gtest/gtest.h>

namespace qs::test {

// Loads the plug-in linked into this test program and runs its handshake and init, once.
void EnsurePlugInLoaded();

class PlugInTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsurePlugInLoaded(); }
};

}  // namespace qs::test
