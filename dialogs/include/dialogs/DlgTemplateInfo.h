#pragma once
// "Redacting Template Info": a markup template's header. Read-only when a template is applied
// (only the repeat can change), editable when one is saved. Writes the header only on an OK
// whose numbers are whole numbers of at least 1.

#include <engine/MarkupTemplate.h>
#include <platform/AfxDialog.h>

class CDlgTemplateInfo : public CDialog {
 public:
  explicit CDlgTemplateInfo(HWND parent = nullptr);

  CMarkupTemplateInfo m_info;
  bool m_bReadOnly = false;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

 private:
  int m_pageCount = 1;
  int m_repeat = 1;
  CString m_description;
};
