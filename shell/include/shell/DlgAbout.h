#pragma once
// The about box: the plug-in's name, what it does, and its version with the build date.

#include <platform/AfxDialog.h>

class CDlgAbout : public CDialog {
 public:
  explicit CDlgAbout(HWND parent = nullptr);

  // "Version 1.9, Build date: <the compiler's date of the build> , 64-bit".
  static CString VersionText();

  CString m_strVersion;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};
