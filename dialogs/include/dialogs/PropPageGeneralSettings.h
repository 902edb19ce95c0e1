#pragma once
// The "General" page of the preferences sheet: how documents are processed (a new output
// document, removing used marks, log files, a summary document, codes required, text order,
// metadata) and the resolution of graphics converted to images.

#include <engine/RedactingSettings.h>
#include <platform/PropertySheet.h>

class CPropPageGeneralSettings : public CPropertyPage {
 public:
  CPropPageGeneralSettings();

  CRedactingSettings* m_pSettings = nullptr;

  // The resolutions offered, in list order.
  static constexpr int kResolutions[] = {150, 300, 400, 500, 600};

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

 private:
  int m_bCreateNewDocument = 0;
  int m_bDeleteAnnotations = 0;
  int m_bSaveLogFile = 0;
  int m_bSummarizeAnnotations = 0;
  int m_bRequireCodes = 0;
  int m_bProcessInOrder = 0;
  int m_bDeleteMetadata = 0;
};
