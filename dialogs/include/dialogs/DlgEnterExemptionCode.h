#pragma once
// "Exemption Code": the free-text prompt for one exemption code. Any text is accepted, an
// empty one included; the dictionary editor gives the code to the rows the user selected.

#include <platform/AfxDialog.h>

class CDlgEnterExemptionCode : public CDialog {
 public:
  explicit CDlgEnterExemptionCode(HWND parent = nullptr);

  CStringW m_strCode;  // shown at start, the entered code after OK

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};
