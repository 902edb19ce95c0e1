#pragma once
// The "Redacting Areas" page of the preferences sheet: which kinds of marks (highlight,
// cross-out, underline, rectangle) serve as redacting areas.

#include <engine/RedactingSettings.h>
#include <platform/PropertySheet.h>

class CPropPageRedactingTypes : public CPropertyPage {
 public:
  CPropPageRedactingTypes();

  CRedactingSettings* m_pSettings = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  int m_bHighlight = 0;
  int m_bCrossout = 0;
  int m_bUnderline = 0;
  int m_bRectangle = 0;
};
