#include <shell/CommandHandlers.h>

#include <common/HostViews.h>
#include <common/StringTable.h>
#include <dialogs/PreferencesSheet.h>
#include <host/HostCalls.h>
#include <platform/AfxDialog.h>
#include <shell/DlgAbout.h>
#include <shell/PlugInMain.h>
#include <shell/Preferences.h>
#include <shell/QuillshadeApp.h>
#include <shell/Workflow.h>

#include "CommandSupport.h"

namespace {

constexpr std::uint32_t kIdsPreferenceFileFilter = 3085;

// The preferences sheet with all its pages over the current settings.
void ShowPreferencesSheet() {
  PreferencesSheet sheet;
  sheet.settings = &CurrentSettings();
  sheet.DoModal(CommandParentWindow());
}

}  // namespace

// The host's own command that shows or hides its comments panel.
void OnToggleComments(void*) { ExecuteHostMenuItem("ShowHideAnnotManager"); }
void OnWorkflow(void*) { ShowWorkflowDialog(); }
// The sheet's result does not matter: the last-used file is written either way.
void OnPreferences(void*) {
  ShowPreferencesSheet();
  SaveLastSettings();
}

// The manual opens in a window of its own with its bookmarks shown; a manual the host
// cannot open is said.
void OnOpenManual(void*) {
  const CString& manual = theApp.m_strManualFile;
  if (manual.empty()) return;
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName path =
      ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), manual.c_str(), nullptr);
  if (path == nullptr) return;
  GuardCommand([&] {
    PDDoc pdDoc = PDDocOpen(path, fileSys, nullptr, true);
    AVDoc view = nullptr;
    try {
      view = AVDocOpenFromPDDoc(pdDoc, nullptr);
    } catch (const HostError&) {
      PDDocRelease(pdDoc);
      throw;
    }
    PDDocRelease(pdDoc);  // the view holds it
    AVDocSetViewMode(view, PDUseBookmarks);
  });
  ASFileSysReleasePath(fileSys, path);
}
void OnMainHelp(void* clientData) { OnOpenManual(clientData); }
void OnSavePreferences(void*) {
  const CString filter = LoadStringResource(kIdsPreferenceFileFilter);
  CFileDialog dialog(FALSE, kPreferenceFileExtension, kPreferenceFileDefaultName,
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter.c_str());
  if (dialog.DoModal() != IDOK) return;
  // What was written where is said; a failure was said already.
  if (SavePreferencesFile(dialog.GetPathName()))
    AlertText("Preferences saved to " + dialog.GetPathName());
}

// The loaded settings are shown at once, so the user sees what the file held; the last-used
// file is written at the next close of "Preferences..." or at unload.
void OnLoadPreferences(void*) {
  const CString filter = LoadStringResource(kIdsPreferenceFileFilter);
  CFileDialog dialog(TRUE, nullptr, nullptr, 0, filter.c_str());
  if (dialog.DoModal() != IDOK) return;
  if (LoadPreferencesFile(dialog.GetPathName())) ShowPreferencesSheet();
}

void OnResetPreferencesItem(void*) { OnResetPreferences(); }

// No parent: the box stands on its own over the host.
void OnAbout(void*) {
  CDlgAbout dialog(nullptr);
  dialog.DoModal();
}
