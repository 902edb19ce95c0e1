#pragma once
// "Mark Up Text Patterns": which built-in patterns (or a custom expression) the text-pattern
// markup looks for, the exemption code of its marks, the font filter, direct redacting
// instead of marking, the adjustment of the mark boxes, the exclude words and the page range.
// Everything it and its nested dialogs change is held while it is open and written into the
// settings only by an OK that passes its checks.

#include <dialogs/PageRangeBlock.h>
#include <engine/FontStyleFilter.h>
#include <engine/RedactingSettings.h>
#include <platform/AfxDialog.h>
#include <platform/Gdi.h>

// The text of a font filter's label: "Not specified" for a filter that matches nothing, else
// the font name and the size it matches, trimmed.
CString& DescribeFontStyleFilter(CString& out, const CFontStyleFilter& filter);

class CDlgMarkupTextPattern : public CDialog {
 public:
  explicit CDlgMarkupTextPattern(HWND parent = nullptr);
  ~CDlgMarkupTextPattern() override;

  CRedactingSettings* m_pSettings = nullptr;
  bool m_bBatch = false;
  CPageRangeBlock m_range;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateEnabledStates();
  void EditFontFilter();
  void SetAdjustment();
  void EditExcludeWords();

  int m_checks[13] = {};  // the check boxes, in the order of kChecks
  CStringW m_customPattern;
  CStringW m_exemptionCode;
  CFontStyleFilter m_filter;
  CString m_filterText;
  ASFixedPoint m_offset{};
  ASFixedRect m_expand{};
  bool m_useExcludeWords = false;
  CStringW m_excludeWords;
  HFONT m_boldFont = nullptr;
};
