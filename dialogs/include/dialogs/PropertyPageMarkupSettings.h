#pragma once
// The "Markup" page of the preferences sheet: the style, colour, subject and border width
// of the marks the markup passes add, matching across lines and refusing overlapping marks.

#include <dialogs/ColourPickerCB.h>
#include <engine/RedactingSettings.h>
#include <platform/PropertySheet.h>

class CPropertyPageMarkupSettings : public CPropertyPage {
 public:
  CPropertyPageMarkupSettings();

  CRedactingSettings* m_pSettings = nullptr;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void FocusCheckedStyle();

  CColourPickerCB m_colour;
  int m_nStyle = 0;  // 0 Highlight, 1 StrikeOut, 2 Underline, 3 Square
  CString m_strSubject;
  int m_bMatchAcrossLines = 0;
  int m_bNoOverlapping = 0;
};
