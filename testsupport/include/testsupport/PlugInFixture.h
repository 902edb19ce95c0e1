#pragma once
// Plug-in tests run the real handshake in process (once per test program) and then call
// the host through the imported tables, exactly as the shipped plug-in does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qs::host {
class PlugInHost;
}

namespace qs::test {

// Loads the plug-in linked into this test program and runs its handshake and init, once.
void EnsurePlugInLoaded();

// A host of the test's own, for tests of what the plug-in's init and unload do: Load runs the
// handshake and init in a new host (the host before quits first), Quit (or the destructor)
// unloads the plug-in. Not for programs that also use EnsurePlugInLoaded.
class OwnPlugInHost {
 public:
  OwnPlugInHost();
  ~OwnPlugInHost();
  OwnPlugInHost(const OwnPlugInHost&) = delete;
  OwnPlugInHost& operator=(const OwnPlugInHost&) = delete;
  // True when init ran; otherwise `error` says why.
  bool Load(std::string& error);
  void Quit();

 private:
  std::unique_ptr<qs::host::PlugInHost> host_;
};

class PlugInTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsurePlugInLoaded(); }
};

}  // namespace qs::test
