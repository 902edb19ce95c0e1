#pragma once
// "Remove Annotations": the page range and the kinds of annotations the removal pass takes
// away (the kinds not listed are always removed). Writes the settings only on an OK that
// passes its checks.

#include <dialogs/PageRangeBlock.h>
#include <engine/RedactingSettings.h>
#include <platform/AfxDialog.h>

class CDlgRemoveAnnotations : public CDialog {
 public:
  explicit CDlgRemoveAnnotations(HWND parent = nullptr);

  CRedactingSettings* m_pSettings = nullptr;
  bool m_bBatch = false;
  CPageRangeBlock m_range;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The seven switches, in the order of the check boxes.
  int m_switches[7] = {};
};
