#pragma once
// Plug-in tests run the real handshake in process (once per test program) and then call
// the host through the imported tables, exactly as the shipped plug-in does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <testsupport/TestFiles.h>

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

// A plug-in test whose user configuration folder (XDG_CONFIG_HOME: the protection key of
// stored passwords and the like) is a folder of the test's own, restored afterwards.
class PlugInTestWithOwnConfig : public PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    saved_ = hadConfig_ ? old : "";
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  TempFolder config_;

 private:
  std::string saved_;
  bool hadConfig_ = false;
};

}  // namespace qs::test
