#pragma once
// "Redacting Preferences": the property sheet over a settings record, with any subset of its
// seven pages (General, Markup, Redacting, Redacting Areas, Dictionaries, Exemption Codes,
// Advanced). The settings pages write the record only when the sheet closes with OK; the
// Dictionaries and Exemption Codes pages save their files at every change.

#include <engine/RedactingSettings.h>
#include <platform/Window.h>

class PreferencesSheet {
 public:
  PreferencesSheet() = default;

  // Shows or hides all seven pages.
  void ShowAllPages(bool show);

  // Runs the sheet modally under the parent; true when it was closed with OK.
  bool DoModal(HWND parent);

  CRedactingSettings* settings = nullptr;
  bool ShowGeneral = true;
  bool ShowMarkup = true;
  bool ShowRedacting = true;
  bool ShowDictionaries = true;
  bool ShowExemptionCodes = true;
  bool ShowRedactingAreas = true;
  bool ShowAdvanced = true;
};
