#pragma once
// The execute procedures behind the "Redacting" menu, its submenus, the help and about items
// and the toolbar buttons. Each is a host execute procedure: its client data is not read.
//
// A command on a document runs CheckCommandAllowed first, then its dialog over the current
// settings, then one pass over the host's active document (wrapped, never closed) under the
// host's wait cursor, then an alert with the pass's summary or its failure. A host error
// inside a command ends it with the failure alert: nothing is shown as done that was not.

class CAcrobatDoc;

// The fixed texts of the commands.
constexpr const char* kFlattenFormFieldsQuestion =
    "This operation is going to flatten all form fields in the current document. Do you want "
    "to continue?";
constexpr const char* kNoRedactedPagesText = "This document does not have any redacted pages.";
constexpr const char* kPrintRedactedPagesQuestion =
    "Total number of redacted pages is %d.\nDo you want to print them now to a default printer?";
constexpr const char* kBookmarkRedactedPagesQuestion =
    "Total number of redacted pages is %d.\nDo you want to add bookmarks now?";
constexpr const char* kRedactedPageBookmarkTitle = "Redacted page %d";

// The common pre-check of the document commands: false, without a word, while the host is
// blocked; false with a note on a host older than 5 and when the active document's form may
// not be changed (also when there is no active document). Under a host that runs in a
// protected mode, the protected-mode notice is shown first unless the per-user profile value
// "ProtectedView" (section "Settings") is set; this host has no such mode.
bool CheckCommandAllowed();
// True when the page carries a valid redacting mark; false for a page the host cannot give.
bool PageHasRedactingMarkup(const CAcrobatDoc& doc, int pageIndex);

void OnMarkupFromDictionary(void* clientData);
void OnMarkupTextPattern(void* clientData);
void OnMarkupAllText(void* clientData);
void OnMarkupAllImages(void* clientData);
void OnMarkupWithTemplate(void* clientData);
void OnToggleComments(void* clientData);
void OnViewLogFile(void* clientData);
void OnClearLogFile(void* clientData);
void OnRedactMarkedContent(void* clientData);
void OnWorkflow(void* clientData);
void OnSaveTemplate(void* clientData);
void OnRemoveAnnotations(void* clientData);
void OnRemoveAttachments(void* clientData);
void OnPrintRedactedPages(void* clientData);
void OnBookmarkRedactedPages(void* clientData);
void OnPreferences(void* clientData);
void OnOpenManual(void* clientData);
void OnMainHelp(void* clientData);
void OnAbout(void* clientData);
void OnFlattenFormFields(void* clientData);
void OnSummarizeAnnotations(void* clientData);
void OnConvertToImage(void* clientData);
void OnExportText(void* clientData);
void OnNextMarkedPage(void* clientData);
void OnPrevMarkedPage(void* clientData);
// The preference files' menu items (the reset is Preferences.h's OnResetPreferences).
void OnSavePreferences(void* clientData);
void OnLoadPreferences(void* clientData);
void OnResetPreferencesItem(void* clientData);
