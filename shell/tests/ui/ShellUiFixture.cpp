/*
 * Loads and unloads the plug-in in a test host, resets host-wide state after each test, and opens
 * engine fixtures.
 */
#include "ShellUiFixture.h"

void ShellUi::Load(ASInt16 major, bool withExtensions) {
  // Lets a test call this again with another version.
  Quit();
  qs::host::SetHostVersion(major, 0);
  if (!withExtensions) {
    // Must precede loading, since init builds the menus.
    ASSERT_TRUE(qs::host::RemoveHostMenu("Extensions"));
  }
  std::string error;
  ASSERT_TRUE(host_.Load(error)) << error;
}

void ShellUi::Quit() { host_.Quit(); }

void ShellUi::TearDown() {
  Quit();
  qs::host::SetAppBlocked(false);
  qs::host::ResetAppSettings();
}

std::string AtomName(ASAtom atom) { return ASAtomGetString(atom); }

PDDoc OpenEngineFixture(const char* name) {
  const std::string path = std::string(QS_SOURCE_DIR) + "/engine/tests/data/" + name;
  ASPathName pathName = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"),
                                                path.c_str(), nullptr);
  PDDoc doc = PDDocOpen(pathName, ASGetDefaultFileSys(), nullptr, true);
  // The returned document no longer needs the path.
  ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
  return doc;
}
