#include <dialogs/PreferencesDialogs.h>
#include <dialogs/PreferencesSheet.h>
#include <platform/DialogRegistry.h>
#include <resources/DialogTemplates.h>

namespace {

// The sheet as a dialog object: its own settings record and page choice; DoModal runs the
// sheet (the dialog the driver is given is the sheet itself).
class CPreferencesSheetDialog : public CDialog {
 public:
  CPreferencesSheetDialog(HWND owner, int onlyPage)
      : CDialog(FindDialogTemplate(onlyPage != 0 ? onlyPage : IDD_PREF_GENERAL), owner) {
    // The colours the plug-in starts with, as the last-used settings give them.
    m_settings.SetDefaultColors();
    m_request.settings = &m_settings;
    if (onlyPage == 0) return;
    m_request.ShowAllPages(false);
    m_request.ShowGeneral = onlyPage == IDD_PREF_GENERAL;
    m_request.ShowMarkup = onlyPage == IDD_PREF_MARKUP;
    m_request.ShowRedacting = onlyPage == IDD_PREF_REDACTING;
    m_request.ShowRedactingAreas = onlyPage == IDD_PREF_REDACTING_AREAS;
    m_request.ShowAdvanced = onlyPage == IDD_PREF_ADVANCED;
  }

  INT_PTR DoModal() override { return m_request.DoModal(m_parent) ? IDOK : IDCANCEL; }

 private:
  CRedactingSettings m_settings;
  PreferencesSheet m_request;
};

constexpr struct {
  const char* name;
  int page;
} kSheets[] = {
    {"IDD_PREFERENCES", 0},
    {"IDD_PREF_GENERAL", IDD_PREF_GENERAL},
    {"IDD_PREF_MARKUP", IDD_PREF_MARKUP},
    {"IDD_PREF_REDACTING", IDD_PREF_REDACTING},
    {"IDD_PREF_REDACTING_AREAS", IDD_PREF_REDACTING_AREAS},
    {"IDD_PREF_ADVANCED", IDD_PREF_ADVANCED},
};

}  // namespace

void RegisterPreferencesDialogs() {
  for (const auto& sheet : kSheets) {
    const int page = sheet.page;
    qs::platform::RegisterDialogMaker(sheet.name, [page](HWND owner) {
      return std::make_unique<CPreferencesSheetDialog>(owner, page);
    });
  }
}

void UnregisterPreferencesDialogs() {
  for (const auto& sheet : kSheets) qs::platform::UnregisterDialogMaker(sheet.name);
}
