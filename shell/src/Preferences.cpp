#include <shell/Preferences.h>

#include <common/HostAlerts.h>
#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/StringTable.h>
#include <platform/Unicode.h>
#include <shell/QuillshadeApp.h>

namespace {

// Made at first use (the record needs the host's tables) and let go at unload, while the
// host can still take back the texts it holds.
CRedactingSettings*& SettingsSlot() {
  static CRedactingSettings* settings = nullptr;
  return settings;
}

}  // namespace

CRedactingSettings& CurrentSettings() {
  CRedactingSettings*& settings = SettingsSlot();
  if (settings == nullptr) settings = new CRedactingSettings;
  return *settings;
}

void ReleaseCurrentSettings() {
  delete SettingsSlot();
  SettingsSlot() = nullptr;
}

namespace {

void Alert(std::uint32_t number) {
  ShowHostNoteW(qs::platform::Utf8ToUtf16(LoadStringResource(number)));
}

}  // namespace

void LoadLastSettings() {
  CurrentSettings().SetDefaultColors();
  if (theApp.m_strSettingsFile.empty()) return;
  CabinetOwner cab(CabLoadFromFileA(theApp.m_strSettingsFile.c_str()));
  if (!cab) return;
  CurrentSettings().LoadFromCabGroup(kLastSettingsGroup, cab.get(), true);
}

void SaveLastSettings() {
  if (theApp.m_strSettingsFile.empty()) return;
  try {
    CabinetOwner cab(CabLoadFromFileA(theApp.m_strSettingsFile.c_str()));
    if (!cab) cab.reset(ASCabNew());
    if (!CurrentSettings().SaveToCabGroup(kLastSettingsGroup, cab.get())) return;
    CabSaveToFileA(theApp.m_strSettingsFile.c_str(), cab.get());
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
}

bool SavePreferencesFile(const CString& path) {
  bool saved = false;
  try {
    CabinetOwner cab(ASCabNew());
    saved = CurrentSettings().SaveToCabGroup(kPreferenceFileGroup, cab.get()) &&
            CabSaveToFileA(path.c_str(), cab.get());
  } catch (const HostError& e) {
    if (IsOutOfMemoryOrCancel(e.Code())) throw;
  }
  if (!saved) Alert(3086);
  return saved;
}

bool LoadPreferencesFile(const CString& path) {
  CabinetOwner cab(CabLoadFromFileA(path.c_str()));
  if (!cab) {
    Alert(3088);
    return false;
  }
  if (!CurrentSettings().LoadFromCabGroup(kPreferenceFileGroup, cab.get(), false)) {
    Alert(3087);
    return false;
  }
  return true;
}

void OnResetPreferences() {
  if (AVAlertConfirm("Do you want to reset all preferences to default values?"))
    CurrentSettings().SetDefaults();
}
