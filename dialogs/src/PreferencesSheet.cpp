/*
 * Runs the preferences property sheet over one settings object. The pages live on the stack for
 * the length of the call. Five of them get the settings pointer before the sheet opens, and the
 * dictionaries and code groups pages work on files of their own. The Show flags decide which pages
 * are added, and the AddPage calls fix their order.
 */
#include <common/StringTable.h>
#include <dialogs/PreferencesSheet.h>
#include <dialogs/PropPageAdvanced.h>
#include <dialogs/PropPageCodeGroups.h>
#include <dialogs/PropPageDictionaries.h>
#include <dialogs/PropPageGeneralSettings.h>
#include <dialogs/PropPageRedacting.h>
#include <dialogs/PropPageRedactingTypes.h>
#include <dialogs/PropertyPageMarkupSettings.h>
#include <platform/PropertySheet.h>

namespace {

constexpr std::uint32_t kIdsPreferencesTitle = 3134;

}  // namespace

// To show a single page, call this with false and then set that page's flag.
void PreferencesSheet::ShowAllPages(bool show) {
  ShowGeneral = ShowMarkup = ShowRedacting = ShowDictionaries = ShowExemptionCodes =
      ShowRedactingAreas = ShowAdvanced = show;
}

// True only when the sheet closes with IDOK. With no settings, or with every Show flag off, it
// returns false without opening a window.
bool PreferencesSheet::DoModal(HWND parent) {
  if (settings == nullptr) return false;
  // The pages outlive the sheet, which lets go of them as it goes.
  CPropPageGeneralSettings general;
  CPropertyPageMarkupSettings markup;
  CPropPageRedacting redacting;
  CPropPageRedactingTypes redactingAreas;
  CPropPageDictionaries dictionaries;
  CPropPageCodeGroups codeGroups;
  CPropPageAdvanced advanced;
  general.m_pSettings = settings;
  markup.m_pSettings = settings;
  redacting.m_pSettings = settings;
  redactingAreas.m_pSettings = settings;
  advanced.m_pSettings = settings;

  CPropertySheet sheet(LoadStringResource(kIdsPreferencesTitle), parent, 0);

  if (ShowGeneral) sheet.AddPage(&general);
  if (ShowMarkup) sheet.AddPage(&markup);
  if (ShowRedacting) sheet.AddPage(&redacting);
  if (ShowRedactingAreas) sheet.AddPage(&redactingAreas);
  // These two edit their files, not the settings, and save every change at once.
  if (ShowDictionaries) sheet.AddPage(&dictionaries);
  if (ShowExemptionCodes) sheet.AddPage(&codeGroups);
  if (ShowAdvanced) sheet.AddPage(&advanced);

  if (sheet.GetPageCount() == 0) return false;
  return sheet.DoModal() == IDOK;
}
