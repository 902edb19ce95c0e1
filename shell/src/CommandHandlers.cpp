#include <shell/CommandHandlers.h>

#include <host/HostCalls.h>
#include <shell/DlgAbout.h>
#include <shell/Preferences.h>

namespace {

void NotAvailable() { AVAlertNote(kCommandNotAvailableText); }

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
void OnWorkflow(void*) { NotAvailable(); }
void OnSaveTemplate(void*) { NotAvailable(); }
void OnRemoveAnnotations(void*) { NotAvailable(); }
void OnRemoveAttachments(void*) { NotAvailable(); }
void OnPrintRedactedPages(void*) { NotAvailable(); }
void OnBookmarkRedactedPages(void*) { NotAvailable(); }
void OnPreferences(void*) { NotAvailable(); }
void OnOpenManual(void*) { NotAvailable(); }
void OnMainHelp(void*) { NotAvailable(); }
void OnFlattenFormFields(void*) { NotAvailable(); }
void OnSummarizeAnnotations(void*) { NotAvailable(); }
void OnConvertToImage(void*) { NotAvailable(); }
void OnExportText(void*) { NotAvailable(); }
void OnNextMarkedPage(void*) { NotAvailable(); }
void OnPrevMarkedPage(void*) { NotAvailable(); }
void OnSavePreferences(void*) { NotAvailable(); }
void OnLoadPreferences(void*) { NotAvailable(); }

void OnResetPreferencesItem(void*) { OnResetPreferences(); }

// No parent: the box stands on its own over the host.
void OnAbout(void*) {
  CDlgAbout dialog(nullptr);
  dialog.DoModal();
}
