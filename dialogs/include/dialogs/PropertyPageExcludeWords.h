#pragma once
// "Exclude Words" (a modal dialog): words that the text-pattern markup never marks, one a
// line, with the switch that puts them to use; saved to and loaded from text files. The
// caller sets the words and the switch and reads them back after OK; Cancel leaves them.

#include <platform/AfxDialog.h>
#include <platform/Strings.h>

class CPropertyPageExcludeWords : public CDialog {
 public:
  explicit CPropertyPageExcludeWords(HWND parent = nullptr);

  CStringW m_strExcludeWords;  // one word a line (lines end in CR)
  bool m_bUseExcludeWords = false;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateEnabledStates();
  void SaveToText();
  void LoadFromText();
};
