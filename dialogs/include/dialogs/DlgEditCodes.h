#pragma once
// "Edit Exemption Codes": one group's title, description and tree of codes. Each tree item
// shows "code / description" and owns a record of its code and full description; its check
// box is the code's show flag. With a cabinet given, the group is read from it at start and
// written back into it on OK.

#include <memory>
#include <vector>

#include <dialogs/ExemptionCode.h>
#include <platform/AfxDialog.h>
#include <platform/Controls.h>

class CDlgEditCodes : public CDialog {
 public:
  explicit CDlgEditCodes(HWND parent = nullptr);

  ASCab m_pCab = nullptr;  // the group's cabinet (not owned); none: nothing read or written

  // The label of a code's tree item: the description cut to 50 characters and "...".
  static CString ItemLabel(const CString& code, const CString& desc);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  HWND Tree() const;
  // Inserts the node (its show flag as the check box) and its children, each made visible.
  HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM after, const CExemptionCode& node);
  // The item and its sub-items read back: record texts and check boxes.
  CExemptionCode ReadItem(HTREEITEM item) const;
  CExemptionCode* Record(HTREEITEM item) const;
  void UpdateButtons();
  // "Exemption Code Details" over the texts; true on OK.
  bool EditDetails(CString& code, CString& desc);
  bool RequireSelection(HTREEITEM& item);
  void OnAddCode();
  void OnAddSubCode();
  void OnEditCode();
  void OnDeleteCode();
  void OnMoveUp();
  void OnMoveDown();

  CExemptionCode m_group;
  std::vector<std::unique_ptr<CExemptionCode>> m_records;
};
