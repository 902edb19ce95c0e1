#pragma once
// The notice that the host's protected mode keeps the plug-in from its settings and files,
// with the steps that turn the mode off.

#include <platform/AfxDialog.h>

class CDlgProtectedMode : public CDialog {
 public:
  explicit CDlgProtectedMode(HWND parent = nullptr);

  // The notice's eight pieces in order.
  static CStringW NoticeText();

  CStringW m_strNotice;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};
