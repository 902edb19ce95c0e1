#pragma once
// The "Advanced" page of the preferences sheet: the host scripts run before and after
// redacting each document. A script the user changes here is the user's own and is armed;
// scripts that came from a file and are only looked at stay as they were.

#include <engine/RedactingSettings.h>
#include <platform/PropertySheet.h>

class CPropPageAdvanced : public CPropertyPage {
 public:
  CPropPageAdvanced();

  CRedactingSettings* m_pSettings = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateEnabledStates();

  int m_bRunBefore = 0;
  int m_bRunAfter = 0;
};
