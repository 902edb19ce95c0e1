#pragma once
// "Exemption Code Details": one code and its description. OK trims both and refuses to close
// while either is empty.

#include <platform/AfxDialog.h>

class CDlgEditCodeDetails : public CDialog {
 public:
  explicit CDlgEditCodeDetails(HWND parent = nullptr);

  CString m_strDescription;  // UTF-8
  CString m_strCode;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
};
