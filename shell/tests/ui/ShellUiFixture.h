#pragma once
// The plug-in's menus, toolbar and tool are made by init, so each test loads the plug-in into
// a host of its own (of a chosen version, with or without its "Extensions" menu) and quits
// it at the end, as a host does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>

class ShellUi : public ::testing::Test {
 protected:
  void TearDown() override;
  // A fresh host of that major version runs the plug-in's handshake and init.
  void Load(ASInt16 major = 9, bool withExtensions = true);
  // The host quits: the plug-in unloads.
  void Quit();

  qs::test::OwnPlugInHost host_;
};

// The name of a host atom.
std::string AtomName(ASAtom atom);
// The named fixture of the engine's tests, opened by the host (the caller releases it).
PDDoc OpenEngineFixture(const char* name);
