#pragma once
// "Font Style Filter": limits a text search to a font name, a font size within a tolerance,
// or both. The caller copies a filter in before DoModal and copies it out after OK.

#include <engine/FontStyleFilter.h>
#include <platform/AfxDialog.h>

class CDlgFontStyleFilter : public CDialog {
 public:
  explicit CDlgFontStyleFilter(HWND parent = nullptr);

  CFontStyleFilter m_filter;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateEnabledStates();

  double m_tolerance = 0.0;
};
