#include <dialogs/PreferencesSheet.h>

void PreferencesSheet::ShowAllPages(bool show) {
  ShowGeneral = ShowMarkup = ShowRedacting = ShowDictionaries = ShowExemptionCodes =
      ShowRedactingAreas = ShowAdvanced = show;
}

// The sheet's pages are being written; until then it shows nothing and answers Cancel.
bool PreferencesSheet::DoModal(HWND) { return false; }
