#include <shell/CommandHandlers.h>

#include <common/StringTable.h>
#include <dialogs/PreferencesSheet.h>
#include <host/HostCalls.h>
#include <platform/AfxDialog.h>
#include <shell/DlgAbout.h>
#include <shell/PlugInMain.h>
#include <shell/Preferences.h>
#include <shell/Workflow.h>

namespace {

void NotAvailable() { AVAlertNote(kCommandNotAvailableText); }

constexpr std::uint32_t kIdsPreferenceFileFilter = 3085;

HWND MainWindow() { return static_cast<HWND>(gHostMainWindow); }

// The preferences sheet with all its pages over the current settings.
void ShowPreferencesSheet() {
  PreferencesSheet sheet;
  sheet.settings = &CurrentSettings();
  sheet.DoModal(MainWindow());
}

}  // namespace

void OnMarkupFromDictionary(void*) { NotAvailable(); }
void OnMarkupTextPattern(void*) { NotAvailable(); }
void OnMarkupAllText(void*) { NotAvailable(); }
void OnMarkupAllImages(void*) { NotAvailable(); }
void OnMarkupWithTemplate(void*) { NotAvailable(); }
void OnToggleComments(void*) { NotAvailable(); }
void OnViewLogFile(void*) { NotAvailable(); }
void OnClearLogFile(void*) { NotAvailable(); }
void OnRedactMarkedContent(void*) { NotAvailable(); }
void OnWorkflow(void*) { ShowWorkflowDialog(); }
void OnSaveTemplate(void*) { NotAvailable(); }
void OnRemoveAnnotations(void*) { NotAvailable(); }
void OnRemoveAttachments(void*) { NotAvailable(); }
void OnPrintRedactedPages(void*) { NotAvailable(); }
void OnBookmarkRedactedPages(void*) { NotAvailable(); }
// The sheet's result does not matter: the last-used file is written either way.
void OnPreferences(void*) {
  ShowPreferencesSheet();
  SaveLastSettings();
}
void OnOpenManual(void*) { NotAvailable(); }
void OnMainHelp(void*) { NotAvailable(); }
void OnFlattenFormFields(void*) { NotAvailable(); }
void OnSummarizeAnnotations(void*) { NotAvailable(); }
void OnConvertToImage(void*) { NotAvailable(); }
void OnExportText(void*) { NotAvailable(); }
void OnNextMarkedPage(void*) { NotAvailable(); }
void OnPrevMarkedPage(void*) { NotAvailable(); }
void OnSavePreferences(void*) {
  const CString filter = LoadStringResource(kIdsPreferenceFileFilter);
  CFileDialog dialog(FALSE, kPreferenceFileExtension, kPreferenceFileDefaultName,
                     OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter.c_str());
  if (dialog.DoModal() != IDOK) return;
  SavePreferencesFile(dialog.GetPathName());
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
