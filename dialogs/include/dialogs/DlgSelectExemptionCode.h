#pragma once
// "Redacting Tool - Exemption Codes": the modeless palette beside the document while the
// area-drawing tool is active. The user picks a group and a code of the per-user
// exemption-code file; every box the tool draws carries that code. The palette remembers,
// in the profile section "ExemptionCodes", the last group ("Group"), the last code of each
// group (a value named by the group's title) and its position ("XPos", "YPos"); it keeps a
// history of the last eleven codes picked while it is open.
//
// SelectExemptionCodeSheet shows codes the other way: a modal sheet "Exemption Codes" with
// one CPropPageCodes page per group name.

#include <memory>
#include <vector>

#include <dialogs/ExemptionCode.h>
#include <platform/AfxDialog.h>
#include <platform/Controls.h>
#include <platform/PropertySheet.h>

class CDlgSelectExemptionCode : public CDialog {
 public:
  explicit CDlgSelectExemptionCode(HWND parent = nullptr);
  ~CDlgSelectExemptionCode() override;

  // Makes the modeless window under the parent given at construction.
  BOOL Create();
  // The selected code, a line break and its description, trimmed ("" with no code selected;
  // the default when that text is empty).
  CString GetSelectedCode(const CString& defaultText) const;
  // "Add redacting areas to every page starting from the current one".
  bool IsAddToEveryPage() const;

  // How many items a history list holds at most.
  static constexpr int kHistorySize = 11;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void LoadGroups();
  void OnGroupChange();
  void OnCodeChange();
  void OnHistoryPick();
  // Writes "Group", "XPos" and "YPos" and lets the groups go (the window is going).
  void SaveState();

  std::vector<std::unique_ptr<CExemptionCode>> m_groups;  // the group list's item data
  HFONT m_font = nullptr;                                 // the instruction's bold font
};

// A page of the code selection sheet: the tree of its node's codes under the description.
class CPropPageCodes : public CPropertyPage {
 public:
  CPropPageCodes();
  // Makes m_strTitle the tab's title (before the sheet is shown).
  void ApplyTitle();

  CString m_strFile;  // the text the sheet gives
  CExemptionCode m_code;
  CString m_strTitle;  // the tab's title
  CString m_strDescription;

 protected:
  BOOL OnInitDialog() override;

 private:
  void InsertNode(HWND tree, HTREEITEM parent, CExemptionCode& node);

  DialogTemplate m_titled{};  // the template with the title as its caption
};

// The sheet "Exemption Codes" with a page per group name, each given the current code text;
// true when it was closed with OK.
bool SelectExemptionCodeSheet(const CString& currentCode, HWND parent,
                              const std::vector<CString>& groupNames);
