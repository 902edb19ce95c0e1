#pragma once
// "Select Page Range": the page range an operation works on (all pages, the current page or
// a typed range, with an odd or even subset), and with the show-code flag the exemption code
// given to new marks. Edits the settings record only on an OK that passes its checks.

#include <dialogs/PageRangeBlock.h>
#include <engine/RedactingSettings.h>
#include <platform/AfxDialog.h>

class CDlgSelectPageRange : public CDialog {
 public:
  explicit CDlgSelectPageRange(HWND parent = nullptr);

  CRedactingSettings* m_pSettings = nullptr;
  bool m_bBatch = false;
  bool m_bShowCode = false;
  CString m_strTitle;
  CString m_strDescription;
  CPageRangeBlock m_range;
  CString m_strExemptionCode;  // the code as typed, while open

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
