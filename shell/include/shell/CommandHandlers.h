#pragma once
// The execute procedures behind the "Redacting" menu, its submenus, the help and about items
// and the toolbar buttons. Each is a host execute procedure: its client data is not read.
//
// Built so far: OnAbout, and the preference-file reset (Preferences.h). Every other handler
// shows the note "This command is not available yet." until its command is written.

// The note of a command that is not written yet.
constexpr const char* kCommandNotAvailableText = "This command is not available yet.";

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
