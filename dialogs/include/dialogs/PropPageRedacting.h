#pragma once
// The "Redacting" page of the preferences sheet: the character drawn in place of redacted
// text, the overlap rule, the fill of redacted images, form fields, the exemption codes
// written on redacted areas (font, size, colour, offset) and the stroke and fill of the
// redaction boxes.

#include <dialogs/ColourPickerCB.h>
#include <engine/RedactingSettings.h>
#include <platform/PropertySheet.h>

class CPropPageRedacting : public CPropertyPage {
 public:
  CPropPageRedacting();

  CRedactingSettings* m_pSettings = nullptr;

  // The offsets' up-down range, in points.
  static constexpr int kOffsetLimit = 1000;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void UpdateEnabledStates();

  CColourPickerCB m_codeColour;
  CColourPickerCB m_strokeColour;
  CColourPickerCB m_fillColour;
  CString m_strRedactingChar;
  int m_bUseBlank = 0;
  int m_bRedactFormFields = 0;
  int m_bAddCodes = 0;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  int m_bStrokeBoxes = 0;
  int m_bFillBoxes = 0;
};
